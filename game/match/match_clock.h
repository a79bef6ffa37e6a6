// The millisecond clock read by the match: the release time, the TIME readout and the seeds of
// the computer's shot selection. It is the library clock; the shot simulator points it at a
// clock of its own so that a selection can be replayed for a given time.
#pragma once

#include <cstdint>

extern int64_t (*MatchClock)(void);
