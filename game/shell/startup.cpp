// The start-up sequence, in its fixed order; a failed fatal step ends it at once.
#include "shell/startup.h"

int StartUp(HWND window) {
    if (!CheckPrimarySurface(window, u"\\SOFTWARE\\Apps\\GLISSARA", 240, 320)) return 0;
    if (!CreateHeapMemory(0)) return 0;
    if (!CreateLoadMemory(204800)) return 0;
    if (!CreatePrimarySurface(window, nullptr)) return 0;
    if (!KeyControl()) return 0;
    TimerControl();
    return 1;
}
