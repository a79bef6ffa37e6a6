// Benchmarks of the computer's shot selection: the NORMAL choice at its worst (every one of the
// 77 draw candidates blocked at the last sample point of its path, with fifteen stones in play,
// then the side curl); HARD's search in crowded positions, every HARD choice of whole matches
// against NORMAL with the worst and the median, and a whole match of HARD against HARD, each on
// one thread and on four.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "computer/computer_level.h"
#include "computer/computer_record.h"
#include "computer/hard_search.h"
#include "computer/shot_selection.h"
#include "match.h"
#include "match/match_progress.h"
#include "rules/rules_data.h"
#include "stage/match_state.h"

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
    if (Computer.shot.aimY > 1600.0f || (Computer.shot.aimX != 45.0f && Computer.shot.aimX != 194.0f)) {
        state.SkipWithError("the draws were not all blocked");
        return;
    }
    for (auto _ : state) {
        ChooseComputerShot();
        benchmark::DoNotOptimize(Computer.shot);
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

// What HARD searches with on a pool of the benchmark's thread count (its second argument, or the
// only one): the built-in rules data and a table built before the timing starts.
struct BenchSearch {
    SearchPool pool;
    DrawTable table{};
    HardSearch search{};
};

static void StartBenchSearch(BenchSearch* b, int threads) {
    static const RulesData data = BuiltInRulesData();
    StartSearchPool(&b->pool, threads);
    BuildDrawTable(data, &b->pool, &b->table);
    b->search = HardSearch{&data, &b->table, &b->pool};
}

static void BM_ChooseHardShotCrowded(benchmark::State& state) {
    int index = (int)state.range(0);
    BenchSearch b;
    StartBenchSearch(&b, (int)state.range(1));
    CrowdedHouse(index);
    ComputerChoice choice;
    for (auto _ : state) {
        ChooseHardShot(MatchState, 12345, b.search, &choice);
        benchmark::DoNotOptimize(choice);
    }
}
BENCHMARK(BM_ChooseHardShotCrowded)->ArgsProduct({{14, 15}, {1, 4}})->Unit(benchmark::kMillisecond);

static std::vector<double> HardChoiceMs;
static void TimedChoice(uint8_t level, const MatchStateRecord& m, int64_t clock, const HardSearch& search,
                        ComputerChoice* choice) {
    if (level != LevelHard) {
        ChooseLevelShot(level, m, clock, search, choice);
        return;
    }
    auto start = std::chrono::steady_clock::now();
    ChooseLevelShot(level, m, clock, search, choice);
    HardChoiceMs.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
}

static MatchOptions TenEnds(uint8_t red, uint8_t blue, int threads) {
    MatchOptions options{};
    options.red = red;
    options.blue = blue;
    options.ends = 10;
    options.matches = 1;
    options.jobs = 1;
    options.threads = threads;
    return options;
}

// Every HARD choice of four ten-end matches against NORMAL (HARD Red in two, Blue in two):
// 320 choices from real positions; the quickest, the median and the worst as counters.
static void BM_HardChoicesInMatches(benchmark::State& state) {
    BenchSearch b;
    StartBenchSearch(&b, (int)state.range(0));
    for (auto _ : state) {
        HardChoiceMs.clear();
        for (int k = 0; k < 4; k++) {
            MatchOptions options = TenEnds(k % 2 ? LevelNormal : LevelHard, k % 2 ? LevelHard : LevelNormal,
                                           (int)state.range(0));
            options.choose = TimedChoice;
            int winner = 0;
            bool logged;
            benchmark::DoNotOptimize(PlayMatch(options, 500 + k / 2, b.search, &winner, &logged));
        }
    }
    std::vector<double> sorted = HardChoiceMs;
    std::sort(sorted.begin(), sorted.end());
    if (sorted.empty()) {
        state.SkipWithError("no HARD choice was made");
        return;
    }
    state.counters["choices"] = (double)sorted.size();
    state.counters["quickest_ms"] = sorted.front();
    state.counters["worst_ms"] = sorted.back();
    state.counters["median_ms"] = sorted[sorted.size() / 2];
}
BENCHMARK(BM_HardChoicesInMatches)->Arg(1)->Arg(4)->Iterations(1)->Unit(benchmark::kMillisecond);

// A whole ten-end match of HARD against HARD.
static void BM_HardAgainstHardMatch(benchmark::State& state) {
    BenchSearch b;
    StartBenchSearch(&b, (int)state.range(0));
    for (auto _ : state) {
        int winner = 0;
        bool logged;
        benchmark::DoNotOptimize(
            PlayMatch(TenEnds(LevelHard, LevelHard, (int)state.range(0)), 1000, b.search, &winner, &logged));
    }
}
BENCHMARK(BM_HardAgainstHardMatch)->Arg(1)->Arg(4)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
