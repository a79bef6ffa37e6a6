// Point-list look-ups with a bound check on every entry: a frame set without the list, or with
// too few points, gives the built-in value rather than a read past the list.
#include "match/match_points.h"

#include "shell/assets.h"

static const int8_t kBuiltInBrushSwing[31] = {-4, -4, -4, -3, -3, -2, -1, -1, 0, 1, 2, 2, 3, 3, 4, 4,
                                              4,  4,  3,  3,  2,  2,  1,  0, -1, -1, -2, -3, -3, -4, -4};

static bool FramePoint(const FrameImage& frames, uint32_t frame, uint32_t entry, SheetOffset* out) {
    if (frames.pointCounts == nullptr || frames.pointLists == nullptr || frame >= frames.frameCount) return false;
    if (entry >= frames.pointCounts[frame] || frames.pointLists[frame] == nullptr) return false;
    out->x = frames.pointLists[frame][entry].x;
    out->y = frames.pointLists[frame][entry].y;
    return true;
}

SheetOffset ReleasePoint() {
    SheetOffset point;
    if (FramePoint(ThrowerFrames, 20, 0, &point)) return point;
    return kBuiltInReleasePoint;
}

SheetOffset SweeperOffset(int frame, int entry) {
    if (entry < 0) entry = 0;
    if (entry > 30) entry = 30;
    SheetOffset point;
    if (frame >= 10 && frame <= 13 && FramePoint(SweepFrames, (uint32_t)frame, (uint32_t)entry, &point)) return point;
    return SheetOffset{kBuiltInBrushSwing[entry], 0};
}
