// EASY: the NORMAL choice with errors from a small generator of its own, so that the runtime
// generator's sequence of the NORMAL choice is left exactly as it is.
#include "computer/easy_shot.h"

#include "computer/computer_record.h"
#include "computer/shot_selection.h"
#include "stage/match_clock.h"
#include "stage/match_state.h"

namespace {

// A 32-bit xorshift step; never seeded with zero.
uint32_t NextRandom(uint32_t* state) {
    uint32_t x = *state;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    *state = x;
    return x;
}

// Uniform in [-1, 1] from 24 bits, in single precision.
float Unit(uint32_t* state) { return (float)(NextRandom(state) >> 8) * (2.0f / 16777215.0f) - 1.0f; }

// Triangular in [-bound, bound].
float Triangular(uint32_t* state, float bound) {
    float a = Unit(state);
    float b = Unit(state);
    return (a + b) * 0.5f * bound;
}

float Clamp(float value, float low, float high) { return value < low ? low : value > high ? high : value; }

}  // namespace

EasyError EasyErrorFor(int64_t clock) {
    uint32_t state = (uint32_t)clock ^ (uint32_t)((uint64_t)clock >> 32) ^ 0x9E3779B9u;
    if (state == 0) state = 1;
    EasyError e;
    e.power = Triangular(&state, kEasyPowerSpread);
    e.aimX = Triangular(&state, kEasyAimSpread);
    return e;
}

void AddEasyErrors(const EasyError& e, ComputerChoice* choice) {
    ComputerShotRecord& shot = choice->shot;
    shot.power = Clamp(shot.power + e.power, kEasyLowestPower, kEasyHighestPower);
    shot.aimX = Clamp(shot.aimX + e.aimX, kSideLeft, kSideRight);
    ShotSweepPreset& sweep = choice->sweep;
    if (sweep.mode != SweepNone)
        SetComputerSweep(&sweep, sweep.mode, (int32_t)((float)sweep.strength * kEasySweepScale));
}

void ChooseEasyShot(const MatchStateRecord& m, int64_t clock, ComputerChoice* choice) {
    ChooseComputerShot(m, clock, choice);
    AddEasyErrors(EasyErrorFor(clock), choice);
}

void ChooseEasyShot() {
    ComputerChoice choice;
    ChooseEasyShot(MatchState, MatchClock(), &choice);
    Computer.shot = choice.shot;
    PutSweepFields(MatchState, choice.sweep);
}
