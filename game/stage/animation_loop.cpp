// The message pump and the nested animation loop.
#include "stage/animation_loop.h"

PumpResult PumpMessage(MSG* taken) {
    MSG msg;
    if (!PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) return PumpEmpty;
    if (!GetMessageW(&msg, nullptr, 0, 0)) {
        PostQuitMessage((int)msg.wParam);
        return PumpQuit;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
    if (taken) *taken = msg;
    return PumpDispatched;
}

int AnimationLoop(int32_t intervalMs, int (*step)(void* context), void* context) {
    for (;;) {
        switch (PumpMessage()) {
            case PumpQuit:
                return 0;
            case PumpDispatched:
                continue;
            case PumpEmpty:
                break;
        }
        if (TimerMainManager(intervalMs) && step(context)) return 1;
    }
}
