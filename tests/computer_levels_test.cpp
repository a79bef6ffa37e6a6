// The computer's levels: NORMAL is the original selection unchanged, EASY's errors keep to their
// bounds, HARD finds the winning shot in set positions and leaves the match as it found it.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "computer/computer_level.h"
#include "computer/computer_record.h"
#include "computer/easy_shot.h"
#include "computer/hard_search.h"
#include "computer/position_value.h"
#include "computer/shot_selection.h"
#include "match/headless_delivery.h"
#include "match/match_progress.h"
#include "match_fixture.h"
#include "stage/match_clock.h"
#include "stage/match_state.h"
#include "stage/sound_switches.h"

using namespace matchtest;

namespace {

int64_t LevelClock;
int64_t LevelClockValue() { return LevelClock; }

// What a selection leaves: the shot and the six sweeping fields.
struct Choice {
    ComputerShotRecord shot;
    uint8_t mode, one, two;
    int32_t strength;
    float boost, drift;
};

Choice Chosen() {
    const MatchStateRecord& m = MatchState;
    return Choice{Computer.shot,   m.SweepMode,  m.SweeperOneOn, m.SweeperTwoOn,
                  m.SweepStrength, m.SweepBoost, m.SweepDrift};
}

bool Same(const Choice& a, const Choice& b) {
    return a.shot.aimX == b.shot.aimX && a.shot.aimY == b.shot.aimY && a.shot.spin == b.shot.spin &&
           a.shot.power == b.shot.power && a.mode == b.mode && a.one == b.one && a.two == b.two &&
           a.strength == b.strength && a.boost == b.boost && a.drift == b.drift;
}

// A delivery about to be chosen: the stones laid, the delivery's resets done, the computer on
// the team that is not humanTeam.
struct Layout {
    int deliveryIndex;
    uint8_t humanTeam;
    int stoneCount;
    struct {
        int slot;
        uint8_t team;
        float x, y;
    } stones[6];
};

void Lay(const Layout& layout, int64_t clock) {
    ResetMatch();
    LiveMatch.Clock = LevelClockValue;
    LevelClock = clock;
    MatchStateRecord& m = MatchState;
    m.GameMode = VersusComputer;
    m.EndCount = 10;
    m.FirstTeam = 0;
    m.HumanTeam = layout.humanTeam;
    m.DeliveryIndex = (uint8_t)layout.deliveryIndex;
    m.DeliveryNumber = (uint8_t)(layout.deliveryIndex + 1);
    m.SweepStrength = 36;
    PrepareDelivery(MatchState);
    for (int i = 0; i < layout.stoneCount; i++)
        PlaceStone(layout.stones[i].slot, layout.stones[i].team, layout.stones[i].x, layout.stones[i].y);
}

const Layout kLayouts[] = {
    {0, 0, 0, {}},
    {2, 0, 1, {{0, 0, 119, 1692}}},  // a take-out at index 2
    {5, 1, 3, {{0, 0, 119, 1742}, {1, 1, 100, 1700}, {2, 0, 140, 1600}}},
    {9, 0, 2, {{0, 0, 119, 1730}, {3, 1, 125, 1745}}},  // take-out window 8 to 11
    {14, 1, 4, {{0, 0, 119, 1465}, {1, 1, 90, 1470}, {2, 0, 150, 1460}, {3, 1, 60, 1750}}},
};

// Throws Computer.shot from the laid position as the computer's turn would.
void ThrowChosen() {
    MatchStateRecord& m = MatchState;
    m.SpinSetting = Computer.shot.spin;
    m.LineEndY = kTargetLineY;
    m.LineEndX = LineEndXForAim(Computer.shot.aimX, Computer.shot.aimY);
    m.ShotPower = Computer.shot.power;
    HeadlessDeliveryResult result;
    RunDeliveryHeadless(1, 100000, &result);
    ASSERT_EQ(result.completed, 1);
}

}  // namespace

TEST(ComputerLevel, NormalIsTheDefaultAndTheOriginalSelection) {
    EXPECT_EQ(Computer.level, LevelNormal);
    for (const Layout& layout : kLayouts) {
        for (int64_t clock : {0, 777, 50000, 123456789}) {
            SCOPED_TRACE(testing::Message() << "index " << layout.deliveryIndex << " clock " << clock);
            Lay(layout, clock);
            ChooseComputerShot();
            Choice original = Chosen();
            for (uint8_t level : {(uint8_t)LevelNormal, (uint8_t)7}) {
                Lay(layout, clock);
                ChooseLevelShot(level);
                EXPECT_TRUE(Same(Chosen(), original)) << "level " << (int)level;
            }
        }
    }
}

TEST(ComputerLevel, Names) {
    EXPECT_STREQ(LevelName(LevelEasy), "EASY");
    EXPECT_STREQ(LevelName(LevelNormal), "NORMAL");
    EXPECT_STREQ(LevelName(LevelHard), "HARD");
    EXPECT_EQ(LevelName(3), nullptr);
}

TEST(EasyLevel, ErrorsStayInsideTheirBoundsAndUseThem) {
    float widestPower = 0.0f, widestAim = 0.0f;
    double sumPower = 0.0, sumAim = 0.0;
    const int n = 4000;
    for (int64_t clock = 0; clock < n; clock++) {
        EasyError e = EasyErrorFor(clock * 9973);
        ASSERT_LE(std::fabs(e.power), kEasyPowerSpread) << clock;
        ASSERT_LE(std::fabs(e.aimX), kEasyAimSpread) << clock;
        widestPower = std::fmax(widestPower, std::fabs(e.power));
        widestAim = std::fmax(widestAim, std::fabs(e.aimX));
        sumPower += e.power;
        sumAim += e.aimX;
        EasyError again = EasyErrorFor(clock * 9973);
        ASSERT_EQ(again.power, e.power);
        ASSERT_EQ(again.aimX, e.aimX);
    }
    // A spread that is really drawn, centred on the intended shot.
    EXPECT_GT(widestPower, 0.8f * kEasyPowerSpread);
    EXPECT_GT(widestAim, 0.8f * kEasyAimSpread);
    EXPECT_LT(std::fabs(sumPower / n), 0.05 * kEasyPowerSpread);
    EXPECT_LT(std::fabs(sumAim / n), 0.05 * kEasyAimSpread);
}

TEST(EasyLevel, TheNormalShotWithItsErrorsAndWeakerSweeping) {
    int swept = 0, clamped = 0;
    for (const Layout& layout : kLayouts) {
        for (int64_t clock = 0; clock < 3000; clock += 37) {
            SCOPED_TRACE(testing::Message() << "index " << layout.deliveryIndex << " clock " << clock);
            Lay(layout, clock);
            ChooseComputerShot();
            Choice normal = Chosen();
            Lay(layout, clock);
            ChooseEasyShot();
            Choice easy = Chosen();
            EasyError e = EasyErrorFor(clock);
            float power = normal.shot.power + e.power;
            if (power < kEasyLowestPower) {
                power = kEasyLowestPower;
                clamped++;
            }
            if (power > kEasyHighestPower) power = kEasyHighestPower;
            EXPECT_EQ(easy.shot.power, power);
            EXPECT_GE(easy.shot.power, kEasyLowestPower);
            EXPECT_EQ(easy.shot.aimX, normal.shot.aimX + e.aimX);
            EXPECT_EQ(easy.shot.aimY, normal.shot.aimY);
            EXPECT_EQ(easy.shot.spin, normal.shot.spin);
            EXPECT_EQ(easy.mode, normal.mode);
            if (normal.mode != SweepNone) {
                swept++;
                EXPECT_EQ(easy.strength, (int32_t)((float)normal.strength * kEasySweepScale));
                EXPECT_LE(easy.boost, normal.boost);
            }
        }
    }
    EXPECT_GT(swept, 0);
    EXPECT_GT(clamped, 0);  // the opening draws' lightest weights would stop short of the hog line
}

// Near a side line the aim's error must not carry the throw off the sheet, nor the power's the
// stone short of the hog line or past the back of the house: each is kept within its limits.
TEST(EasyLevel, TheErrorsKeepTheShotWithinItsLimits) {
    struct Case {
        float aimX, power;  // NORMAL's
        EasyError e;
        float aimXThrown, powerThrown;
    } cases[] = {
        {30.0f, 12.0f, {0.5f, -15.0f}, kSideLeft, 12.5f},
        {kSideLeft, 12.0f, {0.0f, -0.01f}, kSideLeft, 12.0f},
        {205.0f, 12.0f, {-0.5f, 14.0f}, kSideRight, 11.5f},
        {kSideRight, 12.0f, {0.0f, 0.5f}, kSideRight, 12.0f},
        {119.0f, 7.2f, {-0.8f, 16.0f}, 135.0f, kEasyLowestPower},
        {119.0f, 18.5f, {0.8f, -16.0f}, 103.0f, kEasyHighestPower},
        {40.0f, 12.0f, {0.25f, -16.0f}, 24.0f, 12.25f},
    };
    for (const Case& c : cases) {
        ComputerChoice choice{};
        choice.shot.aimX = c.aimX;
        choice.shot.aimY = 1742.0f;
        choice.shot.power = c.power;
        choice.sweep.mode = SweepNone;
        AddEasyErrors(c.e, &choice);
        EXPECT_EQ(choice.shot.aimX, c.aimXThrown) << c.aimX << " + " << c.e.aimX;
        EXPECT_EQ(choice.shot.power, c.powerThrown) << c.power << " + " << c.e.power;
        EXPECT_EQ(choice.shot.aimY, 1742.0f);
    }
}

// Few positions: every HARD choice simulates a few hundred deliveries.
struct HardLevel : MatchTest {};

TEST_F(HardLevel, TakesOutTheShotStoneToScoreTwo) {
    // The last stone of an end: Blue lies one on the button, Red (to throw) has two behind it.
    Layout layout{15, 0, 3, {{0, 0, 119, 1742}, {1, 1, 98, 1768}, {3, 1, 142, 1770}}};
    Lay(layout, 4321);
    MatchState.CurrentEnd = 3;
    EXPECT_EQ(StandingPoints(MatchState, 1), -1);
    ChooseHardShot();
    ThrowChosen();
    EXPECT_GE(StandingPoints(MatchState, 1), 2) << "aim " << Computer.shot.aimX << ", " << Computer.shot.aimY << " power "
                                    << Computer.shot.power;
}

TEST_F(HardLevel, DrawsTheLastStoneThatWinsTheMatch) {
    // The last end, level score, Blue lying one 25 pixels out behind a centre guard; Red has
    // the last stone, and only a stone of its own nearer the button wins.
    Layout layout{15, 0, 3, {{0, 0, 137, 1760}, {2, 0, 119, 1640}, {4, 0, 104, 1600}}};
    auto lay = [&](int64_t clock) {
        Lay(layout, clock);
        MatchState.CurrentEnd = 9;
        MatchState.EndScores[4][0] = 2;
        MatchState.EndScores[6][1] = 2;
    };
    // Not a shot that any draw makes: NORMAL's own choices miss it for some clocks.
    int normalWins = 0;
    for (int64_t clock = 0; clock < 40; clock++) {
        lay(clock);
        ChooseComputerShot();
        ThrowChosen();
        normalWins += StandingPoints(MatchState, 1) >= 1;
    }
    EXPECT_LT(normalWins, 40);
    for (int64_t clock : {3, 99}) {
        SCOPED_TRACE(clock);
        lay(clock);
        ChooseHardShot();
        ThrowChosen();
        EXPECT_GE(StandingPoints(MatchState, 1), 1);
        EXPECT_GE(PositionValue(MatchState, 1, 15), 1.0f);
    }
}

TEST_F(HardLevel, DeterministicSilentAndLeavesTheMatchAsItWas) {
    Layout layout{6, 1, 4, {{0, 0, 119, 1742}, {1, 1, 100, 1700}, {2, 0, 140, 1600}, {3, 1, 119, 1560}}};
    SetEffectsOn(1);
    Lay(layout, 2024);
    MatchStateRecord before = MatchState;
    ChooseHardShot();
    Choice first = Chosen();
    const MatchStateRecord& m = MatchState;
    EXPECT_EQ(GetEffectsOn(), 1);
    EXPECT_EQ(std::memcmp(m.Stones, before.Stones, sizeof m.Stones), 0);
    EXPECT_EQ(m.DeliveryIndex, before.DeliveryIndex);
    EXPECT_EQ(m.ShotPhase, before.ShotPhase);
    EXPECT_EQ(m.ThrowerY, before.ThrowerY);
    EXPECT_EQ(m.ViewY, before.ViewY);
    EXPECT_EQ(std::memcmp(m.EndScores, before.EndScores, sizeof m.EndScores), 0);
    Lay(layout, 2024);
    ChooseHardShot();
    EXPECT_TRUE(Same(Chosen(), first));
    // The choice is the first of the candidates worth most.
    Lay(layout, 2024);
    static HardCandidate candidates[kMaxHardCandidates];
    int count = HardCandidates(MatchState, MatchClock(), ComputerDrawTable(&Computer, LiveMatch.MatchRulesData), candidates);
    ASSERT_GT(count, 50);
    int best = 0;
    float bestValue = -1.0f;
    for (int i = 0; i < count; i++) {
        float value = TryHardCandidate(MatchState, LiveMatch.MatchRulesData, candidates[i]);
        if (value > bestValue) {
            bestValue = value;
            best = i;
        }
    }
    EXPECT_EQ(first.shot.aimX, candidates[best].aimX);
    EXPECT_EQ(first.shot.aimY, candidates[best].aimY);
    EXPECT_EQ(first.shot.spin, candidates[best].spin);
    EXPECT_EQ(first.shot.power, candidates[best].power);
    EXPECT_EQ(first.mode, candidates[best].sweepMode);
}
