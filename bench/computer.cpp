// Benchmarks of the computer's shot selection: the NORMAL choice at its worst (every one of the
// 77 draw candidates blocked at the last sample point of its path, with fifteen stones in play,
// then the side curl); HARD's search in crowded positions; and every HARD choice of whole
// matches against NORMAL, with the worst and the median.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "computer/computer_level.h"
#include "computer/hard_search.h"
#include "computer/shot_selection.h"
#include "match.h"
#include "match/match_progress.h"
#include "match/match_state.h"

static int64_t FixedClock() { return 12345; }

// Delivery index 5 (a middle draw): a wall of stones across rows 1458 to 1472 catches every path
// only at its last sample; ten more stones lie where no sample ever comes.
static void BlockEveryDraw() {
    MatchState = MatchStateRecord{};
    LiveMatch.Clock = FixedClock;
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

// A crowded end for HARD: fifteen stones in play round the house and in front of it, the last
// stone (index 15) or the one before it (index 14) to throw, the thrower trailing by one in the
// last end so that every candidate counts.
static void CrowdedHouse(int deliveryIndex) {
    MatchState = MatchStateRecord{};
    LiveMatch.Clock = FixedClock;
    MatchStateRecord& m = MatchState;
    m.GameMode = VersusComputer;
    m.EndCount = 10;
    m.CurrentEnd = 9;
    m.FirstTeam = 0;
    m.EndScores[3][0] = 1;
    m.DeliveryIndex = (uint8_t)deliveryIndex;
    m.DeliveryNumber = (uint8_t)(deliveryIndex + 1);
    PrepareDelivery(MatchState);
    m.HumanTeam = (uint8_t)(1 - m.TeamToDeliver);
    static const float kSpots[15][2] = {{119, 1742}, {100, 1725}, {138, 1760}, {119, 1700}, {90, 1770},
                                        {150, 1720}, {119, 1790}, {80, 1740},  {160, 1750}, {110, 1650},
                                        {130, 1620}, {95, 1600},  {145, 1660}, {119, 1560}, {70, 1690}};
    int spot = 0;
    for (int slot = 0; slot < kStoneCount && spot < 15; slot++) {
        if (slot == deliveryIndex) continue;
        Stone& s = m.Stones[slot];
        s.inPlay = 1;
        s.team = (uint8_t)(slot % 2 == 0 ? m.FirstTeam : 1 - m.FirstTeam);
        s.x = kSpots[spot][0];
        s.y = kSpots[spot][1];
        spot++;
    }
}

static void BM_ChooseHardShotCrowded(benchmark::State& state) {
    int index = (int)state.range(0);
    for (auto _ : state) {
        state.PauseTiming();
        CrowdedHouse(index);
        state.ResumeTiming();
        ChooseHardShot();
        benchmark::DoNotOptimize(ComputerShot);
    }
}
BENCHMARK(BM_ChooseHardShotCrowded)->Arg(14)->Arg(15)->Unit(benchmark::kMillisecond);

static std::vector<double> HardChoiceMs;
static void TimedChoice(uint8_t level) {
    if (level != LevelHard) {
        ChooseLevelShot(level);
        return;
    }
    auto start = std::chrono::steady_clock::now();
    ChooseLevelShot(level);
    HardChoiceMs.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
}

// Every HARD choice of four ten-end matches against NORMAL (HARD Red in two, Blue in two):
// 320 choices from real positions; the worst and the median as counters.
static void BM_HardChoicesInMatches(benchmark::State& state) {
    for (auto _ : state) {
        HardChoiceMs.clear();
        for (int k = 0; k < 4; k++) {
            MatchOptions options{};
            options.red = k % 2 ? LevelNormal : LevelHard;
            options.blue = k % 2 ? LevelHard : LevelNormal;
            options.ends = 10;
            options.matches = 1;
            options.jobs = 1;
            options.choose = TimedChoice;
            int winner = 0;
            bool logged;
            benchmark::DoNotOptimize(PlayMatch(options, 500 + k / 2, &winner, &logged));
        }
    }
    std::vector<double> sorted = HardChoiceMs;
    std::sort(sorted.begin(), sorted.end());
    if (sorted.empty()) {
        state.SkipWithError("no HARD choice was made");
        return;
    }
    state.counters["choices"] = (double)sorted.size();
    state.counters["worst_ms"] = sorted.back();
    state.counters["median_ms"] = sorted[sorted.size() / 2];
}
BENCHMARK(BM_HardChoicesInMatches)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
