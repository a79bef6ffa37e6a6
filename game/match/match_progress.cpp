// Next delivery, end close and match close.
#include "match/match_progress.h"

#include "computer/computer_turn.h"
#include "files/settings.h"
#include "match/match_drawing.h"
#include "match/match_state.h"
#include "match/scoring.h"
#include "match/sheet_math.h"
#include "ravlib.h"
#include "shell/assets.h"
#include "shell/main_loop.h"

int NextDelivery() {
    MatchStateRecord& m = MatchState;
    m.DeliveryNumber += 1;
    m.DeliveryIndex += 1;
    if (m.DeliveryNumber > kStoneCount) {
        ScoreEnd();
        if (!CloseEnd()) {
            EndMatchSequence();
            return 0;
        }
    }
    PlayMusic(&MatchMusicChannel);
    PrepareDelivery();
    return 1;
}

int CloseEnd() {
    MatchStateRecord& m = MatchState;
    for (int i = 0; i < kStoneCount; i++) {
        m.Stones[i].inPlay = 0;
        m.Stones[i].moving = 0;
    }
    if (m.CurrentEnd < kMaxEnds) {
        // The side that scored delivers first; after a blank end the order stays.
        if (m.EndScores[m.CurrentEnd][0] != 0) {
            m.FirstTeam = 0;
        } else if (m.EndScores[m.CurrentEnd][1] != 0) {
            m.FirstTeam = 1;
        }
    }
    ComputerTurnCheck();
    m.DeliveryNumber = 1;
    m.DeliveryIndex = 0;
    m.CurrentEnd += 1;
    // A match always has 1 to 10 ends; one started without an end count plays the default.
    if (m.EndCount < 1 || m.EndCount > kMaxEnds) m.EndCount = kDefaultEndCount;
    return m.CurrentEnd >= m.EndCount ? 0 : 1;
}

void PrepareDelivery() {
    MatchStateRecord& m = MatchState;
    if (m.DeliveryIndex < kStoneCount) m.Stones[m.DeliveryIndex].spinFrame = 0.0f;
    m.SpinSetting = kNoSpin;
    m.TeamToDeliver = TeamForDelivery(m.DeliveryNumber, m.FirstTeam);
    ResetAimAndThrower();
    m.SweepMode = SweepNone;
    m.SweeperOneOn = 0;
    m.SweeperTwoOn = 0;
    m.SweepBoost = 0.0f;
    m.SweepDrift = 0.0f;
}

static int SheetAwayFrame(void*) {
    MatchStateRecord& m = MatchState;
    DrawSheetWindow(m.ViewY);
    PresentFullScreen();
    m.ViewY -= 70.0f;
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
    DrawBackFrameImage(&ResultsFrames, 120, slide->a - 160, 0);
    if (m.GameMode == TwoPlayer) DrawBackFrameImage(&ResultsFrames, 120, slide->a - 160, 10);
    uint16_t* screen = BeginRain();
    RainPartNoPal(screen, 0, (uint32_t)slide->a, 240, 320 + slide->n);
    RainPartPal(screen, &ResultsPalette, 0, 0, 240, slide->a);
    EndRain();
    slide->n -= 20;
    slide->a += 20;
    return slide->n < -320 ? 1 : 0;
}

void EndMatchSequence() {
    MatchState.ShotPhase = ResultsPhase;
    if (!AnimationLoop(40, SheetAwayFrame, nullptr)) return;
    BoardSlide slide = {0, 0};
    if (!AnimationLoop(40, BoardSlideFrame, &slide)) return;
    PlayMusic(&ResultsMusicChannel);
}
