// The match screens' ticks: the phase of the delivery and who delivers pick one handler.
#include "screens/match_dispatch.h"

#include "match/delivery.h"
#include "match/watching.h"
#include "screens/match_result.h"
#include "screens/two_player_result.h"
#include "shot/computer_phases.h"
#include "shot/demonstration.h"
#include "shot/power_phase.h"
#include "shot/set_up_phase.h"
#include "stage/match_state.h"
#include "stage/online_links.h"
#include "training/lesson.h"


static PhaseHandler HumanHandler(uint8_t shotPhase) {
    switch (shotPhase) {
        case SetUpPhase:
            return SetUpPhaseTick;
        case AimPhase:
            return AimPhaseTick;
        case PowerPhase:
            return PowerPhaseTick;
        default:
            return nullptr;
    }
}

PhaseHandler TwoPlayerHandler(uint8_t shotPhase) {
    if (shotPhase == RunningPhase) return RunningTick;
    // A two-player match always ends on the two-player board.
    if (shotPhase == ResultsPhase) return TwoPlayerResult;
    return HumanHandler(shotPhase);
}

PhaseHandler VersusHandler(uint8_t shotPhase, uint8_t humanTurn) {
    if (shotPhase == RunningPhase) return RunningTick;
    if (shotPhase == ResultsPhase) return MatchResult;
    if (humanTurn != 0) return HumanHandler(shotPhase);
    switch (shotPhase) {
        case SetUpPhase:
            return ComputerSetUpTick;
        case AimPhase:
            return ComputerAimTick;
        case PowerPhase:
            return ComputerPowerTick;
        default:
            return nullptr;
    }
}

PhaseHandler TrainingHandler(uint8_t shotPhase, uint8_t demoDone) {
    if (shotPhase == RunningPhase) return RunningTick;
    if (demoDone != 0) return HumanHandler(shotPhase);
    switch (shotPhase) {
        case SetUpPhase:
            return DemoSetUpTick;
        case AimPhase:
            return DemoAimTick;
        case PowerPhase:
            return DemoPowerTick;
        default:
            return nullptr;
    }
}

PhaseHandler WatchedHandler(uint8_t shotPhase, uint8_t gameMode) {
    switch (shotPhase) {
        case RunningPhase:
            return RunningTick;
        case SetUpPhase:
            return WatchSetUpTick;
        case AimPhase:
            return WatchAimTick;
        case PowerPhase:
            return WatchPowerTick;
        case ResultsPhase:
            return gameMode == TwoPlayer ? TwoPlayerResult : MatchResult;
        default:
            return nullptr;
    }
}

static void Run(PhaseHandler handler) {
    if (handler) handler();
}

void TwoPlayerMatchTick() {
    if (OnlineLinkActive()) {
        OnlineLinkMatchTick();
        return;
    }
    Run(Watching.active ? WatchedHandler(MatchState.ShotPhase, TwoPlayer)
                        : TwoPlayerHandler(MatchState.ShotPhase));
}
void VersusMatchTick() {
    Run(Watching.active ? WatchedHandler(MatchState.ShotPhase, VersusComputer)
                        : VersusHandler(MatchState.ShotPhase, MatchState.HumanTurn));
}
void TrainingMatchTick() { Run(TrainingHandler(MatchState.ShotPhase, MatchState.DemoDone)); }
