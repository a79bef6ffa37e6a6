// The sweeping controls: pad taps, the slider, sweeper clearance, the brush phase and the
// readout values.
#include "edge_probes.h"
#include "match/delivery.h"
#include "match/sweeping.h"
#include "match_fixture.h"
#include "rules/stone_motion.h"
#include "stage/match_state.h"

using namespace matchtest;

// Each test starts with delivery 5 under way: its stone, slot 4, is moving at (119, 1000), and the
// strength is 36. Many expected values below are worked out from that 36, so changing it here
// breaks them.
struct MatchSweeping : MatchTest {
    void SetUp() override {
        MatchTest::SetUp();
        PrepareShot(5, 0, 9.0f, 14.0f, 119.0f, 1742.0f);
        PlaceStone(4, 0, 119.0f, 1000.0f);
        MatchState.Stones[4].moving = 1;
        MatchState.SweepStrength = 36;
    }
    // A press on (x, y) in one tick and its release in the next.
    void Tap(int x, int y) {
        // A pad button acts on the release, after a press has set the latch, so a tap takes two
        // calls at the same point.
        SweepInput down = {1, 0, x, y};
        SweepControls(&down);
        SweepInput up = {0, 1, x, y};
        SweepControls(&up);
    }
};

TEST_F(MatchSweeping, PadButtonsSetPatternBoostAndDrift) {
    struct Case {
        int x, y;
        uint8_t mode;
        float boost, drift;
        uint8_t on;
    } cases[] = {
        {45, 100, SweepLeft, 36.0f * 0.0000055556f, 36.0f * 0.001f, 1},
        {70, 110, SweepStraight, 36.0f * 0.0000083333f, 0.0f, 1},
        {90, 100, SweepRight, 36.0f * 0.0000055556f, -36.0f * 0.001f, 1},
        {70, 80, SweepNone, 0.0f, 0.0f, 0},
    };
    for (const Case& c : cases) {
        // Set up again for each case because a tap leaves values behind: the drift of a left tap
        // stays through a later straight tap, which would then not read 0.
        SetUp();
        Tap(c.x, c.y);
        EXPECT_EQ(MatchState.SweepMode, c.mode) << c.x << "," << c.y;
        EXPECT_EQ(MatchState.SweeperOneOn, c.on);
        EXPECT_EQ(MatchState.SweeperTwoOn, c.on);
        if (c.on) {
            EXPECT_EQ(MatchState.SweepBoost, c.boost);
            EXPECT_EQ(MatchState.SweepDrift, c.drift);
        }
    }
}

// The pad's four buttons and the slider, probed at their corners and one pixel beyond each edge,
// from a straight pattern with both sweepers on and a boost no tap would give.
TEST_F(MatchSweeping, EveryControlIncludesItsCornersAndEndsAtItsEdges) {
    enum Act { Nothing, Off, Left, Straight, Right, Slider };
    static const char* const kActNames[] = {"nothing", "off", "left", "straight", "right", "slider"};
    // Each area is given as left, top, right and bottom, with the edges belonging to it, and then
    // the act expected inside.
    const std::vector<test::ButtonArea> areas = {
        {"button 0", 56, 67, 82, 93, Off},       {"button 1", 38, 80, 52, 118, Left},
        {"button 2", 57, 96, 81, 121, Straight}, {"button 3", 87, 80, 97, 116, Right},
        {"slider", 182, 55, 202, 140, Slider},
    };
    for (const test::EdgeProbe& p : test::EdgeProbes(areas)) {
        SetUp();
        MatchStateRecord& m = MatchState;
        m.SweepMode = SweepStraight;
        m.SweeperOneOn = m.SweeperTwoOn = 1;
        m.SweepBoost = 0.5f;
        Tap(p.x, p.y);
        int got = Nothing;
        // The order matters. Of these controls only the slider changes the strength, and its
        // corner rows give 0 or 69, not 36. A straight tap leaves the mode as it was, so the boost
        // alone tells it from no action: 36 * 0.0000083333 is about 0.0003, far from 0.5.
        if (m.SweepStrength != 36)
            got = Slider;
        else if (m.SweepMode == SweepNone && m.SweeperOneOn == 0 && m.SweeperTwoOn == 0)
            got = Off;
        else if (m.SweepMode == SweepLeft)
            got = Left;
        else if (m.SweepMode == SweepRight)
            got = Right;
        else if (m.SweepMode == SweepStraight && m.SweepBoost != 0.5f)
            got = Straight;
        EXPECT_EQ(got, p.act) << p.what << " (" << p.x << ", " << p.y << "): " << kActNames[got];
    }
}

TEST_F(MatchSweeping, PressDrawsThePressedFrameAndSetsTheLatch) {
    SweepInput down = {1, 0, 60, 100};
    SweepControls(&down);
    EXPECT_EQ(LiveMatch.SweepScene.pressedFrame, 6);
    EXPECT_EQ(LiveMatch.SweepScene.latchAction, LatchSet);
    // The pen slides off the button while still down: the pressed frame goes, but the latch stays
    // set until the release, and a release away from the button clears it without choosing a
    // pattern.
    SweepInput elsewhere = {1, 0, 5, 5};
    SweepControls(&elsewhere);
    EXPECT_EQ(LiveMatch.SweepScene.pressedFrame, -1);
    EXPECT_EQ(LiveMatch.SweepScene.latchAction, LatchSet);
    SweepInput releasedElsewhere = {0, 1, 5, 5};
    SweepControls(&releasedElsewhere);
    EXPECT_EQ(LiveMatch.SweepScene.latchAction, LatchCleared);
    EXPECT_EQ(MatchState.SweepMode, SweepNone);
}

TEST_F(MatchSweeping, SliderSetsStrengthFromThePenRow) {
    struct Case {
        int y;
        int32_t strength;
    } cases[] = {{50, 36}, {55, 0}, {100, 37}, {140, 69}};
    // The strengths fit the pen's row less 63, kept within 0 and 69: row 100 gives 37, row 55
    // would be -8 and gives 0, row 140 would be 77 and gives 69. Row 50 is above the slider and
    // leaves 36.
    for (const Case& c : cases) {
        SetUp();
        SweepInput held = {1, 0, 190, c.y};
        SweepControls(&held);
        EXPECT_EQ(MatchState.SweepStrength, c.strength) << c.y;
        EXPECT_EQ(LiveMatch.SweepScene.knobStrength, 36);  // the knob was drawn before the pen moved it
    }
}

TEST_F(MatchSweeping, TapValuesStayWhenTheSliderMovesAndModeTwoKeepsDrift) {
    Tap(45, 100);
    // Boost and drift are worked out at the tap, from the strength of that moment. Moving the
    // slider to row 120 makes the strength 57 but changes neither; the next tap takes its boost
    // from 57. A straight pattern writes no drift, so the left tap's drift remains.
    float boost = MatchState.SweepBoost, drift = MatchState.SweepDrift;
    SweepInput held = {1, 0, 190, 120};
    SweepControls(&held);
    EXPECT_EQ(MatchState.SweepStrength, 57);
    EXPECT_EQ(MatchState.SweepBoost, boost);
    EXPECT_EQ(MatchState.SweepDrift, drift);
    SweepInput up = {0, 1, 190, 120};
    SweepControls(&up);
    Tap(70, 110);
    EXPECT_EQ(MatchState.SweepMode, SweepStraight);
    EXPECT_EQ(MatchState.SweepDrift, drift);
    EXPECT_EQ(MatchState.SweepBoost, 57.0f * 0.0000083333f);
}

TEST_F(MatchSweeping, SweeperClearAt20ButNotAt19) {
    PlaceStone(0, 1, 100.0f, 1200.0f);
    // Blocking goes by each axis apart and not by the distance: (119, 1219) is about 27 away from
    // the stone but 19 on both axes, so it is blocked, while 20 on one axis is enough to be clear.
    EXPECT_EQ(SweeperClear(119, 1219), 0);
    EXPECT_EQ(SweeperClear(120, 1200), 1);
    EXPECT_EQ(SweeperClear(100, 1220), 1);
    EXPECT_EQ(SweeperClear(81, 1181), 0);
    EXPECT_EQ(SweeperClear(119, 1000), 1);  // the delivered stone itself never blocks
}

TEST_F(MatchSweeping, BlockedSweeperOneStopsAndTheEffectEndsNextCall) {
    Tap(45, 100);
    ASSERT_EQ(MatchState.SweeperOneOn, 1);
    // Sweeper one stands about (104, 1015) in mode 1; a stone there blocks it.
    PlaceStone(0, 1, 104.0f, 1016.0f);
    SweepControls(&kNoSweepInput);
    EXPECT_EQ(MatchState.SweeperOneOn, 0);
    EXPECT_EQ(LiveMatch.SweepScene.sweeperDrawn[0], 0);
    EXPECT_NE(MatchState.SweepBoost, 0.0f);
    SweepControls(&kNoSweepInput);
    EXPECT_EQ(MatchState.SweepBoost, 0.0f);
    EXPECT_EQ(MatchState.SweepDrift, 0.0f);
}

TEST_F(MatchSweeping, PatternsTurnTheSpinAndFarSweeperStopsBeyond1687) {
    Tap(45, 100);
    // Read after the tap, so that one call's turn alone is compared: 36 * 0.0000333333, about
    // 0.0012, downwards.
    float spin = MatchState.SpinSetting;
    SweepControls(&kNoSweepInput);
    EXPECT_EQ(MatchState.SpinSetting, spin - 36.0f * 0.0000333333f);
    MatchState.Stones[4].y = 1688.0f;
    SweepControls(&kNoSweepInput);
    EXPECT_EQ(LiveMatch.SweepScene.sweeperDrawn[1], 1);  // drawn in this call, then off
    EXPECT_EQ(MatchState.SweeperTwoOn, 0);
    EXPECT_EQ(MatchState.SweeperOneOn, 1);
}

TEST_F(MatchSweeping, BrushPhaseAdvancesAndWraps) {
    Tap(70, 110);
    MatchState.BrushPhase = 0.0f;
    SweepControls(&kNoSweepInput);
    // One call adds a tenth of 79 less the strength, 4.3 here, so the phase moves more slowly the
    // higher the strength.
    EXPECT_EQ(MatchState.BrushPhase, 0.0f + (float)(79 - 36) * 0.1f);
    MatchState.BrushPhase = 27.0f;
    SweepControls(&kNoSweepInput);
    EXPECT_EQ(MatchState.BrushPhase, 0.0f);  // 31.3 is above 30.9
    MatchState.SweepMode = SweepNone;
    MatchState.BrushPhase = 5.0f;
    MatchState.SweepBoost = 0.1f;
    SweepControls(&kNoSweepInput);
    EXPECT_EQ(MatchState.BrushPhase, 5.0f);
    EXPECT_EQ(MatchState.SweepBoost, 0.0f);
}

TEST_F(MatchSweeping, ReadoutsShowTheRunningValues) {
    MatchState.ShotPower = 12.34f;
    MatchState.ViewY = 838.0f;
    MatchState.ReleaseTime = 48000;  // the fixed clock reads 50000
    MatchState.Stones[4].speed = 0.0f;
    SweepControls(&kNoSweepInput);
    EXPECT_EQ(LiveMatch.SweepScene.power, 12.34f);
    EXPECT_EQ(LiveMatch.SweepScene.distance, 1000.0f * 0.0219f);
    EXPECT_EQ(LiveMatch.SweepScene.velocity, -0.5f);
    EXPECT_EQ(LiveMatch.SweepScene.time, 2000.0f * 0.001f);
    // 50000 - 99000 is -49000, and adding 100000 gives 51000, which reads as 51 seconds.
    MatchState.ReleaseTime = 99000;  // wraps after 100 seconds
    SweepControls(&kNoSweepInput);
    EXPECT_EQ(LiveMatch.SweepScene.time, 51000.0f * 0.001f);
}
