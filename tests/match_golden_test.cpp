// Golden trajectories: whole deliveries simulated to rest whose final stones were captured once
// and are compared bit for bit, so any change in the order of the float arithmetic shows up.
//
// To refresh after a deliberate change of the motion rules, run
//   GLISSARA_PRINT_GOLDEN=1 build/tests/glissara_tests --gtest_filter='MatchGolden.*'
// and paste the printed rows into match_golden_values.inc (and say why in the commit). The
// comparisons still run while printing, so that run fails until the new rows are pasted in.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "computer/shot_selection.h"
#include "match/headless_delivery.h"
#include "match_fixture.h"

using namespace matchtest;

namespace {

struct LaidStone {
    int slot;
    uint8_t team;
    float x, y;
};

struct Shot {
    const char* name;
    int deliveryNumber;
    uint8_t firstTeam;
    float power, spin, aimX, aimY;
    uint8_t sweepMode;  // 0: delivered as a human delivers
    int32_t sweepStrength;
    LaidStone stones[12];
    int stoneCount;
};

struct RestingStone {
    int slot;
    int32_t inPlay;
    float x, y;
};

struct Golden {
    int runningTicks;
    int guardCount;
    RestingStone stones[16];
    int stoneCount;
};

const Shot kShots[] = {
    {"curling draw", 1, 0, 9.6f, 23.0f, 100.0f, 1700.0f, 0, 0, {}, 0},
    {"take-out", 6, 0, 16.0f, 14.0f, 119.0f, 1742.0f, 0, 0,
     {{0, 0, 119.0f, 1742.0f}, {1, 1, 90.0f, 1700.0f}, {2, 0, 150.0f, 1650.0f}, {3, 1, 125.0f, 1790.0f},
      {4, 0, 60.0f, 1560.0f}},
     5},
    {"swept draw by the computer", 9, 1, 9.0f, 10.0f, 130.0f, 1720.0f, SweepStraight, 50,
     {{0, 1, 110.0f, 1760.0f}, {1, 0, 140.0f, 1730.0f}, {2, 1, 80.0f, 1610.0f}, {3, 0, 170.0f, 1690.0f},
      {4, 1, 119.0f, 1810.0f}, {5, 0, 100.0f, 1720.0f}, {6, 1, 60.0f, 1650.0f}, {7, 0, 150.0f, 1780.0f}},
     8},
    {"raise in a crowded house", 12, 0, 12.0f, 17.0f, 110.0f, 1690.0f, 0, 0,
     {{0, 0, 119.0f, 1700.0f}, {1, 1, 104.0f, 1715.0f}, {2, 0, 134.0f, 1715.0f}, {3, 1, 119.0f, 1730.0f},
      {4, 0, 95.0f, 1745.0f}, {5, 1, 143.0f, 1745.0f}, {6, 0, 119.0f, 1760.0f}, {7, 1, 100.0f, 1780.0f},
      {8, 0, 138.0f, 1780.0f}, {9, 1, 119.0f, 1640.0f}, {10, 0, 70.0f, 1600.0f}},
     11},
    {"guard knocked out early", 3, 1, 18.9f, 14.0f, 64.0f, 1600.0f, 0, 0, {{1, 0, 60.0f, 1600.0f}}, 1},
};

// Captured once from this build; the refresh procedure is at the top of this file.
const Golden kGolden[] = {
#include "match_golden_values.inc"
};

void RunShot(const Shot& shot, HeadlessDeliveryResult* result) {
    ResetMatch();
    PrepareShot(shot.deliveryNumber, shot.firstTeam, shot.power, shot.spin, shot.aimX, shot.aimY);
    for (int i = 0; i < shot.stoneCount; i++) {
        const LaidStone& s = shot.stones[i];
        PlaceStone(s.slot, s.team, s.x, s.y);
    }
    if (shot.sweepMode) SetComputerSweep(shot.sweepMode, shot.sweepStrength);
    RunDeliveryHeadless(shot.sweepMode ? 1 : 0, 100000, result);
}

}  // namespace

TEST(MatchGolden, ShotsComeToRestExactlyWhereTheyDidWhenCaptured) {
    bool print = std::getenv("GLISSARA_PRINT_GOLDEN") != nullptr;
    constexpr int shotCount = sizeof kShots / sizeof kShots[0];
    static_assert(sizeof kGolden / sizeof kGolden[0] == shotCount, "one golden table per shot");
    for (int n = 0; n < shotCount; n++) {
        HeadlessDeliveryResult result;
        RunShot(kShots[n], &result);
        ASSERT_EQ(result.completed, 1) << kShots[n].name;
        ASSERT_TRUE(AllFinite()) << kShots[n].name;
        if (print) {
            std::printf("    // %s\n    {%d, %d, {", kShots[n].name, result.runningTicks, result.guardCount);
            int count = 0;
            for (int s = 0; s < kStoneCount; s++) {
                const Stone& st = MatchState.Stones[s];
                if (!st.inPlay && st.x == 0.0f && st.y == 0.0f) continue;
                std::printf("%s{%d, %d, %a, %a}", count ? ", " : "", s, st.inPlay, st.x, st.y);
                count++;
            }
            std::printf("}, %d},\n", count);
        }
        const Golden& g = kGolden[n];
        EXPECT_EQ(result.runningTicks, g.runningTicks) << kShots[n].name;
        EXPECT_EQ(result.guardCount, g.guardCount) << kShots[n].name;
        for (int i = 0; i < g.stoneCount; i++) {
            const RestingStone& want = g.stones[i];
            const Stone& got = MatchState.Stones[want.slot];
            EXPECT_EQ(got.inPlay, want.inPlay) << kShots[n].name << " slot " << want.slot;
            EXPECT_EQ(got.x, want.x) << kShots[n].name << " slot " << want.slot;
            EXPECT_EQ(got.y, want.y) << kShots[n].name << " slot " << want.slot;
        }
    }
}
