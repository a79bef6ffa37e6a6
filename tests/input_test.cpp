// Keys and stylus as the window procedure hands them to the library.
#include <gtest/gtest.h>

#include "ravlib.h"

static uint32_t Position(int x, int y) { return ((uint32_t)(uint16_t)y << 16) | (uint16_t)x; }

TEST(Keys, TableOfCodesAndSlots) {
    struct Case {
        WPARAM code;
        int slot;  // -1: no slot
    };
    const Case cases[] = {{0x26, 0}, {0x28, 1}, {0x25, 2}, {0x27, 3}, {0xC3, 4},
                          {0xC4, 5}, {0xC5, 6}, {0x0D, 7}, {0x41, -1}, {0x1B, -1}};
    for (const Case& c : cases) {
        KeyManage(WM_KEYDOWN, c.code);
        for (uint32_t s = 0; s < 18; s++) EXPECT_EQ(CheckKey(s), (int)s == c.slot) << std::hex << c.code << " " << s;
        KeyManage(WM_KEYDOWN, c.code);  // a repeat keeps it held
        if (c.slot >= 0) {
            EXPECT_EQ(CheckKey(c.slot), 1);
        }
        KeyManage(WM_KEYUP, c.code);
        for (uint32_t s = 0; s < 18; s++) EXPECT_EQ(CheckKey(s), 0);
    }
}

TEST(Keys, TakeOncePressesAndSlotNumbers) {
    KeyManage(WM_KEYDOWN, 0x0D);
    EXPECT_EQ(CheckKey(7), 1);
    EXPECT_EQ(CheckKeyNFalse(7), 1);
    EXPECT_EQ(CheckKeyNFalse(7), 0);  // still held, but taken
    KeyManage(WM_KEYDOWN, 0xC3);
    EXPECT_EQ(CheckKey(260), 1);      // low 8 bits: slot 4
    KeyFalseSet(4);
    EXPECT_EQ(CheckKey(4), 0);
    KeyManage(WM_KEYDOWN, 0xC3);
    // Slots of 18 or more answer 0 and change nothing.
    EXPECT_EQ(CheckKey(18), 0);
    EXPECT_EQ(CheckKeyNFalse(255), 0);
    KeyFalseSet(18);
    EXPECT_EQ(CheckKey(4), 1);
    KeyManage(WM_MOUSEMOVE, 0xC3);  // other messages change nothing
    EXPECT_EQ(CheckKey(4), 1);
}

TEST(Stylus, PositionFlagAndLatch) {
    MouseManage(WM_LBUTTONDOWN, Position(120, 240));
    EXPECT_EQ(GetMouseXpos(), 120);
    EXPECT_EQ(GetMouseYpos(), 240);
    EXPECT_EQ(CheckMouse(), 1);
    MouseManage(WM_MOUSEMOVE, Position(5, 5));
    EXPECT_EQ(GetMouseXpos(), 5);
    EXPECT_EQ(CheckMouse(), 1);
    SetClickMouse();
    MouseManage(WM_LBUTTONUP, Position(6, 7));
    EXPECT_EQ(CheckMouse(), 0);
    EXPECT_EQ(CheckClick(), 1);  // only SetUpMouse clears the latch
    SetUpMouse();
    EXPECT_EQ(CheckClick(), 0);
    MouseManage(WM_LBUTTONDOWN, Position(9, 9));
    MouseFalseSet();
    EXPECT_EQ(CheckMouse(), 0);
    EXPECT_EQ(GetMouseXpos(), 9);  // the position stays
}

TEST(Stylus, RectangleTestIsInclusiveAndSigned) {
    struct Case {
        int x, y, inside;
    };
    const Case cases[] = {{10, 20, 1}, {20, 10, 1}, {15, 15, 1}, {21, 15, 0}, {9, 15, 0}, {15, 21, 0}, {-1, 15, 0}};
    for (const Case& c : cases) {
        MouseManage(WM_MOUSEMOVE, Position(c.x, c.y));
        EXPECT_EQ(CheckRectMouse(10, 10, 20, 20), c.inside) << c.x << "," << c.y;
    }
    // Left of the window: x = -1 is stored as 65535, outside every rectangle of the screen.
    MouseManage(WM_MOUSEMOVE, Position(-1, 100));
    EXPECT_EQ(GetMouseXpos(), 65535);
    EXPECT_EQ(CheckRectMouse(0, 0, 239, 319), 0);
}

TEST(InputPanel, RaiseAndLowerFlipTheShownBit) {
    EXPECT_NE(RaiseSip(), 0);
    SIPINFO info{};
    info.cbSize = sizeof info;
    ASSERT_TRUE(SipInfo(SPI_GETSIPINFO, 0, &info, 0));
    EXPECT_EQ(info.fdwFlags & SIPF_ON, (DWORD)SIPF_ON);
    EXPECT_NE(LowerSip(), 0);
    ASSERT_TRUE(SipInfo(SPI_GETSIPINFO, 0, &info, 0));
    EXPECT_EQ(info.fdwFlags & SIPF_ON, 0u);
}
