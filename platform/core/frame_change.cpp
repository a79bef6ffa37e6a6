// The rule that lets an idle window cost nothing: a frame is drawn only when it shows something new.
#include "frame_change.h"

#include <cstring>

namespace {
constexpr size_t kPixels = 240 * 320;
}

void FrameChangeRepaint(FrameChange* change) { change->repaint = true; }

bool FrameChangeNeedsDraw(FrameChange* change, const uint16_t* pixels) {
    change->presents++;
    bool same = pixels ? change->shown.size() == kPixels && std::memcmp(change->shown.data(), pixels, kPixels * 2) == 0
                       : change->shown.empty();
    if (same && !change->repaint) return false;
    change->repaint = false;
    if (pixels)
        change->shown.assign(pixels, pixels + kPixels);
    else
        change->shown.clear();
    change->draws++;
    return true;
}
