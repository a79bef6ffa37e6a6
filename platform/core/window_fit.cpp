// The window's scale at the start and the screen's scale in a window of any size.
#include <algorithm>

#include "host.h"

namespace {
// The window's frame and title bar, which the usable area must hold too.
constexpr int kFrameW = 16, kFrameH = 64;
}  // namespace

int PlatformStartScale(int asked, int usableW, int usableH) {
    if (usableW <= 0 || usableH <= 0) return asked > 0 ? asked : 2;
    int fits = std::min((usableW - kFrameW) / 240, (usableH - kFrameH) / 320);
    if (asked <= 0) return std::max(fits, 2);
    return std::max(1, std::min(asked, fits));
}

PlatformScreenFit PlatformFitScreen(int windowW, int windowH) {
    double fractional = std::min(windowW / 240.0, windowH / 320.0);
    int whole = std::min(windowW / 240, windowH / 320);
    // A whole scale that leaves a quarter of the limiting side empty looks like a stamp.
    if (whole >= 1 && whole >= 0.75 * fractional) return {true, (double)whole};
    return {false, fractional > 0 ? fractional : 1.0};
}
