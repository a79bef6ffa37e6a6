// Match progression: the step to the next delivery, the close of an end, and the close of the
// match with its slide to the results board.
#pragma once

#include <cstdint>

constexpr uint8_t kDefaultEndCount = 7;

// After every delivery: the next delivery of the end, or the scoring of the end and the next
// end, or the close of the match. 1 while play goes on, 0 when the match has just been closed.
int NextDelivery();

// The bookkeeping after an end is scored: stones off the sheet, the scoring side delivers
// first next, the computer's turn check, the counters of the new end. 0 when that was the last
// end of the match (EndMatchSequence is then the caller's).
int CloseEnd();

// The per-delivery resets of the delivery that DeliveryNumber names.
void PrepareDelivery();

// ShotPhase 4, the view slides away and the results board slides down; modal.
void EndMatchSequence();
