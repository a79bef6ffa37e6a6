// Frame-set drawing: one frame of a loaded frame set, placed by its anchor and clipped to the
// screen, drawn straight from its run-coded rows.
#include <algorithm>
#include <cstring>

#include "graphics.h"

namespace {

// Decodes one coded row of a frame of width w, writing frame columns [first, last) to row, which
// points at the pixel of frame column first (null when nothing is to be written). A row whose runs
// overshoot the width is cut at it; a block that ends inside a row ends the frame. Returns where
// the next row starts, or null when the block is used up.
//   opaque: transparent runs are painted in the key index (else skipped);
//   keyTest: literal pixels equal to the key are left out (the clipped sprite path).
template <bool opaque, bool keyTest>
const uint8_t* DecodeRow(const uint8_t* at, const uint8_t* end, uint32_t w, uint8_t* row, uint32_t first,
                         uint32_t last, uint8_t key) {
    uint32_t covered = 0;
    while (covered < w) {
        if (at >= end) return nullptr;
        const uint8_t control = *at++;
        const uint32_t count = control & 0x7F;
        const uint32_t span = std::min(count, w - covered);
        const uint32_t from = std::max(covered, first), to = std::min(covered + span, last);
        if (control < 0x80) {
            const uint32_t available = (uint32_t)(end - at);
            if (from < to) {
                const uint32_t stop = std::min(to, covered + available);
                const uint8_t* source = at + (from - covered);
                if constexpr (keyTest) {
                    for (uint32_t c = from; c < stop; ++c, ++source)
                        if (*source != key) row[c - first] = *source;
                } else if (from < stop) {
                    std::memcpy(row + (from - first), source, stop - from);
                }
            }
            if (count > available) return nullptr;
            at += count;
        } else if (opaque && from < to) {
            std::memset(row + (from - first), key, to - from);
        }
        covered += span;
    }
    return at;
}

template <bool opaque>
void DrawFrame(const FrameImage* set, int32_t x, int32_t y, uint32_t frame) {
    if (set == nullptr || set->frames == nullptr || set->frameWidths == nullptr || set->frameHeights == nullptr ||
        set->anchors == nullptr || gSurface.back == nullptr)
        return;
    const uint32_t f = frame & 0xFFFF;
    if (f >= set->frameCount || set->frames[f] == nullptr) return;
    const uint8_t* at = set->frames[f];
    const uint8_t* end = at + GfxFrameRunSizes(set)[f];
    const uint32_t w = set->frameWidths[f], h = set->frameHeights[f];
    const uint8_t key = set->key;

    // The screen area, within the back buffer whatever its size.
    const int64_t areaW = std::min<int64_t>(kScreenWidth, gSurface.backWidth);
    const int64_t areaH = std::min<int64_t>(kScreenHeight, gSurface.backHeight);
    const size_t pitch = gSurface.backWidth;
    const int64_t left = (int64_t)x - set->anchors[f].x, top = (int64_t)y - set->anchors[f].y;
    if (w == 0 || h == 0 || left >= areaW || top >= areaH || left + w <= 0 || top + h <= 0) return;

    if (left >= 0 && left + w <= areaW && top >= 0 && top + h <= areaH) {
        // Whole frame: straight from the runs, the first coded row on the frame's bottom row.
        uint8_t* row = gSurface.back + (size_t)(top + h - 1) * pitch + left;
        for (uint32_t r = 0; r < h && at != nullptr; ++r, row -= pitch)
            at = DecodeRow<opaque, false>(at, end, w, row, 0, w, key);
        return;
    }

    // Clipped: coded rows below the screen are passed over, rows above it are never reached.
    const uint32_t first = (uint32_t)std::max<int64_t>(-left, 0);
    const uint32_t last = (uint32_t)std::min<int64_t>(areaW - left, w);
    int64_t screenRow = top + h - 1;
    for (; screenRow >= areaH && at != nullptr; --screenRow)
        at = DecodeRow<false, false>(at, end, w, nullptr, 0, 0, key);
    for (; screenRow >= 0 && at != nullptr; --screenRow) {
        uint8_t* row = gSurface.back + (size_t)screenRow * pitch + (size_t)(left + first);
        at = DecodeRow<opaque, !opaque>(at, end, w, row, first, last, key);
    }
}

}  // namespace

RAVLIB_API void DrawFrameImage(const FrameImage* frames, int32_t x, int32_t y, uint32_t frame) {
    DrawFrame<false>(frames, x, y, frame);
}

RAVLIB_API void DrawBackFrameImage(const FrameImage* frames, int32_t x, int32_t y, uint32_t frame) {
    DrawFrame<true>(frames, x, y, frame);
}
