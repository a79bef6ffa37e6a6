// The shot panel, the score board inside it and the power panels: their opening and closing
// animations, each presented only in the panel's own rectangles through the panel's palette.
#include "match/panel_transitions.h"

#include "rules/sheet_math.h"
#include "stage/animation_loop.h"
#include "stage/assets.h"
#include "stage/match_state.h"
#include "stage/sound_switches.h"

namespace {

constexpr uint8_t kBoardFirstFrame = 26, kBoardOpenFrame = 33;

void PresentShotPanel() {
    uint16_t* screen = BeginRain();
    RainPartPal(screen, &Assets.ShotPanelPalette, 0, 185, 240, 110);
    EndRain();
}

void PresentScoreBoard() {
    uint16_t* screen = BeginRain();
    RainPartPal(screen, &Assets.ShotPanelPalette, 45, 246, 151, 48);
    EndRain();
}

// The three power-panel pictures at step i, and their three rectangles.
void DrawPowerPanels(int i) {
    DrawBackFrameImage(&Assets.PowerPanelFrames, 66, 64, (uint32_t)(MatchState.TeamToDeliver * 5 + i));
    DrawBackFrameImage(&Assets.PowerPanel2Frames, 120, 127, (uint32_t)i);
    DrawBackFrameImage(&Assets.GaugeFrames, 90, 235, (uint32_t)i);
}

void PresentPowerPanels(uint16_t* screen) {
    RainPartPal(screen, &Assets.PowerPanelPalette, 0, 16, 132, 96);
    RainPartPal(screen, &Assets.PowerPanelPalette, 0, 111, 240, 32);
    RainPartPal(screen, &Assets.PowerPanelPalette, 0, 182, 180, 106);
}

struct Steps {
    int current, last;
};

// Advances a frame count toward its last value: 1 once the last has been shown.
int Advance(Steps* s) {
    if (s->current == s->last) return 1;
    s->current += s->last > s->current ? 1 : -1;
    return 0;
}

int ShotPanelStep(void* context) {
    Steps* s = static_cast<Steps*>(context);
    DrawBackFrameImage(&Assets.ShotPanelFrames, 120, 240, (uint32_t)s->current);
    PresentShotPanel();
    return Advance(s);
}

int OpenBoardStep(void*) {
    MatchStateRecord& m = MatchState;
    DrawBackFrameImage(&Assets.ShotPanelFrames, 120, 240, m.ScoreBoardState);
    PresentScoreBoard();
    if (m.ScoreBoardState >= kBoardOpenFrame) return 1;
    m.ScoreBoardState += 1;
    return 0;
}

int CloseBoardStep(void*) {
    MatchStateRecord& m = MatchState;
    DrawBackFrameImage(&Assets.ShotPanelFrames, 120, 240, m.ScoreBoardState);
    PresentScoreBoard();
    if (m.ScoreBoardState <= kBoardFirstFrame) {
        m.ScoreBoardState = 0;
        return 1;
    }
    m.ScoreBoardState -= 1;
    return 0;
}

int OpenPowerStep(void* context) {
    Steps* s = static_cast<Steps*>(context);
    const MatchStateRecord& m = MatchState;
    DrawFrameImage(&Assets.ThrowerFrames, (int32_t)kThrowerX, TruncToInt(m.ThrowerY - m.ViewY),
                   (uint32_t)(m.TeamToDeliver * 21));
    DrawPowerPanels(s->current);
    uint16_t* screen = BeginRain();
    RainPartNoPal(screen, 132, 16, 50, 80);
    PresentPowerPanels(screen);
    EndRain();
    return Advance(s);
}

int ClosePowerStep(void* context) {
    Steps* s = static_cast<Steps*>(context);
    DrawPowerPanels(s->current);
    uint16_t* screen = BeginRain();
    PresentPowerPanels(screen);
    EndRain();
    return Advance(s);
}

}  // namespace

void OpenShotPanel() {
    // The phase is set before the first frame, so a quit during the animation leaves the match in
    // its set-up phase.
    MatchState.ShotPhase = SetUpPhase;
    PlayEffect(&Assets.MatchPanelOpenChannel);
    Steps s = {0, 4};
    AnimationLoop(50, ShotPanelStep, &s);
}

void CloseShotPanel(uint32_t frameMs) {
    PlayEffect(&Assets.MatchPanelCloseChannel);
    Steps s = {4, 0};
    AnimationLoop(frameMs, ShotPanelStep, &s);
}

void OpenScoreBoard() {
    MatchState.ScoreBoardState = kBoardFirstFrame;
    PlayEffect(&Assets.ScoreBoardChannel);
    AnimationLoop(40, OpenBoardStep, nullptr);
}

void CloseScoreBoard() {
    // Only an open or opening board can fold; from any other state the fold starts at the open
    // board rather than run through frames that are not the board's.
    MatchStateRecord& m = MatchState;
    if (m.ScoreBoardState < kBoardFirstFrame || m.ScoreBoardState > kBoardOpenFrame)
        m.ScoreBoardState = kBoardOpenFrame;
    PlayEffect(&Assets.ScoreBoardChannel);
    AnimationLoop(40, CloseBoardStep, nullptr);
}

void EnterAimPhase() { MatchState.ShotPhase = AimPhase; }

void OpenPowerPanel(uint32_t frameMs) {
    MatchStateRecord& m = MatchState;
    m.ShotPhase = PowerPhase;
    m.ShotPower = 23.0f;
    m.GaugeStep = -0.1f;
    PlayEffect(&Assets.MatchPanelOpenChannel);
    Steps s = {0, 4};
    AnimationLoop(frameMs, OpenPowerStep, &s);
}

void ClosePowerPanel(uint32_t frameMs) {
    PlayEffect(&Assets.MatchPanelCloseChannel);
    Steps s = {4, 0};
    AnimationLoop(frameMs, ClosePowerStep, &s);
}
