// Waveform output at 11025 Hz, mono, 16-bit: buffers play back to back on a timeline kept in
// clock time, so each finished buffer reaches the window as message 957 after 1100 samples
// (99.8 ms) whether or not a device listens. A window session also queues the samples to the
// host's audio device; --audio-out captures everything played. Also the sound-file player.
#include <cstdio>
#include <cstring>
#include <deque>
#include <vector>

#include "internal.h"

struct PlatformWaveOut {
    HWND window = nullptr;
    int64_t openMs = 0;
    int64_t endSample = 0;  // where the queued sound ends on the output's timeline
    struct Queued {
        WAVEHDR* header;
        int64_t endSample;
    };
    std::deque<Queued> queued;
    bool device = false;  // the host's audio device plays the samples too
};

namespace plat {

static PlatformWaveOut* g_out = nullptr;
static FILE* g_capture = nullptr;
static uint32_t g_capturedBytes = 0;

static constexpr int kRate = 11025;

// Sound reaches a device only in a window session that runs in real time, on a host with one.
static bool WantDevice() { return !g_options.headless && !g_options.virtualClock; }

static void Put32(unsigned char* p, uint32_t v) {
    for (int i = 0; i < 4; i++) p[i] = (unsigned char)(v >> (8 * i));
}

static void WavHeader(unsigned char h[44], uint32_t dataBytes) {
    std::memcpy(h, "RIFF", 4);
    Put32(h + 4, 36 + dataBytes);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    Put32(h + 16, 16);
    h[20] = 1, h[21] = 0;  // PCM
    h[22] = 1, h[23] = 0;  // mono
    Put32(h + 24, kRate);
    Put32(h + 28, kRate * 2);
    h[32] = 2, h[33] = 0;
    h[34] = 16, h[35] = 0;
    std::memcpy(h + 36, "data", 4);
    Put32(h + 40, dataBytes);
}

bool WaveCaptureOpen(const std::string& path, std::string* error) {
    g_capture = fopen(path.c_str(), "wb");
    if (!g_capture) {
        *error = "cannot create " + path;
        return false;
    }
    unsigned char h[44];
    WavHeader(h, 0);
    fwrite(h, 1, 44, g_capture);
    return true;
}

static void Capture(const void* data, size_t bytes) {
    if (!g_capture) return;
    fwrite(data, 1, bytes, g_capture);
    g_capturedBytes += (uint32_t)bytes;
}

void WaveOnClock() {
    if (!g_out) return;
    int64_t now = (g_clockMs - g_out->openMs) * kRate / 1000;
    while (!g_out->queued.empty() && g_out->queued.front().endSample <= now) {
        WAVEHDR* h = g_out->queued.front().header;
        g_out->queued.pop_front();
        h->dwFlags = (h->dwFlags & ~(DWORD)WHDR_INQUEUE) | WHDR_DONE;
        Post(g_out->window, MM_WOM_DONE, (WPARAM)g_out, (LPARAM)h);
    }
}

void WaveShutdown() {
    if (g_capture) {
        unsigned char h[44];
        WavHeader(h, g_capturedBytes);
        fseek(g_capture, 0, SEEK_SET);
        fwrite(h, 1, 44, g_capture);
        fclose(g_capture);
        g_capture = nullptr;
    }
    SoundFileStop();
    if (g_out && g_out->device && g_host->audioClose) g_host->audioClose();
    if (g_out) g_out->device = false;
}

void WaveReset() {
    WaveShutdown();
    delete g_out;
    g_out = nullptr;
    g_capturedBytes = 0;
}

}  // namespace plat

using namespace plat;

MMRESULT waveOutOpen(HWAVEOUT* out, UINT, const WAVEFORMATEX* f, uintptr_t callback, uintptr_t, DWORD flags) {
    if (!out || !f) return MMSYSERR_INVALPARAM;
    *out = nullptr;
    if (f->wFormatTag != WAVE_FORMAT_PCM || f->nChannels != 1 || f->nSamplesPerSec != (DWORD)kRate ||
        f->wBitsPerSample != 16)
        return 32;  // the format is not supported
    if (g_out) return 4;  // the one output is already open
    PlatformWaveOut* w = new PlatformWaveOut();
    w->window = (flags & CALLBACK_WINDOW) ? reinterpret_cast<HWND>(callback) : nullptr;
    w->openMs = g_clockMs;
    if (WantDevice() && g_host->audioOpen) {
        if (!g_host->audioOpen()) {
            delete w;
            return MMSYSERR_ERROR;
        }
        w->device = true;
    }
    g_out = w;
    *out = w;
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutPrepareHeader(HWAVEOUT out, WAVEHDR* h, UINT size) {
    if (!out || out != g_out || !h || size != sizeof(WAVEHDR) || !h->lpData) return MMSYSERR_INVALPARAM;
    h->dwFlags |= WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutWrite(HWAVEOUT out, WAVEHDR* h, UINT size) {
    if (!out || out != g_out || !h || size != sizeof(WAVEHDR) || !h->lpData) return MMSYSERR_INVALPARAM;
    if (!(h->dwFlags & WHDR_PREPARED)) return WAVERR_UNPREPARED;
    if (h->dwFlags & WHDR_INQUEUE) return 33;  // still playing
    int64_t now = (g_clockMs - out->openMs) * kRate / 1000;
    int64_t start = out->endSample;
    if (start < now) {
        // The output ran dry: the gap is silence.
        std::vector<int16_t> gap((size_t)(now - start), 0);
        Capture(gap.data(), gap.size() * 2);
        start = now;
    }
    DWORD bytes = h->dwBufferLength & ~1u;
    Capture(h->lpData, bytes);
    // Fast-forwarded sound would pile up in the device four times as fast as it plays: it is
    // left out (the capture still has it).
    if (out->device && g_host->audioQueue && !ClockFastForwarding()) g_host->audioQueue(h->lpData, bytes);
    out->endSample = start + bytes / 2;
    h->dwFlags = (h->dwFlags & ~(DWORD)WHDR_DONE) | WHDR_INQUEUE;
    out->queued.push_back({h, out->endSample});
    return MMSYSERR_NOERROR;
}

// ---- The sound-file player ----------------------------------------------------------------------

namespace plat {

static bool g_fileDevice = false;  // the host's device plays the file
static int64_t g_fileEndMs = -1;  // clock time at which the playing file ends

void SoundFileStop() {
    if (g_fileDevice && g_host->soundFileStop) g_host->soundFileStop();
    g_fileDevice = false;
    g_fileEndMs = -1;
}

}  // namespace plat

static uint32_t Get32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | ((uint32_t)p[3] << 24); }
static uint16_t Get16(const unsigned char* p) { return (uint16_t)(p[0] | (p[1] << 8)); }

bool PlatformSoundFilePlaying() { return g_fileEndMs >= 0 && g_clockMs < g_fileEndMs; }

BOOL sndPlaySoundW(const WCHAR* path, UINT) {
    SoundFileStop();
    if (!path) return TRUE;
    FILE* f = fopen(PlatformHostPath(path).c_str(), "rb");
    if (!f) return FALSE;
    std::vector<unsigned char> file;
    unsigned char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0 && file.size() < (64u << 20)) file.insert(file.end(), buf, buf + n);
    fclose(f);
    // RIFF WAV: "RIFF" size "WAVE", then chunks; PCM, 8 or 16 bits, 1 or 2 channels.
    if (file.size() < 12 || std::memcmp(file.data(), "RIFF", 4) != 0 || std::memcmp(file.data() + 8, "WAVE", 4) != 0)
        return FALSE;
    uint16_t channels = 0, bits = 0;
    uint32_t rate = 0;
    const unsigned char* data = nullptr;
    size_t dataBytes = 0;
    size_t pos = 12;
    while (pos + 8 <= file.size()) {
        uint32_t len = Get32(&file[pos + 4]);
        size_t body = pos + 8;
        size_t avail = file.size() - body;
        if (std::memcmp(&file[pos], "fmt ", 4) == 0 && len >= 16 && avail >= 16) {
            if (Get16(&file[body]) != 1) return FALSE;
            channels = Get16(&file[body + 2]);
            rate = Get32(&file[body + 4]);
            bits = Get16(&file[body + 14]);
        } else if (std::memcmp(&file[pos], "data", 4) == 0) {
            data = &file[body];
            dataBytes = len < avail ? len : avail;
        }
        if (len > avail) break;
        pos = body + len + (len & 1);
    }
    if (!data || (channels != 1 && channels != 2) || (bits != 8 && bits != 16) || rate < 1000 || rate > 192000)
        return FALSE;
    size_t frameBytes = (size_t)channels * bits / 8;
    dataBytes -= dataBytes % frameBytes;
    g_fileEndMs = g_clockMs + (int64_t)(dataBytes / frameBytes) * 1000 / rate;
    if (WantDevice() && g_host->soundFilePlay)
        g_fileDevice = g_host->soundFilePlay(data, dataBytes, (int)rate, channels, bits);
    return TRUE;
}
