// The points of an end: the side nearest the button scores one for each of its stones nearer
// than the other side's nearest; only stones in the house count.
#pragma once

#include <cstdint>

#include "rules/match_record.h"

// Positions of the counted stones: entry s / 2 for the stone of slot s, (0, 0) when unused.
struct EndMarkers {
    float x[8];
    float y[8];
};

// Computes the points of CurrentEnd into EndScores and fills the markers.
void CountEndPoints(MatchStateRecord& m, EndMarkers* markers);
