// The EASY computer: the NORMAL computer's shot thrown with a human's errors of weight and line,
// and weaker sweeping.
#pragma once

#include <cstdint>

#include "computer/shot_selection.h"

// The spread: the power error and the aim error across the sheet are each the sum of two
// uniform draws, so triangular, within plus or minus these bounds; the sweeping strength is
// scaled down. The power is then kept within kEasyLowestPower to 18.9 (a stone at 7.0 still
// passes the hog line) and the aim within the side limits.
constexpr float kEasyPowerSpread = 0.8f;
constexpr float kEasyAimSpread = 16.0f;
constexpr float kEasySweepScale = 0.5f;
constexpr float kEasyLowestPower = 7.0f;
constexpr float kEasyHighestPower = 18.9f;

// The errors of one throw, in the order drawn.
struct EasyError {
    float power;
    float aimX;
};

// The errors drawn from a generator seeded with clock: the same clock, the same errors.
EasyError EasyErrorFor(int64_t clock);

// The errors on a choice: power and aim x moved and kept within their limits, the sweeping
// strength scaled.
void AddEasyErrors(const EasyError& e, ComputerChoice* choice);

// ChooseComputerShot for m and clock, then the errors of EasyErrorFor(clock) on its power and
// aim x and the scaled sweeping strength.
void ChooseEasyShot(const MatchStateRecord& m, int64_t clock, ComputerChoice* choice);
// The same for MatchState at MatchClock(), written to the computer's shot and MatchState's
// sweeping fields.
void ChooseEasyShot();
