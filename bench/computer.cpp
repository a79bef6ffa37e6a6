// Benchmark of the computer's shot selection at its worst: every one of the 77 draw candidates
// blocked at the last sample point of its path, with fifteen stones in play, then the side curl.
#include <benchmark/benchmark.h>

#include "computer/shot_selection.h"
#include "match/match_clock.h"
#include "match/match_state.h"

static int64_t FixedClock() { return 12345; }

// Delivery index 5 (a middle draw): a wall of stones across rows 1458 to 1472 catches every path
// only at its last sample; ten more stones lie where no sample ever comes.
static void BlockEveryDraw() {
    MatchState = MatchStateRecord{};
    MatchClock = FixedClock;
    MatchState.DeliveryIndex = 5;
    MatchState.DeliveryNumber = 6;
    int wall = 0;
    for (int slot = 0; slot < kStoneCount; slot++) {
        if (slot == 5) continue;
        Stone& s = MatchState.Stones[slot];
        s.inPlay = 1;
        s.team = (uint8_t)(slot % 2);
        if (slot >= 11) {
            s.x = 64.0f + 30.0f * (float)wall++;
            s.y = 1465.0f;
        } else {
            s.x = 30.0f;
            s.y = 1200.0f + 20.0f * (float)slot;
        }
    }
}

static void BM_ChooseComputerShotAllBlocked(benchmark::State& state) {
    BlockEveryDraw();
    ChooseComputerShot();
    // Only the fallback aims at the side curl's rows.
    if (ComputerShot.aimY > 1600.0f || (ComputerShot.aimX != 45.0f && ComputerShot.aimX != 194.0f)) {
        state.SkipWithError("the draws were not all blocked");
        return;
    }
    for (auto _ : state) {
        ChooseComputerShot();
        benchmark::DoNotOptimize(ComputerShot);
    }
}
BENCHMARK(BM_ChooseComputerShotAllBlocked)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
