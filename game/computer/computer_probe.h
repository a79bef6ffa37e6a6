// The computer's choice for a laid-out position, as plain numbers in and out: the browser page's
// tests hold the web build's choices against the desktop's with it. The game never calls it.
#pragma once

#include <cstdint>

// stones: 16 slots of (inPlay, team, x, y); out: aimX, aimY, spin, power, then the sweeping
// (mode, sweeper one, sweeper two, strength, boost, drift). The clock is a whole number of
// milliseconds (exact in a double up to 2^53). The rules data are the built-in ones. Returns 1, or
// 0 for a level, slot or team out of range.
extern "C" int ComputerChoiceProbe(int level, double clock, int deliveryIndex, int humanTeam, const float* stones,
                                   float* out);
