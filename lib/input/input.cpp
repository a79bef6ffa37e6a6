// Keys and stylus: flags and a position kept from the window's messages for the game to poll,
// the pressed latch of the button idiom, the full-screen window and the input panel.
#include <cstring>

#include "frame.h"

// Window messages pass through KeyManage and MouseManage into file-wide state, which the game
// reads without waiting. Key and pen flags hold only the latest state, so a press and release
// between two polls goes unseen. A caller can also clear a flag to consume a press. The pressed
// latch is separate: messages never touch it.
constexpr uint32_t kKeySlots = 18;
static uint8_t KeyFlags[kKeySlots];
static uint8_t PenDown;
static uint8_t PressedLatch;
static uint16_t PenX, PenY;

void RavResetInput() {
    std::memset(KeyFlags, 0, sizeof KeyFlags);
    PenDown = 0;
    PressedLatch = 0;
    PenX = PenY = 0;
}

// Slot of each virtual-key code the game knows.
static int KeySlot(WPARAM code) {
    // Only slots 0 to 7 are given out; 8 to 17 pass the range checks but no message sets them, so
    // they read 0.
    switch (code) {
        case VK_UP: return 0;
        case VK_DOWN: return 1;
        case VK_LEFT: return 2;
        case VK_RIGHT: return 3;
        case VK_APP1: return 4;
        case VK_APP2: return 5;
        case VK_APP3: return 6;
        case VK_RETURN: return 7;
        default: return -1;
    }
}

RAVLIB_API int KeyControl(void) {
    if (!GXOpenInput()) {
        MessageBoxW(nullptr, u"input control : fail", u" ", MB_OK);
        return 0;
    }
    return 1;
}

RAVLIB_API void ReleaseKey(void) { GXCloseInput(); }

RAVLIB_API void KeyManage(UINT message, WPARAM code) {
    int slot = KeySlot(code);
    if (slot < 0) return;
    if (message == WM_KEYDOWN)
        KeyFlags[slot] = 1;
    else if (message == WM_KEYUP)
        KeyFlags[slot] = 0;
}

RAVLIB_API int CheckKey(uint32_t slot) {
    // The low byte alone selects the slot: 0x107 reads slot 7, while 18 to 255 read as not
    // pressed.
    uint32_t s = slot & 0xFF;
    return s < kKeySlots ? KeyFlags[s] : 0;
}

RAVLIB_API int CheckKeyNFalse(uint32_t slot) {
    uint32_t s = slot & 0xFF;
    if (s >= kKeySlots || !KeyFlags[s]) return 0;
    // Clearing makes a press count once, until another WM_KEYDOWN, such as a held key's
    // auto-repeat, sets it again.
    KeyFlags[s] = 0;
    return 1;
}

RAVLIB_API void KeyFalseSet(uint32_t slot) {
    uint32_t s = slot & 0xFF;
    if (s < kKeySlots) KeyFlags[s] = 0;
}

RAVLIB_API void MouseManage(UINT message, uint32_t position) {
    // The position is stored whatever the message: 0x00500020 gives x 32 and y 80.
    PenX = (uint16_t)(position & 0xFFFF);
    PenY = (uint16_t)(position >> 16);
    if (message == WM_LBUTTONDOWN)
        PenDown = 1;
    else if (message == WM_LBUTTONUP)
        PenDown = 0;
}

RAVLIB_API int CheckMouse(void) { return PenDown; }
RAVLIB_API void MouseFalseSet(void) { PenDown = 0; }
RAVLIB_API void SetClickMouse(void) { PressedLatch = 1; }
RAVLIB_API void SetUpMouse(void) { PressedLatch = 0; }
RAVLIB_API int CheckClick(void) { return PressedLatch; }
RAVLIB_API uint16_t GetMouseXpos(void) { return PenX; }
RAVLIB_API uint16_t GetMouseYpos(void) { return PenY; }

RAVLIB_API int CheckRectMouse(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    int32_t x = PenX, y = PenY;
    // Both edges count as inside, so left 10 and right 20 cover 11 columns.
    return left <= x && x <= right && top <= y && y <= bottom;
}

RAVLIB_API int RectSetting(HWND window) {
    SHFullScreen(window, SHFS_HIDESIPBUTTON);
    SHFullScreen(window, SHFS_HIDETASKBAR);
    return MoveWindow(window, 0, 0, 240, 320, TRUE);
}

static int SetSipShown(bool shown) {
    SIPINFO info;
    std::memset(&info, 0, sizeof info);
    info.cbSize = sizeof info;
    // Reading the current settings first lets the write below change SIPF_ON and keep the other
    // flags.
    if (!SipInfo(SPI_GETSIPINFO, 0, &info, 0)) return 0;
    if (shown)
        info.fdwFlags |= SIPF_ON;
    else
        info.fdwFlags &= ~(DWORD)SIPF_ON;
    return SipInfo(SPI_SETSIPINFO, 0, &info, 0);
}

RAVLIB_API int RaiseSip(void) { return SetSipShown(true); }
RAVLIB_API int LowerSip(void) { return SetSipShown(false); }
