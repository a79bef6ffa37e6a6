// The rule that lets an idle window cost nothing: a frame is drawn only when it shows something new.
#include "frame_change.h"

#include <cstring>

namespace {

constexpr size_t kPixels = 240 * 320;

// Eight bytes at a time, a block of them with no branch: as fast as the C library's memcmp
// natively, and several times faster where that compares byte by byte (the browser build).
bool Same(const uint16_t* a, const uint16_t* b) {
    constexpr size_t kBlock = 64;  // pixels
    static_assert(kPixels % kBlock == 0, "the screen is whole blocks");
    for (size_t i = 0; i < kPixels; i += kBlock) {
        uint64_t diff = 0;
        for (size_t k = 0; k < kBlock; k += 4) {
            uint64_t x, y;
            std::memcpy(&x, a + i + k, 8);
            std::memcpy(&y, b + i + k, 8);
            diff |= x ^ y;
        }
        if (diff != 0) return false;
    }
    return true;
}

}  // namespace

void FrameChangeRepaint(FrameChange* change) { change->repaint = true; }

bool FrameChangeNeedsDraw(FrameChange* change, const uint16_t* pixels) {
    change->presents++;
    bool same = pixels ? change->shown.size() == kPixels && Same(change->shown.data(), pixels) : change->shown.empty();
    if (same && !change->repaint) return false;
    change->repaint = false;
    if (pixels)
        change->shown.assign(pixels, pixels + kPixels);
    else
        change->shown.clear();
    change->draws++;
    return true;
}
