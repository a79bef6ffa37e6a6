// The match's clock, read through the live match's clock source.
#include "match/match_clock.h"

#include "match/match_state.h"

int64_t MatchClock() { return LiveMatch.Clock(); }
