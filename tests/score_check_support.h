// The high-score check word written out from the game's rule, for the tests' expected values and
// for files they build, so that no test takes it from the code it checks.
#pragma once

#include <cstdint>

#include "files/high_scores.h"

namespace test {

// ends x winner points + loser points x score / 97 + score / 89 + score, with truncating
// division (the tables of the tests stay far from 32-bit overflow).
inline int32_t ExpectedCheck(int ends, int winner, int loser, int64_t score) {
    return (int32_t)((int64_t)ends * winner + (int64_t)loser * score / 97 + score / 89 + score);
}

inline int32_t ExpectedCheck(const HighScoreEntry& e) {
    return ExpectedCheck(e.ends, e.winnerPoints, e.loserPoints, e.score);
}

}  // namespace test
