// The high-score table's check word, one definition shared by the game and the asset
// generator that writes the shipped table.
#pragma once

#include <cstdint>

// The two fixed divisors of the check word.
constexpr int32_t kScoreCheckDivisor1 = 97;
constexpr int32_t kScoreCheckDivisor2 = 89;

// ends x winnerPoints + (loserPoints x score) / 97 + score / 89 + score, in signed 32-bit
// arithmetic with truncating division. Products and sums wrap as 32-bit values would, so a
// damaged record gives a wrong check word rather than undefined behaviour.
constexpr int32_t ScoreCheckWord(uint8_t ends, uint8_t winnerPoints, uint8_t loserPoints, int32_t score) {
    int32_t product = (int32_t)(uint32_t)((int64_t)loserPoints * score);
    uint32_t sum = (uint32_t)(ends * winnerPoints) + (uint32_t)(product / kScoreCheckDivisor1) +
                   (uint32_t)(score / kScoreCheckDivisor2) + (uint32_t)score;
    return (int32_t)sum;
}
