// A whole delivery without a display: the release loop, the running phase until every stone
// rests, and the guard restoration, run through the same rule functions as the handlers but
// with no drawing, pacing or stylus. Used by the shot simulator, the tests and the benchmarks.
#pragma once

#include <cstdint>

struct HeadlessDeliveryResult {
    int releaseTicks;   // ticks of the release loop, including the last
    int runningTicks;   // running-phase ticks, including the one that found all still
    int completed;      // 0 when maxRunningTicks ran out first
    int guardCount;     // guards put back by the restoration
    int guards[3];
};

// Delivers the stone of slot DeliveryIndex from the current match state (shot power, spin
// setting and line end already chosen, ThrowerY 60 and ThrowerSpeed 12) and stops where the
// running phase's end test finds all still, after the guard restoration and before the turn
// changes. maxRunningTicks bounds the running phase (0: no bound).
void RunDeliveryHeadless(uint8_t byComputer, int maxRunningTicks, HeadlessDeliveryResult* result);
