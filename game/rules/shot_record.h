// The shot record: everything that decides a delivery. The spin, the aim point and the power a
// thrower sets, for the computer the sweeping it sets before the release, and the sweeping
// controls of the release and running ticks as (tick, control) pairs. Played from a match state,
// a record gives the same stones bit for bit wherever it is played.
#pragma once

#include <cstdint>

#include "rules/match_record.h"
#include "rules/sweeping.h"

// The ranges a record's values are accepted in (the set-up's own limits, with room for the
// computer's aims at stones on the sheet's edges).
constexpr float kShotSpinMin = 5.0f, kShotSpinMax = 23.0f;
constexpr float kShotAimXMin = 0.0f, kShotAimXMax = 240.0f;
constexpr float kShotAimYMin = 1000.0f, kShotAimYMax = 1975.0f;
constexpr float kShotPowerMin = 0.0f, kShotPowerMax = 23.9f;

// Ticks count from the first tick of the release loop (0) on through the running phase.
struct ShotControl {
    int32_t tick;
    SweepControl control;
};

// The sweeping state a computer delivery starts with and keeps through the release.
struct ShotSweepPreset {
    uint8_t mode;
    uint8_t sweeperOne, sweeperTwo;
    int32_t strength;
    float boost, drift;
};

constexpr int kMaxShotControls = 1024;

struct ShotRecord {
    float spin;  // spin setting, 14.0 none
    float aimX, aimY;
    float power;          // release power
    uint8_t presetSweep;  // 1: the delivery keeps `sweep` (the computer's way); 0: swept by controls
    ShotSweepPreset sweep;
    int32_t controlCount;
    ShotControl controls[kMaxShotControls];  // in tick order, at most one a tick
};

// The sweeping fields of m, and m with the given sweeping fields.
ShotSweepPreset SweepFieldsOf(const MatchStateRecord& m);
void PutSweepFields(MatchStateRecord& m, const ShotSweepPreset& sweep);

// A record of the shot parameters alone, swept by nobody.
ShotRecord PlainShot(float spin, float aimX, float aimY, float power);

// Puts a record's set-up into the match as the set-up, aim and power phases leave it: the spin
// setting, the line to the aim point, the power, and the preset sweeping.
void LoadShot(MatchStateRecord& m, const ShotRecord& shot);

// The computer's way: the record of the shot the match holds now (spin setting, power and line
// already loaded, sweeping set) with the aim it was loaded from.
ShotRecord ComputerShotRecordFor(const MatchStateRecord& m, float aimX, float aimY);

// Appends a control; 0 when the record is full or the tick is not after the last one.
int AddShotControl(ShotRecord* shot, int32_t tick, SweepControl control);

// The control of a tick, reading forward from *cursor (controls are in tick order).
SweepControl ShotControlAt(const ShotRecord& shot, int32_t tick, int32_t* cursor);

// 1 when a control is one a record may hold: a tap of a pad button or a strength 0 to 69.
int ShotControlValid(SweepControl control);

// 1 when every value is finite and in range and the controls are in order and well formed.
int ShotRecordValid(const ShotRecord& shot);

// A digest of the sixteen stones (every field, in slot order): two runs that agree on it agree
// on the sheet.
uint64_t StonesDigest(const MatchStateRecord& m);
