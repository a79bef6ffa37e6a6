// The computer's choice of shot: a take-out of a human stone near the button, a draw into or in
// front of the house, or a curl round the crowded side, with its sweeping choice.
#pragma once

#include <cstdint>

#include "rules/match_record.h"
#include "rules/shot_record.h"

struct ComputerShotRecord {
    float aimX;
    float aimY;
    float spin;   // spin setting 5.0 to 23.0, 14.0 none
    float power;  // release power, 0 to 18.9
};

// A choice of the computer: the shot, and the six sweeping fields of the match as the choice
// leaves them. A choice starts from the match's own fields and changes only what the original
// selection changed, so stale values it never writes stay as they were.
struct ComputerChoice {
    ComputerShotRecord shot;
    ShotSweepPreset sweep;
};

// The choice as a shot record to play from m (the computer's way: the sweeping preset).
ShotRecord ChoiceShotRecord(const ComputerChoice& choice);

// The computer's sweeping choice for a pattern (straight, left or right) and strength 0 to 69:
// both sweepers on, boost and drift by the computer's own constants (straight keeps the drift).
void SetComputerSweep(ShotSweepPreset* sweep, uint8_t mode, int32_t strength);
// The same on the live match's sweeping fields.
void SetComputerSweep(uint8_t mode, int32_t strength);

// The choice for delivery DeliveryIndex of m, every drawing routine seeded from clock.
void ChooseComputerShot(const MatchStateRecord& m, int64_t clock, ComputerChoice* choice);
// The live game's: the choice for MatchState at MatchClock(), written to the computer's shot
// and MatchState's sweeping fields.
void ChooseComputerShot();

// 1 when a stone of m other than ignoreSlot lies within 16 pixels (in both directions) of the
// straight line from the aim point back toward the release point, tested every 30 rows from the
// aim point down to row 1450.
int PathBlocked(const MatchStateRecord& m, float aimX, float aimY, int ignoreSlot);

// Aims choice at the stone of slot with full take-out weight; 1 when its path is clear.
int TryTakeOut(const MatchStateRecord& m, int64_t clock, int slot, ComputerChoice* choice);

// The draws and side curls of the opening, middle and closing stones.
void OpeningDraw(const MatchStateRecord& m, int64_t clock, ComputerChoice* choice);
void MiddleDraw(const MatchStateRecord& m, int64_t clock, ComputerChoice* choice);
void ClosingDraw(const MatchStateRecord& m, int64_t clock, ComputerChoice* choice);
void OpeningSideCurl(const MatchStateRecord& m, int64_t clock, ComputerChoice* choice);
void MiddleSideCurl(const MatchStateRecord& m, int64_t clock, ComputerChoice* choice);
void ClosingSideCurl(const MatchStateRecord& m, int64_t clock, ComputerChoice* choice);
