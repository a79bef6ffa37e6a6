// The match's clock, read through the live match's clock source.
#include "stage/match_clock.h"

#include "stage/match_state.h"

int64_t MatchClock() { return LiveMatch.Clock(); }
