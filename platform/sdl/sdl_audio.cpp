// The SDL host's audio devices: one for the waveform output (11025 Hz mono 16-bit, queued as the
// game writes its buffers) and one for the sound-file player.
#include <SDL.h>

#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

#include "platform.h"
#include "sdl_host.h"

namespace {

constexpr int kRate = 11025;
bool g_audio = false;  // SDL's audio subsystem is running
SDL_AudioDeviceID g_wave = 0;
SDL_AudioDeviceID g_file = 0;

// While a device is looked for, the sound libraries under SDL (ALSA above all) write their
// complaints about missing cards straight to standard error: a player without a sound device
// would see a page of them before the game's own box. They are kept off it unless
// GLISSARA_AUDIO_DEBUG is set.
struct QuietStandardError {
    int saved = -1;
    QuietStandardError() {
        const char* debug = PlatformEnvironmentValue("GLISSARA_AUDIO_DEBUG");
        if (debug && debug[0]) return;
        int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (null < 0) return;
        fflush(stderr);
        saved = fcntl(2, F_DUPFD_CLOEXEC, 3);
        if (saved >= 0) dup2(null, 2);
        close(null);
    }
    ~QuietStandardError() {
        if (saved < 0) return;
        fflush(stderr);
        dup2(saved, 2);
        close(saved);
    }
};

bool AudioInit() {
    if (g_audio) return true;
    QuietStandardError quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    g_audio = true;
    return true;
}

SDL_AudioDeviceID OpenDevice(int rate, SDL_AudioFormat format, int channels, Uint16 samples) {
    if (!AudioInit()) return 0;
    SDL_AudioSpec want{};
    want.freq = rate;
    want.format = format;
    want.channels = (Uint8)channels;
    want.samples = samples;
    QuietStandardError quiet;
    SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (device) SDL_PauseAudioDevice(device, 0);
    return device;
}

}  // namespace

bool SdlAudioOpen() {
    if (!g_wave) g_wave = OpenDevice(kRate, AUDIO_S16LSB, 1, 512);
    return g_wave != 0;
}

void SdlAudioQueue(const void* samples, size_t bytes) {
    if (!g_wave) return;
    // Keep the device's queue short if its clock drifts from ours.
    if (SDL_GetQueuedAudioSize(g_wave) > (Uint32)(kRate * 2)) SDL_ClearQueuedAudio(g_wave);
    SDL_QueueAudio(g_wave, samples, (Uint32)bytes);
}

void SdlAudioClose() {
    if (g_wave) SDL_CloseAudioDevice(g_wave);
    g_wave = 0;
}

bool SdlSoundFilePlay(const void* samples, size_t bytes, int rate, int channels, int bits) {
    SdlSoundFileStop();
    g_file = OpenDevice(rate, bits == 8 ? AUDIO_U8 : AUDIO_S16LSB, channels, 1024);
    if (!g_file) return false;
    SDL_QueueAudio(g_file, samples, (Uint32)bytes);
    return true;
}

void SdlSoundFileStop() {
    if (g_file) SDL_CloseAudioDevice(g_file);
    g_file = 0;
}
