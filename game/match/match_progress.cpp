// Next delivery, end close and match close.
#include "match/match_progress.h"

#include "computer/computer_turn.h"
#include "match/match_drawing.h"
#include "match/match_logging.h"
#include "match/scoring.h"
#include "ravlib.h"
#include "rules/match_progress.h"
#include "rules/sheet_math.h"
#include "stage/animation_loop.h"
#include "stage/assets.h"
#include "stage/match_state.h"
#include "stage/sound_switches.h"

// Moves the match on after a delivery: to the next stone, through scoring to the next end, or to
// the results board. The counters are stepped first, so passing kStoneCount is what marks a
// finished end, and scoring must come before CloseEnd clears it. The closing animations are frame
// callbacks that draw, step their state and return 1 when done.
int NextDelivery() {
    MatchStateRecord& m = MatchState;
    m.DeliveryNumber += 1;
    m.DeliveryIndex += 1;
    if (m.DeliveryNumber > kStoneCount) {
        ScoreEnd();
        if (!CloseEnd()) {
            // Written before the modal animations, so the result is in the log even if they are
            // cut short.
            EndMatchLogging(EndedPlayed);
            EndMatchSequence();
            return 0;
        }
    }
    PlayMusic(&Assets.MatchMusicChannel);
    PrepareDelivery(m);
    return 1;
}

int CloseEnd() {
    MatchStateRecord& m = MatchState;
    ClearEnd(m);
    ComputerTurnCheck();
    return StartNextEnd(m);
}

static int SheetAwayFrame(void*) {
    MatchStateRecord& m = MatchState;
    DrawSheetWindow(m.ViewY);
    PresentFullScreen();
    m.ViewY -= 70.0f;
    // The clamped position is not drawn here; the first frame of the board slide shows it, with
    // the board still fully above the screen.
    if (m.ViewY < 320.0f) {
        m.ViewY = 320.0f;
        return 1;
    }
    return 0;
}

struct BoardSlide {
    int32_t a;  // top of the sheet strip: the board covers the rows above
    int32_t n;  // the strip is 320 + n rows tall
};

static int BoardSlideFrame(void* context) {
    BoardSlide* slide = (BoardSlide*)context;
    const MatchStateRecord& m = MatchState;
    DrawSheetPart(slide->a, 320 + slide->n, m.ViewY);
    DrawBackFrameImage(&Assets.ResultsFrames, 120, slide->a - 160, 0);
    if (m.GameMode == TwoPlayer) DrawBackFrameImage(&Assets.ResultsFrames, 120, slide->a - 160, 10);
    uint16_t* screen = BeginRain();
    RainPartNoPal(screen, 0, (uint32_t)slide->a, 240, 320 + slide->n);
    RainPartPal(screen, &Assets.ResultsPalette, 0, 0, 240, slide->a);
    EndRain();
    slide->n -= 20;
    slide->a += 20;
    // n runs 0, -20, ... -320 while a runs 0 to 320, which makes 17 frames. In the last one the
    // strip has no rows left and the board's centre is at row 160.
    return slide->n < -320 ? 1 : 0;
}

void EndMatchSequence() {
    MatchState.ShotPhase = ResultsPhase;
    if (!AnimationLoop(40, SheetAwayFrame, nullptr)) return;
    BoardSlide slide = {0, 0};
    if (!AnimationLoop(40, BoardSlideFrame, &slide)) return;
    PlayMusic(&Assets.ResultsMusicChannel);
}
