// The HARD computer's judgement of a position at rest: its chance of winning the match.
#pragma once

#include <cstdint>

#include "rules/match_record.h"

// The end's points if it were scored now, for team us: positive when us counts, negative when
// the other team does, 0 for a blank (the scoring rule of the end, on m's stones).
int StandingPoints(const MatchStateRecord& m, uint8_t us);

// The chance, 0 to 1, that team us wins the match from m as it lies after the stone of slot
// delivered (0 to 15) has come to rest: the points of the ends played, the stones that count
// now, stones in the house and guards, who has the last stone, the stones still to come and the
// ends left. After the last stone of the last end it is exactly 1, 0.5 or 0; a larger winning
// or smaller losing margin adds a hair, so that among sure results the better is taken.
float PositionValue(const MatchStateRecord& m, uint8_t us, int delivered);
