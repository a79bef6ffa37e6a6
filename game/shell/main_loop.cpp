// The window procedure and the main loop.
#include "shell/main_loop.h"

#include "stage/flow.h"
#include "stage/match_state.h"

LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The mixer refills its buffers from here, whatever else the message is.
    RunSound(message, lParam);
    switch (message) {
        case WM_DESTROY:
            PostQuitMessage(0);
            return 1;
        case WM_KEYDOWN:
        case WM_KEYUP:
            KeyManage(message, wParam);
            return 1;
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
            MouseManage(message, (uint32_t)lParam);
            return 1;
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}

void RunScreenTick() {
    if (Flow.GameScreen < 9 && Flow.ScreenTicks[Flow.GameScreen]) Flow.ScreenTicks[Flow.GameScreen]();
}

int MainLoop() {
    MSG msg;
    for (;;) {
        if (PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            if (!GetMessageW(&msg, nullptr, 0, 0)) return (int)msg.wParam;
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
            continue;
        }
        // A tick runs only on an empty queue, at most once every 50 ms; a late one is not made up.
        if (TimerMainManager(50)) RunScreenTick();
    }
}
