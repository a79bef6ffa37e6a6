// Match progression on screen: the step to the next delivery, the close of an end, and the close of the
// match with its slide to the results board.
#pragma once

#include <cstdint>

#include "rules/match_progress.h"

// After every delivery: the next delivery of the end, or the scoring of the end and the next
// end, or the close of the match. 1 while play goes on, 0 when the match has just been closed.
int NextDelivery();

// The bookkeeping after an end is scored: the rules' close of the end with the computer's turn
// check between its halves. 0 when that was the last end of the match (EndMatchSequence is
// then the caller's).
int CloseEnd();

// ShotPhase 4, the view slides away and the results board slides down; modal.
void EndMatchSequence();
