// The turn check at the start of every end of a match against the computer.
#include "computer/computer_turn.h"

#include "computer/shot_selection.h"
#include "stage/match_state.h"

void ComputerTurnCheck() {
    MatchStateRecord& m = MatchState;
    // Exactly one of the two teams zero: the human's team is not the one that delivers first.
    if ((m.HumanTeam == 0) != (m.FirstTeam == 0)) {
        m.HumanTurn = 0;
        ChooseComputerShot();
    } else {
        m.HumanTurn = 1;
    }
}
