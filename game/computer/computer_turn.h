// Who delivers first in an end against the computer.
#pragma once

// HumanTurn 1 when the human's team delivers first, else 0 with a first selection of the
// computer's shot on the sheet as it stands.
void ComputerTurnCheck();
