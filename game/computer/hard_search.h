// The HARD computer: candidate shots tried on the game's own physics from the position as it
// lies, the one whose resting position is worth most taken.
#pragma once

#include <cstdint>

#include "computer/search_pool.h"
#include "computer/shot_selection.h"
#include "rules/match_record.h"
#include "rules/rules_data.h"

// One shot to try: what a thrower sets, and the sweeping.
struct HardCandidate {
    float aimX, aimY, spin, power;
    uint8_t sweepMode;  // SweepNone, or the pattern swept at sweepStrength
    int32_t sweepStrength;
    uint8_t normal;         // 1: the NORMAL computer's shot, thrown with the sweeping state it leaves
    ShotSweepPreset sweep;  // for the NORMAL shot: that state, stale fields included
};

// The most candidates a position can give (the normal computer's shot included).
constexpr int kMaxHardCandidates = 320;

// How an unswept stone travels on a clear sheet: for powers from kDrawPowerLow in steps of
// kDrawPowerStep, where it comes to rest when aimed down the centre line with no spin, and how
// far across one step of spin carries it by then. Found by trial deliveries on an empty sheet,
// so it follows the release point of the rules data it was built for.
constexpr float kDrawPowerLow = 7.0f;
constexpr float kDrawPowerStep = 0.1f;
constexpr int kDrawPowers = 36;  // 7.0 to 10.5
struct DrawTable {
    int ready;
    RulesData builtFor;
    float restY[kDrawPowers];
    float straightX[kDrawPowers];
    float curlPerStep[kDrawPowers];  // x moved per unit of spin setting above 14.0
};

// Builds the table for data, its trial deliveries spread over pool (null: here, in order).
void BuildDrawTable(const RulesData& data, SearchPool* pool, DrawTable* table);

// What a search runs with besides the position: the rules data, a table built for it, and the
// pool its trials are spread over (null: all on the calling thread).
struct HardSearch {
    const RulesData* data;
    const DrawTable* table;
    SearchPool* pool;
};

// The candidates for the stone of DeliveryIndex of m, thrown by the team that is not HumanTeam,
// in the order they are tried (the first of equal worth wins): the NORMAL computer's shot for
// clock first, then draws, guards and come-arounds with spin both ways and with and without
// sweeping, freezes and draws beside the stones in play, then taps, hits and angled hits on
// them. Returns the count written to out.
int HardCandidates(const MatchStateRecord& m, int64_t clock, const DrawTable& table, HardCandidate* out);

// Plays one candidate on a copy of m and returns its worth to the thrower (PositionValue).
float TryHardCandidate(const MatchStateRecord& m, const RulesData& data, const HardCandidate& candidate);

// The best of HardCandidates (the first of equal worth). For the second-last stone of an end
// (index 14) the two best are weighed again against the other side's best last stone among its
// own candidates, and the best of those is taken. The choice depends only on m, clock and the
// rules data, however many threads the pool has; m is only read.
void ChooseHardShot(const MatchStateRecord& m, int64_t clock, const HardSearch& search,
                    ComputerChoice* choice);
// The live game's: the choice for MatchState at MatchClock() with the live match's rules data
// and the computer's table and pool, written to the computer's shot and MatchState's sweeping
// fields.
void ChooseHardShot();
