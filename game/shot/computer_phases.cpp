// The computer's delivery: the shot panel held and closed, the line of the chosen shot, the pan
// to the thrower, the power panels held still, and the release with the computer's sweeping.
// None of these handlers reads the stylus or the keys; what is seen comes from the shared panel,
// pan and release animations.
#include "shot/computer_phases.h"

#include "computer/computer_level.h"
#include "computer/computer_record.h"
#include "computer/shot_selection.h"
#include "match/delivery.h"
#include "match/panel_transitions.h"
#include "match/view.h"
#include "ravlib.h"
#include "rules/sheet_math.h"
#include "stage/match_state.h"

// How long the computer "thinks" with a panel open.
constexpr uint32_t kComputerPauseMs = 500;

void ComputerSetUpTick() {
    // The open shot panel stays on screen while messages keep flowing.
    ZulSleep(kComputerPauseMs);
    // HARD's search runs here, inside the tick: the clock stands still while it works.
    ChooseLevelShot(Computer.level);
    MatchState.SpinSetting = Computer.shot.spin;
    CloseShotPanel();
    EnterAimPhase();
}

void ComputerAimTick() {
    MatchStateRecord& m = MatchState;
    // The aim marker is left where the delivery reset put it; only the line is set.
    m.LineEndY = kTargetLineY;
    m.LineEndX = LineEndXForAim(Computer.shot.aimX, Computer.shot.aimY);
    PanView(-70, -15);
    OpenPowerPanel();
}

void ComputerPowerTick() {
    // The gauge panel stays on its open frame: the computer's gauge does not swing.
    ZulSleep(kComputerPauseMs);
    MatchState.ShotPower = Computer.shot.power;
    ClosePowerPanel();
    DeliverStone(1);
}
