// The human's set-up and aiming phases.
#include "shot/set_up_phase.h"

#include "match/match_drawing.h"
#include "match/match_logging.h"
#include "match/match_progress.h"
#include "match/panel_transitions.h"
#include "match/view.h"
#include "ravlib.h"
#include "rules/match_progress.h"
#include "rules/sheet_math.h"
#include "rules/shot_record.h"
#include "shot/in_match_menu.h"
#include "stage/assets.h"
#include "stage/sound_switches.h"

// Key slot of the hardware button that ends the match at once.
constexpr uint32_t kMatchEndKeySlot = 4;

void DrawMarkerStep() {
    MatchStateRecord& m = MatchState;
    uint8_t frame = m.MarkerFrame;
    m.MarkerFrame = (uint8_t)(frame + 1);
    DrawFrameImage(&Assets.AimMarkerFrames, TruncToInt(m.AimX), TruncToInt(m.AimY - m.ViewY), frame);
    if (m.MarkerFrame > 19) m.MarkerFrame = 0;
}

void DrawStonesAndMarker() {
    DrawStonesInPlay(MatchState.ViewY);
    DrawMarkerStep();
}

void PresentShotPanelScreen() {
    uint16_t* screen = BeginRain();
    RainPartNoPal(screen, 0, 0, 240, 185);
    RainPartPal(screen, &Assets.ShotPanelPalette, 0, 185, 240, 110);
    EndRain();
}

void FixDeliveryLine() {
    MatchState.LineEndY = kTargetLineY;
    MatchState.LineEndX = LineEndXForAim(MatchState.AimX, MatchState.AimY);
}

static uint32_t SpinFrame() {
    int32_t frame = TruncToInt(MatchState.SpinSetting);
    if (frame < (int32_t)kShotSpinMin) frame = (int32_t)kShotSpinMin;
    if (frame > (int32_t)kShotSpinMax) frame = (int32_t)kShotSpinMax;
    return (uint32_t)frame;
}

// The pen is down this tick; 1 when it started aiming (the tick is over).
static int PenDownOnShotPanel() {
    MatchStateRecord& m = MatchState;
    if (CheckRectMouse(34, 195, 53, 233)) {
        m.SpinSetting -= 1.0f;
        if (m.SpinSetting < kShotSpinMin) m.SpinSetting = kShotSpinMin;
    } else if (CheckRectMouse(55, 195, 74, 233)) {
        m.SpinSetting += 1.0f;
        if (m.SpinSetting > kShotSpinMax) m.SpinSetting = kShotSpinMax;
    } else if (CheckRectMouse(164, 218, 184, 238)) {
        DrawBackFrameImage(&Assets.ShotPanelFrames, 120, 240, 24);
    } else if (CheckRectMouse(191, 218, 211, 238)) {
        DrawBackFrameImage(&Assets.ShotPanelFrames, 120, 240, 25);
    } else if (CheckRectMouse(0, 0, 240, 172)) {
        CloseShotPanel();
        EnterAimPhase();
        return 1;
    }
    // Any press outside the sheet counts, so a stroke that ends on a button presses it.
    SetClickMouse();
    return 0;
}

// A completed tap; 1 when the tick is over with the latch left for the next handler.
static int ReleaseOnShotPanel() {
    MatchStateRecord& m = MatchState;
    if (CheckRectMouse(164, 218, 184, 238)) {
        if (m.ScoreBoardState != 0) CloseScoreBoard();
        CloseShotPanel();
        PanView(-70, -15);
        OpenPowerPanel();
        return 1;
    }
    if (CheckRectMouse(191, 218, 211, 238)) {
        PlayEffect(&Assets.MenuButtonChannel);
        ShotPanelMenu();
        return 1;
    }
    if (m.ScoreBoardState == 0 && CheckRectMouse(114, 254, 125, 278)) {
        OpenScoreBoard();
    } else if (m.ScoreBoardState != 0 && CheckRectMouse(163, 254, 175, 277)) {
        CloseScoreBoard();
    }
    SetUpMouse();
    return 0;
}

void SetUpPhaseTick() {
    MatchStateRecord& m = MatchState;
    DrawStonesAndMarker();
    DrawBackFrameImage(&Assets.ShotPanelFrames, 120, 240, 4);
    if (CheckMouse() && PenDownOnShotPanel()) return;
    if (CheckClick() && !CheckMouse() && ReleaseOnShotPanel()) return;
    // A lesson has no match to end: the key is not looked at there, so the lesson goes on.
    if (m.GameMode != Training && CheckKey(kMatchEndKeySlot)) {
        for (int end = 0; end < kMaxEnds; end++) {
            m.EndScores[end][0] = kMatchEndScores[end][0];
            m.EndScores[end][1] = kMatchEndScores[end][1];
        }
        CloseShotPanel();
        EndMatchLogging(EndedMatchEndKey);
        EndMatchSequence();
        return;
    }
    DrawFrameImage(&Assets.ShotPanelFrames, 120, 240, SpinFrame());
    if (m.ScoreBoardState != 0) {
        DrawBackFrameImage(&Assets.ShotPanelFrames, 120, 240, m.ScoreBoardState);
        DrawScoreBoard();
    }
    PresentShotPanelScreen();
}

void AimPhaseTick() {
    MatchStateRecord& m = MatchState;
    DrawSheetWindow(m.ViewY);
    DrawStonesInPlay(m.ViewY);
    // The last recorded pen position counts, also on the tick on which the pen was lifted.
    m.AimX = (float)GetMouseXpos();
    if (m.AimX < kAimMinX) {
        m.AimX = kAimMinX;
    } else if (m.AimX > kAimMaxX) {
        m.AimX = kAimMaxX;
    }
    m.AimY = (float)GetMouseYpos() + m.ViewY;
    if (m.AimY < kAimMinY) {
        m.AimY = kAimMinY;
    } else if (m.AimY > kAimMaxY) {
        m.AimY = kAimMaxY;
    }
    if (CheckRectMouse(0, 0, 240, 30)) m.ViewY -= kAimViewStep;
    if (m.ViewY < kAimViewMin) {
        m.ViewY = kAimViewMin;
    } else if (CheckRectMouse(0, 290, 240, 320)) {
        m.ViewY += kAimViewStep;
        if (m.ViewY > kViewYMax) m.ViewY = kViewYMax;
    }
    if (CheckMouse()) {
        DrawMarkerStep();
        PresentFullScreen();
        return;
    }
    FixDeliveryLine();
    PanView(30, 30);
    OpenShotPanel();
    // The board was open when aiming began; it stays marked open while the panel is shut.
    if (m.ScoreBoardState != 0) OpenScoreBoard();
}
