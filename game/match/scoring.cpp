// End scoring: nearest stones, the bound, the count; the scoring pan and the blinking prompt.
#include "match/scoring.h"

#include "files/settings.h"
#include "match/match_drawing.h"
#include "match/match_state.h"
#include "match/sheet_math.h"
#include "ravlib.h"
#include "shell/assets.h"
#include "shell/main_loop.h"

// The prompt blinks 15 ticks out of 31; the counter runs on across ends for the whole run.
static uint8_t ScoringBlink;

static float ButtonDistance(const Stone& s) { return Distance(kButtonX - s.x, kButtonY - s.y); }

void CountEndPoints(EndMarkers* markers) {
    MatchStateRecord& m = MatchState;
    *markers = EndMarkers{};
    if (m.CurrentEnd >= kMaxEnds) return;
    uint8_t* points = m.EndScores[m.CurrentEnd];
    points[0] = 0;
    points[1] = 0;

    float best[2] = {kHouseRadius, kHouseRadius};  // [0] even slots, [1] odd slots
    int nearest[2] = {-1, -1};
    for (int s = 0; s < kStoneCount; s++) {
        const Stone& stone = m.Stones[s];
        if (!stone.inPlay) continue;
        float d = ButtonDistance(stone);
        if (d < best[s % 2]) {
            best[s % 2] = d;
            nearest[s % 2] = s;
        }
    }
    int side;
    float bound;
    if (nearest[0] < 0 && nearest[1] < 0) return;  // blank end: no stone in the house
    if (nearest[0] < 0) {
        side = 1;
        bound = kHouseRadius;
    } else if (nearest[1] < 0) {
        side = 0;
        bound = kHouseRadius;
    } else if (best[1] < best[0]) {
        side = 1;
        bound = best[0];
    } else {
        // Equal nearest distances fall here and count nothing: a blank end.
        side = 0;
        bound = best[1];
    }
    uint8_t firstTeam = m.FirstTeam != 0 ? 1 : 0;
    uint8_t team = side == 0 ? firstTeam : (uint8_t)(1 - firstTeam);
    for (int s = side; s < kStoneCount; s += 2) {
        const Stone& stone = m.Stones[s];
        if (!stone.inPlay || !(ButtonDistance(stone) < bound)) continue;
        points[team] = (uint8_t)(points[team] + 1);
        markers->x[s / 2] = stone.x;
        markers->y[s / 2] = stone.y;
    }
}

static int ScoringPanFrame(void* context) {
    float step = *(const float*)context;
    MatchStateRecord& m = MatchState;
    DrawSheetWindow(m.ViewY);
    DrawStonesInPlay(m.ViewY);
    PresentFullScreen();
    m.ViewY += step;
    if ((step > 0.0f && m.ViewY > kScoringViewY) || (step < 0.0f && m.ViewY < kScoringViewY)) {
        m.ViewY = kScoringViewY;
        return 1;
    }
    return 0;
}

static int ScoringFrame(void* context) {
    const EndMarkers* markers = (const EndMarkers*)context;
    if (CheckMouse()) return 1;
    const MatchStateRecord& m = MatchState;
    DrawSheetWindow(m.ViewY);
    DrawStonesInPlay(m.ViewY);
    uint32_t drawn = 0;
    for (int i = 0; i < 8; i++) {
        if (markers->y[i] == 0.0f) continue;
        DrawFrameImage(&SweepFrames, TruncToInt(markers->x[i]), TruncToInt(markers->y[i] - m.ViewY), 21 + drawn);
        drawn++;
    }
    if (ScoringBlink < 15) DrawFontImage(&MatchFont, u"Click screen to next process.", 29, 40, 290, 64, 1);
    ScoringBlink = (uint8_t)(ScoringBlink + 1);
    if (ScoringBlink > 30) ScoringBlink = 0;
    PresentFullScreen();
    return 0;
}

void ScoreEnd() {
    EndMarkers markers;
    CountEndPoints(&markers);
    float step = MatchState.ViewY < kScoringViewY ? 10.0f : -10.0f;
    AnimationLoop(40, ScoringPanFrame, &step);
    PlayMusic(&EndScoringChannel);
    if (!AnimationLoop(40, ScoringFrame, &markers)) return;
    StopBGSound();
}
