// Match progression as rules: the step to the next delivery, the close of an end and the start
// of the next. The screens run the same steps with their pans, boards and music in between.
#pragma once

#include <cstdint>

#include "rules/match_record.h"

constexpr uint8_t kDefaultEndCount = 7;

// The points the match-end key leaves on the board (Blue, Red for each end).
extern const uint8_t kMatchEndScores[kMaxEnds][2];

// The per-delivery resets of the delivery that DeliveryNumber names.
void PrepareDelivery(MatchStateRecord& m);

// The first half of an end's close, after its points are counted: stones off the sheet, and the
// side that scored delivers first next (after a blank end the order stays).
void ClearEnd(MatchStateRecord& m);
// The second half: the counters of the new end. 0 when the end just closed was the match's last.
int StartNextEnd(MatchStateRecord& m);

enum MatchStep : uint8_t { NextStoneOfEnd = 0, NextEnd = 1, MatchOver = 2 };

// After a delivery has come to rest and the guards are back: the next delivery of the end, or
// the end counted and closed and the first delivery of the next, or the match over (the points
// of every end in EndScores). The delivery to come is prepared unless the match is over.
MatchStep AdvanceMatch(MatchStateRecord& m);

// A new match of endCount ends, first delivery of the first end prepared.
void BeginMatch(MatchStateRecord& m, uint8_t gameMode, uint8_t endCount, uint8_t firstTeam);
