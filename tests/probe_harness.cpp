// A small program on the platform alone, for harness tests: each stylus event paints a mark
// into the display at its position, each key press plays a short tone, and the program ends
// when its window is destroyed.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform.h"

// Turns pen, key and sound messages into pixels, tone and printed lines stamped with the clock.
// WinMain opens the display, fills it grey and queues two sound blocks; from then on everything
// happens in Proc, called from the message loop. A key press only sets ToneBlocks, and the block
// refilled at the next MM_WOM_DONE picks it up.
static uint16_t* Display;
static HWAVEOUT Out;
static WAVEHDR Headers[2];
static int16_t Blocks[2][1100];
static int ToneBlocks;  // blocks of tone still to play

static int64_t Now() {
    LARGE_INTEGER c;
    QueryPerformanceCounter(&c);
    return c.QuadPart;
}

// Sets a 5 by 5 square centred on x, y in rows of 240 pixels. The bounds test clips it, so a mark
// at 0, 0 sets only 9 pixels.
static void Paint(int x, int y, uint16_t colour) {
    for (int dy = -2; dy <= 2; dy++)
        for (int dx = -2; dx <= 2; dx++) {
            int px = x + dx, py = y + dy;
            if (px >= 0 && px < 240 && py >= 0 && py < 320) Display[py * 240 + px] = colour;
        }
}

static LRESULT Proc(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
    // The position is packed as two unsigned 16-bit halves: 0x0014000A gives x 10, y 20.
    int x = (int)(lParam & 0xFFFF), y = (int)((lParam >> 16) & 0xFFFF);
    switch (message) {
        case WM_DESTROY:
            PostQuitMessage(0);
            return 1;
        case WM_LBUTTONDOWN:
        case WM_MOUSEMOVE:
        case WM_LBUTTONUP:
            GXBeginDraw();
            Paint(x, y, message == WM_LBUTTONDOWN ? 0xF800 : message == WM_MOUSEMOVE ? 0x07E0 : 0x001F);
            GXEndDraw();
            printf("%u pen %04X %d %d\n", (unsigned)Now(), message, x, y);
            return 1;
        case WM_KEYDOWN:
            printf("%u keydown %02X\n", (unsigned)Now(), (unsigned)wParam);
            ToneBlocks = 2;
            return 1;
        case MM_WOM_DONE: {
            WAVEHDR* h = reinterpret_cast<WAVEHDR*>(lParam);
            int16_t* s = reinterpret_cast<int16_t*>(h->lpData);
            // The sign flips every 25 samples, so a period is 50 samples, about 220 Hz at 11025
            // Hz. A block holds 22 whole periods, so consecutive tone blocks join without a break.
            for (int i = 0; i < 1100; i++) s[i] = ToneBlocks > 0 ? (int16_t)((i / 25) % 2 ? 8000 : -8000) : 0;
            if (ToneBlocks > 0) ToneBlocks--;
            // Queuing the same block again, even when silent, keeps MM_WOM_DONE coming, and a
            // later key press depends on that.
            waveOutWrite(Out, h, sizeof *h);
            return 1;
        }
        default:
            return DefWindowProcW(nullptr, message, wParam, lParam);
    }
}

extern "C" int WinMain(HINSTANCE instance, HINSTANCE, WCHAR*, int) {
    setvbuf(stdout, nullptr, _IOLBF, 0);
    WNDCLASSW wc{};
    wc.lpfnWndProc = Proc;
    wc.hInstance = instance;
    wc.lpszClassName = u"Probe";
    if (!RegisterClassW(&wc)) return 1;
    HWND w = CreateWindowExW(0, u"Probe", u"PROBE", WS_VISIBLE, 0, 0, 240, 320, nullptr, nullptr, instance, nullptr);
    if (!w || !GXOpenDisplay(w, GX_FULLSCREEN)) return 1;
    Display = static_cast<uint16_t*>(GXBeginDraw());
    for (int i = 0; i < 240 * 320; i++) Display[i] = 0x4208;  // grey
    GXEndDraw();
    WAVEFORMATEX f{WAVE_FORMAT_PCM, 1, 11025, 22050, 2, 16, 0};
    if (waveOutOpen(&Out, WAVE_MAPPER, &f, (uintptr_t)w, 0, CALLBACK_WINDOW) == MMSYSERR_NOERROR) {
        for (int i = 0; i < 2; i++) {
            Headers[i].lpData = reinterpret_cast<char*>(Blocks[i]);
            Headers[i].dwBufferLength = sizeof Blocks[i];
            Headers[i].dwLoops = 1;
            waveOutPrepareHeader(Out, &Headers[i], sizeof Headers[i]);
        }
        // The blocks are static and so start as silence. With two queued, one can play while the
        // other is refilled.
        waveOutWrite(Out, &Headers[0], sizeof Headers[0]);
        waveOutWrite(Out, &Headers[1], sizeof Headers[1]);
    }
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    printf("%u exit %d\n", (unsigned)Now(), (int)msg.wParam);
    return (int)msg.wParam;
}
