// End scoring: nearest stones, the bound, the count; the scoring pan and the blinking prompt.
#include "match/scoring.h"

#include "match/match_drawing.h"
#include "match/watching.h"
#include "ravlib.h"
#include "rules/sheet_math.h"
#include "stage/animation_loop.h"
#include "stage/assets.h"
#include "stage/flow.h"
#include "stage/match_state.h"
#include "stage/online_links.h"
#include "stage/sound_switches.h"

// Counts a finished end, pans the view to the scoring position and holds the marked stones on
// screen until a touch or, in a watched or auto-played match, a frame count. ScoreEnd runs the two
// frame callbacks one after the other through AnimationLoop, and each returns 1 to finish its
// loop. They share MatchState.ViewY, which the pan leaves at exactly kScoringViewY, and the
// markers live on ScoreEnd's stack while the wait runs.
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

// A watched match waits this long on the counted stones instead of a touch (40 ms frames).
constexpr int kWatchedScoringFrames = 50;

struct ScoringWait {
    const EndMarkers* markers;
    int frames;
};

static int ScoringFrame(void* context) {
    ScoringWait* wait = (ScoringWait*)context;
    const EndMarkers* markers = wait->markers;
    if (Watching.active || OnlineLinkPromptsPass() ? wait->frames++ >= kWatchedScoringFrames : CheckMouse())
        return 1;
    const MatchStateRecord& m = MatchState;
    DrawSheetWindow(m.ViewY);
    DrawStonesInPlay(m.ViewY);
    uint32_t drawn = 0;
    for (int i = 0; i < 8; i++) {
        if (markers->y[i] == 0.0f) continue;
        DrawFrameImage(&Assets.SweepFrames, TruncToInt(markers->x[i]), TruncToInt(markers->y[i] - m.ViewY),
                       21 + drawn);
        drawn++;
    }
    if (Flow.ScoringBlink < 15)
        DrawFontImage(&Assets.MatchFont, u"Click screen to next process.", 29, 40, 290, 64, 1);
    Flow.ScoringBlink = (uint8_t)(Flow.ScoringBlink + 1);
    if (Flow.ScoringBlink > 30) Flow.ScoringBlink = 0;
    PresentFullScreen();
    return 0;
}

void ScoreEnd() {
    EndMarkers markers;
    CountEndPoints(MatchState, &markers);
    OnlineLinkEndCounting();
    float step = MatchState.ViewY < kScoringViewY ? 10.0f : -10.0f;
    AnimationLoop(40, ScoringPanFrame, &step);
    PlayMusic(&Assets.EndScoringChannel);
    ScoringWait wait = {&markers, 0};
    if (!AnimationLoop(40, ScoringFrame, &wait)) return;
    StopBGSound();
}
