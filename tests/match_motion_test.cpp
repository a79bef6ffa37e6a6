// Release loop, approach steps and the full-simulation motion rules.
#include "match/delivery.h"
#include "match/headless_delivery.h"
#include "match_fixture.h"
#include "rules/running_phase.h"
#include "rules/stone_motion.h"

using namespace matchtest;

using MatchMotion = MatchTest;

// Ticks count from 1, so 0 in the three tick variables means the event has not happened yet, and
// each `!` guard records only its first occurrence. BeginRelease must fill the loop state before
// the first AdvanceReleaseTick.
TEST_F(MatchMotion, ReleaseLoopPutsTheStoneInPlayFreesItAndEndsOnTheStatedTicks) {
    PrepareShot(1, 0, 9.0f, 14.0f, 119.0f, 1742.0f);
    ReleaseLoopState state;
    BeginRelease(MatchState, 0, &state);
    int inPlayTick = 0, freeTick = 0, lastTick = 0;
    float inPlayThrowerY = 0, freeThrowerY = 0, freeY = 0;
    // The cap of 1000 makes a release that never ends fail on lastTick being 0 instead of hanging
    // the test.
    for (int tick = 1; tick < 1000 && !lastTick; tick++) {
        // Sampled before the tick, so on the tick that frees the stone the difference below is
        // that single step, not the distance from the start.
        float heldY = MatchState.Stones[0].y;
        int last = AdvanceReleaseTick(&state, &kNoSweepInput);
        if (!inPlayTick && MatchState.Stones[0].inPlay) {
            inPlayTick = tick;
            inPlayThrowerY = MatchState.ThrowerY;
        }
        if (!freeTick && !state.followThrower) {
            freeTick = tick;
            freeThrowerY = MatchState.ThrowerY;
            freeY = MatchState.Stones[0].y - heldY;  // the first free step leaves the last held spot
        }
        if (last) lastTick = tick;
    }
    EXPECT_EQ(inPlayTick, 20);
    EXPECT_EQ(inPlayThrowerY, 80.0f);
    EXPECT_EQ(MatchState.Stones[0].x, 119.0f);  // 134 + release point -15
    EXPECT_EQ(freeTick, 48);
    EXPECT_EQ(freeThrowerY, 364.0f);
    EXPECT_EQ(freeY, 9.0f);  // one step at launch speed from 466, the last held row
    EXPECT_EQ(lastTick, 95);
    EXPECT_EQ(MatchState.ThrowerY, 544.0f);
}

TEST_F(MatchMotion, ZeroPowerStopsAfter221ApproachStepsAndIsRemovedShortOfTheHogLine) {
    PrepareShot(1, 0, 0.0f, 14.0f, 119.0f, 1742.0f);
    HeadlessDeliveryResult result;
    RunDeliveryHeadless(0, 0, &result);
    EXPECT_FLOAT_EQ(MatchState.Stones[0].glide, 0.987f);
    // 48 steps in the release loop, then the approach steps, then 19 banner ticks.
    EXPECT_EQ(result.releaseTicks, 95);
    // The release loop frees the stone on tick 48 and ends on tick 95, so it covers 95 - 48 + 1 =
    // 48 steps. The other 173 fall in the running phase, which with the 19 banner ticks makes
    // runningTicks 192.
    EXPECT_EQ(48 + (result.runningTicks - 19), 221);
    EXPECT_EQ(MatchState.Stones[0].inPlay, 0);
}

TEST_F(MatchMotion, SpinSettingBecomesRateAndCurlDrift) {
    struct Case {
        float setting, rate, drift;
    } cases[] = {{14.0f, 0.0f, 0.0f}, {23.0f, -0.9f, 0.45f}, {5.0f, 0.9f, -0.45f}};
    for (const Case& c : cases) {
        ResetMatch();
        PrepareShot(1, 0, 9.0f, c.setting, 119.0f, 1742.0f);
        ReleaseLoopState state;
        BeginRelease(MatchState, 0, &state);
        EXPECT_FLOAT_EQ(MatchState.SpinSetting, c.rate) << c.setting;
        EXPECT_FLOAT_EQ(MatchState.CurlDrift, c.drift) << c.setting;
    }
}

TEST_F(MatchMotion, NoSpinGoesStraightWithoutTurning) {
    PrepareShot(1, 0, 9.0f, 14.0f, 119.0f, 1742.0f);
    HeadlessDeliveryResult result;
    RunDeliveryHeadless(0, 0, &result);
    // Exact equality holds because the aim is on the release column and the drift is 0, so the
    // slope toward the line end, and with it vx, stays exactly 0.
    EXPECT_EQ(MatchState.Stones[0].x, 119.0f);
    EXPECT_EQ(MatchState.Stones[0].spinFrame, 0.0f);
}

TEST_F(MatchMotion, SpinFrameWrapsInDoublePrecision) {
    EXPECT_EQ(WrapSpinFrame(59.95f), 0.0f);
    // The result is not a fixed point: 59.9f passed in again wraps to 0, as the next check shows.
    EXPECT_EQ(WrapSpinFrame(-0.1f), 59.9f);
    EXPECT_EQ(WrapSpinFrame(59.9f), 0.0f);  // 59.9f lies just above 59.9
    EXPECT_EQ(WrapSpinFrame(59.89f), 59.89f);
    EXPECT_EQ(WrapSpinFrame(0.0f), 0.0f);
}

TEST_F(MatchMotion, ComputerReleaseKeepsSweepingAndHumanReleaseResetsIt) {
    for (uint8_t byComputer : {0, 1}) {
        ResetMatch();
        PrepareShot(1, 0, 9.0f, 14.0f, 119.0f, 1742.0f);
        // Set after PrepareShot, so BeginRelease is the only call between these values and the
        // checks.
        MatchState.SweepMode = SweepStraight;
        MatchState.SweeperOneOn = MatchState.SweeperTwoOn = 1;
        MatchState.SweepStrength = 50;
        MatchState.SweepBoost = 0.0004f;
        MatchState.SweepDrift = 0.01f;
        ReleaseLoopState state;
        BeginRelease(MatchState, byComputer, &state);
        EXPECT_EQ(MatchState.SweepMode, byComputer ? SweepStraight : SweepNone);
        EXPECT_EQ(MatchState.SweeperOneOn, byComputer);
        EXPECT_EQ(MatchState.SweepStrength, byComputer ? 50 : 36);
        EXPECT_EQ(MatchState.SweepBoost, byComputer ? 0.0004f : 0.0f);
        EXPECT_EQ(MatchState.SweepDrift, byComputer ? 0.01f : 0.0f);
        // Phase and pending launch are set for both kinds of release; only the sweeping fields
        // depend on byComputer.
        EXPECT_EQ(MatchState.ShotPhase, RunningPhase);
        EXPECT_EQ(MatchState.LaunchPending, 1);
    }
}

TEST_F(MatchMotion, LaunchTurnsSpeedIntoSubStepVelocityOnce) {
    PlaceStone(0, 0, 119.0f, 1450.0f);
    Stone& d = MatchState.Stones[0];
    d.moving = 1;
    d.speed = 2.0f;
    MatchState.LaunchPending = 1;
    MatchState.LineEndX = 129.0f;
    MatchState.LineEndY = 1976.0f;
    MatchState.CurlDrift = 0.45f;
    LaunchOrSteerDeliveredStone(MatchState);
    // The slope is (129 - 119) / (1976 - 1450) = 10 / 526. Speed is per tick and velocity a tenth
    // of it, so vy is 0.2 and vx about 0.0038.
    EXPECT_EQ(d.vx, 10.0f / 526.0f * 2.0f * 0.1f);
    EXPECT_EQ(d.vy, 2.0f * 0.1f);
    EXPECT_EQ(MatchState.LaunchPending, 0);
    EXPECT_EQ(MatchState.LineEndX, 129.0f);  // no drift in the launch tick
    // With LaunchPending now 0, the same function steers instead, moving the line end by CurlDrift
    // once per call.
    LaunchOrSteerDeliveredStone(MatchState);
    EXPECT_EQ(MatchState.LineEndX, 129.45f);
    MatchState.HitOccurred = 1;
    d.vx = 0.3f;
    LaunchOrSteerDeliveredStone(MatchState);
    EXPECT_EQ(d.vx, 0.3f);  // after a contact the stone is no longer steered
    EXPECT_EQ(MatchState.LineEndX, 129.45f);
}

// An unhit stone on the target row (here beyond the back line, its banner running) has no
// slope toward the line end: it keeps its vx and nothing turns into NaN or infinity.
TEST_F(MatchMotion, SteeringOnTheTargetRowKeepsVxAndStaysFinite) {
    PrepareShot(3, 0, 18.9f, 14.0f, 119.0f, 1742.0f);
    PlaceStone(2, MatchState.TeamToDeliver, 120.0f, 1976.0f);
    SetMoving(2, 0.25f, 0.8f);
    MatchState.Stones[2].glide = 0.999f;
    MatchState.Stones[2].removalTimer = 410;
    // The line end is 5 to the side and 1976 - 1976 = 0 rows ahead, so an unguarded slope would
    // divide 5 by 0.
    MatchState.LineEndX = 125.0f;
    MatchState.ViewY = 1655.0f;
    LaunchOrSteerDeliveredStone(MatchState);
    EXPECT_EQ(MatchState.Stones[2].vx, 0.25f);
    // Forty ticks outlast the banner, so the stone must also have left play by the end.
    for (int tick = 0; tick < 40; tick++) AdvanceRunningTick(&kNoSweepInput);
    EXPECT_TRUE(AllFinite());
    EXPECT_EQ(MatchState.Stones[2].inPlay, 0);
}

TEST_F(MatchMotion, FrictionDampsOtherStonesAndTheDeliveredStoneByGlide) {
    PrepareShot(2, 0, 9.0f, 14.0f, 119.0f, 1742.0f);
    PlaceStone(0, 1, 100.0f, 1700.0f);
    MatchState.Stones[0].vx = 1.0f;
    MatchState.Stones[0].vy = 2.0f;  // at rest: damped all the same
    PlaceStone(1, 0, 119.0f, 1600.0f);
    Stone& d = MatchState.Stones[1];
    d.glide = 0.99f;
    d.vx = 0.5f;
    d.vy = 1.0f;
    MatchState.SweepBoost = 0.0003f;
    ApplyFriction(MatchState);
    EXPECT_EQ(MatchState.Stones[0].vx, 0.98f);
    EXPECT_EQ(MatchState.Stones[0].vy, 2.0f * 0.98f);
    // Friction leaves the delivered stone's vx alone and damps only vy, by glide plus SweepBoost
    // (0.9903 here); steering derives vx from the slope. Other stones lose 2 percent on both axes.
    EXPECT_EQ(d.vx, 0.5f);
    EXPECT_EQ(d.vy, (0.99f + 0.0003f) * 1.0f);
}

TEST_F(MatchMotion, LineEndFollowsTheAimLine) {
    EXPECT_EQ(LineEndXForAim(119.0f, 1700.0f), 119.0f);
    // The value fits a line from column 119 on row 466 through the aim point, extended to row
    // 1976: 119 + 97 * 1510 / 1006 is about 264.6.
    EXPECT_NEAR(LineEndXForAim(216.0f, 1472.0f), 264.6f, 0.05f);
}
