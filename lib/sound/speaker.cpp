// The sound output: two alternating output buffers on the platform's waveform output, refilled
// from the mixing block each time the device reports a finished buffer (message 957).
#include <cstring>

#include "frame.h"
#include "sound.h"

namespace {

HWAVEOUT g_output;
WAVEHDR* g_headers;  // headers A and B, in one block outside the asset heap
int16_t* g_blockA;
int16_t* g_blockB;
int16_t* g_mix;

void* AllocBlock(size_t bytes) {
    return VirtualAlloc(nullptr, bytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
}

void FreeBlock(void* block) {
    if (block != nullptr) VirtualFree(block, 0, MEM_RELEASE);
}

// Releases what a failed set-up allocated; nothing of it has been queued on a device.
void FreeOutputBlocks(WAVEHDR* headers, int16_t* a, int16_t* b, int16_t* mix) {
    FreeBlock(headers);
    FreeBlock(a);
    FreeBlock(b);
    FreeBlock(mix);
}

void SetUpHeader(WAVEHDR* header, int16_t* block) {
    std::memset(header, 0, sizeof *header);
    header->lpData = reinterpret_cast<char*>(block);
    header->dwBufferLength = kBlockBytes;
    header->dwLoops = 1;
}

}  // namespace

int16_t* RavMixBlock() { return g_mix; }

void RavResetSpeaker() {
    FreeOutputBlocks(g_headers, g_blockA, g_blockB, g_mix);
    g_output = nullptr;
    g_headers = nullptr;
    g_blockA = g_blockB = g_mix = nullptr;
}

RAVLIB_API int InitSpeaker(HWND window) {
    WAVEHDR* headers = static_cast<WAVEHDR*>(AllocBlock(2 * sizeof(WAVEHDR)));
    int16_t* a = static_cast<int16_t*>(AllocBlock(kBlockBytes));
    int16_t* b = static_cast<int16_t*>(AllocBlock(kBlockBytes));
    int16_t* mix = static_cast<int16_t*>(AllocBlock(kBlockBytes));
    if (headers == nullptr || a == nullptr || b == nullptr || mix == nullptr) {
        FreeOutputBlocks(headers, a, b, mix);
        return 0;
    }

    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 1;
    format.nSamplesPerSec = 11025;
    format.nAvgBytesPerSec = 22050;
    format.nBlockAlign = 2;
    format.wBitsPerSample = 16;
    format.cbSize = 0;
    HWAVEOUT output = nullptr;
    bool ready = waveOutOpen(&output, WAVE_MAPPER, &format, reinterpret_cast<uintptr_t>(window), 0,
                             CALLBACK_WINDOW) == MMSYSERR_NOERROR;
    SetUpHeader(&headers[0], a);
    SetUpHeader(&headers[1], b);
    ready = ready && waveOutPrepareHeader(output, &headers[0], sizeof(WAVEHDR)) == MMSYSERR_NOERROR &&
            waveOutPrepareHeader(output, &headers[1], sizeof(WAVEHDR)) == MMSYSERR_NOERROR;
    if (!ready) {
        MessageBoxW(window, u"Check your sound device!!", u"Error", MB_OK);
        FreeOutputBlocks(headers, a, b, mix);
        return 0;
    }

    // A second successful set-up leaves the first one's blocks alone: its device may still
    // hold them. Only the new pair is refilled from now on.
    g_output = output;
    g_headers = headers;
    g_blockA = a;
    g_blockB = b;
    g_mix = mix;
    std::memset(g_blockA, 0, kBlockBytes);
    std::memset(g_blockB, 0, kBlockBytes);
    std::memset(g_mix, 0, kBlockBytes);
    // Two blocks of silence start the cycle.
    waveOutWrite(g_output, &g_headers[0], sizeof(WAVEHDR));
    waveOutWrite(g_output, &g_headers[1], sizeof(WAVEHDR));
    RavResetChannels();
    return 1;
}

RAVLIB_API void RunSound(UINT message, LPARAM parameter) {
    if (message != MM_WOM_DONE || g_headers == nullptr) return;
    // Only the library's own two headers are refilled, each from its own block: any other
    // pointer may not lead to a whole block.
    WAVEHDR* header = reinterpret_cast<WAVEHDR*>(parameter);
    if (header != &g_headers[0] && header != &g_headers[1]) return;
    RavMixPlaying();
    std::memcpy(header == &g_headers[0] ? g_blockA : g_blockB, g_mix, kBlockBytes);
    waveOutWrite(g_output, header, sizeof(WAVEHDR));
    std::memset(g_mix, 0, kBlockBytes);
}
