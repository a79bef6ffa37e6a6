// Whether a presented frame has to reach the screen: only when its pixels differ from the frame
// the host last put there, or when the window itself needs repainting.
#pragma once

#include <cstdint>
#include <vector>

struct FrameChange {
    std::vector<uint16_t> shown;  // the 240 x 320 pixels last drawn, once there are any
    bool repaint = true;          // the window's contents were lost or never drawn
    uint64_t presents = 0;        // frames offered
    uint64_t draws = 0;           // frames that reached the screen
};

// The window was exposed, resized, shown or switched to or from full screen.
void FrameChangeRepaint(FrameChange* change);
// True when the host must draw these pixels (null: the display is not open yet, a black window);
// a true answer takes them as the frame shown.
bool FrameChangeNeedsDraw(FrameChange* change, const uint16_t* pixels);
