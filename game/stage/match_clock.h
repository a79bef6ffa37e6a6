// The millisecond clock read by the match: the release time, the TIME readout and the seeds of
// the computer's shot selection. It reads LiveMatch.Clock, the library clock unless the shot
// simulator points it at a clock of its own so that a selection can be replayed for a given time.
#pragma once

#include <cstdint>

int64_t MatchClock();
