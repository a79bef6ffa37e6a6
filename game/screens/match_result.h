// The results board of a match against the computer: the end-by-end points, the totals, the
// weighted score, its place in the high-score table and, for a place, the name entry.
#pragma once

#include <cstdint>

// The score of the match for HumanTeam: each end's point difference weighted by its number
// (1 to 10) times 1000; a negative sum counts as 0.
int32_t VersusScore();

// The results tick of both match screens in the results phase (a two-player match runs the
// two-player board instead).
void MatchResult();
