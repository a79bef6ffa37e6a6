// Point-list look-ups with a bound check on every entry.
#include "match/match_points.h"

#include "stage/assets.h"
#include "stage/match_state.h"

static bool FramePoint(const FrameImage& frames, uint32_t frame, uint32_t entry, SheetOffset* out) {
    if (frames.pointCounts == nullptr || frames.pointLists == nullptr || frame >= frames.frameCount)
        return false;
    if (entry >= frames.pointCounts[frame] || frames.pointLists[frame] == nullptr) return false;
    out->x = frames.pointLists[frame][entry].x;
    out->y = frames.pointLists[frame][entry].y;
    return true;
}

void FillRulesDataFromArt() {
    RulesData data = BuiltInRulesData();
    // The first point of thrower frame 20: where the stone is put in play, for both teams.
    FramePoint(Assets.ThrowerFrames, 20, 0, &data.releasePoint);
    for (int f = 0; f < 4; f++)
        for (int i = 0; i < 31; i++)
            FramePoint(Assets.SweepFrames, (uint32_t)(10 + f), (uint32_t)i, &data.brush[f][i]);
    LiveMatch.MatchRulesData = data;
}
