// What the menu screens share: inclusive button rectangles and the button protocol's tests,
// presented regions, and the frame-by-frame panel animations.
#pragma once

#include <cstdint>

#include "ravlib.h"

// A button: left, top, right, bottom in screen pixels, all four bounds inclusive.
struct ButtonRect {
    int32_t left, top, right, bottom;
};

// The last pen position lies inside the button.
inline int PenOn(const ButtonRect& r) { return CheckRectMouse(r.left, r.top, r.right, r.bottom); }
// A tap is complete: the pressed latch is set and the pen is up.
inline int TapComplete() { return CheckClick() && !CheckMouse(); }

// A presented region: x, y, width, height.
struct ScreenRegion {
    uint32_t x, y;
    int32_t w, h;
};

constexpr ScreenRegion kTitleMiddleRegion = {0, 68, 240, 224};
constexpr ScreenRegion kLargePanelRegion = {0, 68, 240, 224};
constexpr ScreenRegion kSmallPanelRegion = {0, 78, 240, 92};

// Presents the region of the back buffer through the current palette.
void PresentRegion(const ScreenRegion& region);

// Runs an animation of frames first to last (either direction) of a frame set, drawn opaque at
// (x, y), one frame every intervalMs, each followed by the region's presentation. 0 when the quit
// message cut it short.
int AnimateFrames(const FrameImage* frames, int32_t x, int32_t y, int first, int last,
                  const ScreenRegion& region, int32_t intervalMs);
