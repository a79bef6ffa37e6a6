// The results board of a two-player match: the end-by-end points, the totals, the winner, and
// the OK button back to the title.
#pragma once

#include <cstdint>

// Who won a two-player match by the totals.
enum TwoPlayerVerdict : uint8_t { BlueTeamWins = 0, RedTeamWins = 1, MatchTied = 2 };
TwoPlayerVerdict TwoPlayerVerdictFor(int blueTotal, int redTotal);

// Totals of the points of every end.
void TeamTotals(int* blueTotal, int* redTotal);

// One 50 ms tick of the board.
void TwoPlayerResult();
