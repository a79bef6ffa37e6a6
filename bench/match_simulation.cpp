// Benchmarks of the match simulation: one full-simulation tick with sixteen stones in play, and
// whole deliveries through the headless path the shot simulator uses. Every benchmark also
// counts the allocations made inside the measured calls, which must stay at zero.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <new>

#include "match/headless_delivery.h"
#include "match/match_points.h"
#include "rules/running_phase.h"
#include "rules/sheet_math.h"
#include "stage/match_state.h"

// The replacement pairs malloc with free; the compiler cannot see that the two belong together.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

static bool CountingAllocations = false;
static long Allocations = 0;

void* operator new(std::size_t size) {
    if (CountingAllocations) Allocations++;
    void* p = std::malloc(size ? size : 1);
    if (!p) throw std::bad_alloc();
    return p;
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

static int64_t FixedClock() { return 0; }

// Sixteen stones in play, all moving through a crowded house, the delivered one among them.
static MatchStateRecord CrowdedHouse() {
    MatchState = MatchStateRecord{};
    LiveMatch.Clock = FixedClock;
    MatchState.DeliveryNumber = 16;
    MatchState.DeliveryIndex = 15;
    MatchState.ViewY = 1655.0f;
    MatchState.HitOccurred = 1;
    for (int i = 0; i < kStoneCount; i++) {
        Stone& s = MatchState.Stones[i];
        s.inPlay = 1;
        s.moving = 1;
        s.team = (uint8_t)(i % 2);
        s.x = 60.0f + 17.0f * (float)(i % 8);
        s.y = 1700.0f + 14.0f * (float)(i / 8);
        s.vx = 0.05f * (float)((i % 3) - 1);
        s.vy = 0.3f + 0.02f * (float)i;
        s.glide = 0.995f;
    }
    return MatchState;
}

static void FullSimulationTick16Stones(benchmark::State& state) {
    const MatchStateRecord start = CrowdedHouse();
    Allocations = 0;
    for (auto _ : state) {
        MatchState = start;  // about 3 KB copied back, part of the figure
        CountingAllocations = true;
        AdvanceRunningTick(MatchState, LiveMatch.MatchRulesData, kNoControl, kNoSink);
        CountingAllocations = false;
        benchmark::DoNotOptimize(MatchState.Stones[0].x);
    }
    state.counters["allocations"] = (double)Allocations;
    if (Allocations) state.SkipWithError("the tick allocated");
}
BENCHMARK(FullSimulationTick16Stones);

static void PrepareDraw(float power, float spin, float aimX, float aimY) {
    MatchState = MatchStateRecord{};
    LiveMatch.Clock = FixedClock;
    MatchState.DeliveryNumber = 1;
    MatchState.DeliveryIndex = 0;
    MatchState.ShotPower = power;
    MatchState.SpinSetting = spin;
    MatchState.LineEndY = kTargetLineY;
    MatchState.LineEndX = LineEndXForAim(aimX, aimY);
    MatchState.ThrowerY = kThrowerStartY;
    MatchState.ThrowerSpeed = kThrowerStartSpeed;
}

static void DeliveryDrawToTheHouse(benchmark::State& state) {
    Allocations = 0;
    for (auto _ : state) {
        PrepareDraw(9.6f, 20.0f, 100.0f, 1720.0f);
        HeadlessDeliveryResult result;
        CountingAllocations = true;
        RunDeliveryHeadless(0, 0, &result);
        CountingAllocations = false;
        benchmark::DoNotOptimize(result.runningTicks);
    }
    state.SetItemsProcessed(state.iterations());  // deliveries
    state.counters["allocations"] = (double)Allocations;
    if (Allocations) state.SkipWithError("a delivery allocated");
}
BENCHMARK(DeliveryDrawToTheHouse);

static void DeliveryIntoAFullHouse(benchmark::State& state) {
    Allocations = 0;
    for (auto _ : state) {
        PrepareDraw(12.0f, 14.0f, 119.0f, 1742.0f);
        MatchState.DeliveryNumber = 16;
        MatchState.DeliveryIndex = 15;
        for (int i = 0; i < 15; i++) {
            Stone& s = MatchState.Stones[i];
            s.inPlay = 1;
            s.team = (uint8_t)(i % 2);
            s.x = 70.0f + 20.0f * (float)(i % 5);
            s.y = 1690.0f + 22.0f * (float)(i / 5);
        }
        HeadlessDeliveryResult result;
        CountingAllocations = true;
        RunDeliveryHeadless(0, 0, &result);
        CountingAllocations = false;
        benchmark::DoNotOptimize(result.runningTicks);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["allocations"] = (double)Allocations;
    if (Allocations) state.SkipWithError("a delivery allocated");
}
BENCHMARK(DeliveryIntoAFullHouse);

BENCHMARK_MAIN();
