// The HARD computer: candidate shots tried on the game's own physics from the position as it
// lies, the one whose resting position is worth most taken.
#pragma once

#include <cstdint>

// One shot to try: what a thrower sets, and the sweeping.
struct HardCandidate {
    float aimX, aimY, spin, power;
    uint8_t sweepMode;  // SweepNone, or the pattern swept at sweepStrength
    int32_t sweepStrength;
    uint8_t normal;  // 1: the NORMAL computer's shot, thrown with the sweeping state it leaves
};

// The most candidates a position can give (the normal computer's shot included).
constexpr int kMaxHardCandidates = 320;

// The candidates for the stone of DeliveryIndex, thrown by the team that is not HumanTeam, in
// the order they are tried (the first of equal worth wins): the NORMAL computer's shot for
// this clock first, then draws, guards and come-arounds with spin both ways and with and
// without sweeping, freezes and draws beside the stones in play, then taps, hits and angled
// hits on them. Returns the count written to out.
int HardCandidates(HardCandidate* out);

// Simulates one candidate from the current position and returns its worth to the thrower
// (PositionValue); MatchState and the delivery's scene records are left as they were.
float TryHardCandidate(const HardCandidate& candidate);

// Writes ComputerShot and the sweeping choice: the best of HardCandidates (the first of equal
// worth). For the second-last stone of an end (index 14) the two best are weighed again
// against the other side's best last stone among its own candidates, and the best of those is
// taken. Deterministic for a given position and clock; plays no sound and leaves the match as
// it found it.
void ChooseHardShot();
