// The direct display (a 240 x 320 16-bit 5-6-5 screen held in memory and shown in the host
// window), the hardware keys and the shell's full-screen and input-panel calls.
#include <cstdlib>
#include <cstring>

#include "internal.h"

namespace plat {

// Drawing goes into one 240 x 320 pixel buffer: GXOpenDisplay allocates it zeroed, GXBeginDraw
// hands it out and sets g_drawing, and GXEndDraw clears that flag and shows the result through
// PresentDisplay. Closing leaves the buffer in place until DisplayShutdown frees it. SipInfo keeps
// only a flags word between calls.
uint16_t* g_display = nullptr;
static bool g_drawing = false;
static DWORD g_sipFlags = 0;

void PresentDisplay() {
    if (g_window && g_window->hosted && g_host->present) g_host->present(g_display);
}

void DisplayShutdown() {
    std::free(g_display);
    g_display = nullptr;
}

void DisplayReset() {
    DisplayShutdown();
    g_drawing = false;
    g_sipFlags = 0;
}

}  // namespace plat

using namespace plat;

const uint16_t* PlatformDisplayPixels() { return g_display; }
bool PlatformDisplay555() { return g_options.display555; }

int GXOpenDisplay(HWND hwnd, DWORD) {
    if (!hwnd) return 0;
    // Opening again keeps the same buffer and picture, so pointers from GXBeginDraw stay valid.
    if (!g_display) g_display = static_cast<uint16_t*>(std::calloc(240 * 320, sizeof(uint16_t)));
    return g_display != nullptr;
}

GXDisplayProperties GXGetDisplayProperties() {
    GXDisplayProperties p{};
    p.cxWidth = 240;
    p.cyHeight = 320;
    p.cbxPitch = 2;
    // Bytes per row: 240 pixels of 2 bytes each.
    p.cbyPitch = 480;
    p.cBPP = 16;
    p.ffFormat = kfDirect | (g_options.display555 ? kfDirect555 : kfDirect565);
    return p;
}

void* GXBeginDraw() {
    if (!g_display) return nullptr;
    g_drawing = true;
    return g_display;
}

int GXEndDraw() {
    // An end without a successful begin presents nothing.
    if (!g_drawing) return 0;
    g_drawing = false;
    // The clock may lead the wall clock, so presenting before this wait would show the frame
    // early.
    WaitForWall();
    PresentDisplay();
    return 1;
}

int GXCloseDisplay() {
    // The memory stays for the harness's exit screenshot; the process end reclaims it.
    return 1;
}

int GXOpenInput() { return 1; }

GXKeyList GXGetDefaultKeys(int) {
    GXKeyList k{};
    k.vkUp = (short)VK_UP;
    k.vkDown = (short)VK_DOWN;
    k.vkLeft = (short)VK_LEFT;
    k.vkRight = (short)VK_RIGHT;
    k.vkA = (short)VK_APP1;
    k.vkB = (short)VK_APP2;
    k.vkC = (short)VK_APP3;
    k.vkStart = (short)VK_RETURN;
    return k;
}

int GXCloseInput() { return 1; }

BOOL SHFullScreen(HWND hwnd, DWORD) { return hwnd != nullptr; }

BOOL SipInfo(UINT action, UINT, void* info, UINT) {
    if (!info) return FALSE;
    SIPINFO* s = static_cast<SIPINFO*>(info);
    if (s->cbSize != sizeof(SIPINFO)) return FALSE;
    if (action == SPI_GETSIPINFO) {
        std::memset(s, 0, sizeof *s);
        // The memset has just cleared the caller's size, which a later call checks again.
        s->cbSize = sizeof(SIPINFO);
        s->fdwFlags = g_sipFlags;
        // Left and top stay 0 from the memset, so the visible area is the whole screen whatever
        // the flags.
        s->rcVisibleDesktop[2] = 240;
        s->rcVisibleDesktop[3] = 320;
        return TRUE;
    }
    if (action == SPI_SETSIPINFO) {
        g_sipFlags = s->fdwFlags;
        return TRUE;
    }
    return FALSE;
}
