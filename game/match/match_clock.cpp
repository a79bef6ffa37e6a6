// The match's clock source: the library clock unless a tool replaces it.
#include "match/match_clock.h"

#include "ravlib.h"

int64_t (*MatchClock)(void) = GetZulTime;
