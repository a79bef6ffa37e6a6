// The running phase: view zones, the out-of-play rules and banner timers, the end test, and the
// view pan's step rule.
#include "match/delivery.h"
#include "match/headless_delivery.h"
#include "match/view.h"
#include "match_fixture.h"
#include "rules/contacts.h"
#include "rules/running_phase.h"
#include "rules/stone_motion.h"
#include "stage/match_state.h"

using namespace matchtest;

using MatchRunning = MatchTest;

TEST_F(MatchRunning, ViewZonesByViewRow) {
    struct Case {
        float viewY;
        ViewZone zone;
    } cases[] = {{0.0f, ZoneA},    {699.9f, ZoneA},  {700.0f, ZoneB},  {1143.0f, ZoneB},
                 {1144.0f, ZoneC}, {1287.9f, ZoneC}, {1288.0f, ZoneD}, {1655.0f, ZoneD}};
    for (const Case& c : cases) EXPECT_EQ(ViewZoneFor(c.viewY), c.zone) << c.viewY;
}

TEST_F(MatchRunning, RemovalTimersShowNineteenTicksThenTakeTheStoneOut) {
    for (uint16_t start : {kHogLineTimer, kSideLimitTimer, kBackLineTimer}) {
        ResetMatch();
        PlaceStone(3, 0, 100.0f, 1700.0f);
        MatchState.Stones[3].moving = 1;
        MatchState.Stones[3].removalTimer = start;
        int ticks = 0;
        while (MatchState.Stones[3].inPlay && ticks < 100) {
            CountDownRemovals(MatchState, nullptr);
            ticks++;
        }
        EXPECT_EQ(ticks, 19) << start;
        EXPECT_EQ(MatchState.Stones[3].moving, 0);
        EXPECT_EQ(MatchState.Stones[3].removalTimer, 0);
    }
}

// A delivered stone on its way in zone D, all alone, with the given velocity.
static void DeliveredInZoneD(float x, float y, float vx, float vy, int hit) {
    PrepareShot(5, 0, 9.0f, 14.0f, 119.0f, 1742.0f);
    PlaceStone(4, MatchState.TeamToDeliver, x, y);
    SetMoving(4, vx, vy);
    MatchState.Stones[4].glide = 0.99f;
    MatchState.HitOccurred = (uint8_t)hit;
    MatchState.ViewY = 1600.0f;
}

TEST_F(MatchRunning, StopShortOfTheHogLineWithoutContactIsRemoved) {
    struct Case {
        float y;
        int hit;
        int removed;
    } cases[] = {{1472.0f, 0, 1}, {1473.0f, 0, 0}, {1472.0f, 1, 0}, {1460.0f, 1, 0}};
    for (const Case& c : cases) {
        ResetMatch();
        DeliveredInZoneD(119.0f, c.y, 0.0f, 0.04f, c.hit);
        MatchState.HitOccurred = (uint8_t)c.hit;
        MatchState.ViewY = 1600.0f;
        // The stone rests in this tick's pass; the view holds while its banner runs.
        AdvanceRunningTick(&kNoSweepInput);
        EXPECT_EQ(MatchState.Stones[4].moving, 0);
        EXPECT_EQ(MatchState.Stones[4].removalTimer != 0, c.removed == 1) << c.y << " " << c.hit;
        int ticks = 1;
        while (!AdvanceRunningTick(&kNoSweepInput) && ticks < 100) ticks++;
        EXPECT_EQ(MatchState.Stones[4].inPlay, c.removed ? 0 : 1) << c.y;
    }
}

TEST_F(MatchRunning, SideAndBackLimitsGiveTheirBannersWhileMoving) {
    struct Case {
        float x, y;
        uint16_t timer;
    } cases[] = {{216.95f, 1700.0f, kSideLimitTimer}, {216.9f, 1700.0f, 0},
                 {23.9f, 1700.0f, kSideLimitTimer},   {24.0f, 1700.0f, 0},
                 {119.0f, 1833.0f, kBackLineTimer},   {119.0f, 1832.9f, 0},
                 {10.0f, 1840.0f, kSideLimitTimer}};
    for (const Case& c : cases) {
        ResetMatch();
        DeliveredInZoneD(c.x, c.y, 0.0f, 0.5f, 1);
        AdvanceRunningTick(&kNoSweepInput);
        // The banner's first tick already counted down once.
        uint16_t expected = c.timer ? (uint16_t)(c.timer - 1) : 0;
        EXPECT_EQ(MatchState.Stones[4].removalTimer, expected) << c.x << " " << c.y;
        EXPECT_EQ(MatchState.Stones[4].moving, 1);
    }
}

TEST_F(MatchRunning, StoneOverTheSideLimitKeepsMovingThenLeavesPlay) {
    DeliveredInZoneD(216.95f, 1700.0f, 0.1f, 0.5f, 1);
    float startY = MatchState.Stones[4].y;
    int ticks = 0;
    while (MatchState.Stones[4].inPlay && ticks < 100) {
        AdvanceRunningTick(&kNoSweepInput);
        ticks++;
    }
    EXPECT_EQ(ticks, 19);
    EXPECT_GT(MatchState.Stones[4].y, startY);
}

TEST_F(MatchRunning, StoneStoppingOnALimitIsNeverTested) {
    DeliveredInZoneD(220.0f, 1700.0f, 0.0f, 0.01f, 1);
    for (int tick = 0; tick < 5; tick++) AdvanceRunningTick(&kNoSweepInput);
    EXPECT_EQ(MatchState.Stones[4].inPlay, 1);
    EXPECT_EQ(MatchState.Stones[4].removalTimer, 0);
}

TEST_F(MatchRunning, ViewRisesByThreeWhileStruckStonesMove) {
    DeliveredInZoneD(119.0f, 1700.0f, 0.0f, 0.0f, 1);
    MatchState.Stones[4].moving = 0;
    PlaceStone(0, 1, 119.0f, 1750.0f);
    SetMoving(0, 0.0f, 0.5f);
    MatchState.ViewY = 1640.0f;
    AdvanceRunningTick(&kNoSweepInput);
    EXPECT_EQ(MatchState.ViewY, 1643.0f);
    for (int tick = 0; tick < 10; tick++) AdvanceRunningTick(&kNoSweepInput);
    EXPECT_EQ(MatchState.ViewY, 1655.0f);
}

TEST_F(MatchRunning, StoneStruckExactlySidewaysRestsFromTheNextTick) {
    DeliveredInZoneD(119.0f, 1700.0f, 0.0f, 0.0f, 1);
    MatchState.Stones[4].moving = 0;
    PlaceStone(0, 1, 100.0f, 1745.0f);
    PlaceStone(1, 0, 112.0f, 1745.0f);
    SetMoving(0, 1.0f, 0.0f);  // struck sideways in a contact of the previous sub-step
    AdvanceRunningTick(&kNoSweepInput);
    // vy 0 stops it in the drawing pass of the first tick: it never moves.
    EXPECT_EQ(MatchState.Stones[0].moving, 0);
    EXPECT_EQ(MatchState.Stones[0].x, 100.0f);
}

TEST_F(MatchRunning, DeliveryEndsWhenNothingMovesAndNoBannerRuns) {
    PlaceStone(0, 0, 100.0f, 1700.0f);
    EXPECT_EQ(DeliveryIsStill(MatchState), 1);
    MatchState.Stones[0].removalTimer = 370;
    EXPECT_EQ(DeliveryIsStill(MatchState), 0);
    MatchState.Stones[0].removalTimer = 0;
    MatchState.Stones[0].moving = 1;
    EXPECT_EQ(DeliveryIsStill(MatchState), 0);
}

TEST_F(MatchRunning, WeakDeliveryHoldsTheViewWhileItsBannerRuns) {
    PrepareShot(1, 0, 2.0f, 14.0f, 119.0f, 1742.0f);
    ReleaseLoopState state;
    BeginRelease(MatchState, 0, &state);
    while (!AdvanceReleaseTick(&state, &kNoSweepInput)) {
    }
    while (MatchState.Stones[0].moving) AdvanceRunningTick(&kNoSweepInput);
    float held = MatchState.ViewY;
    EXPECT_LT(held, 1288.0f);
    int ticks = 0;
    while (!AdvanceRunningTick(&kNoSweepInput)) {
        EXPECT_EQ(MatchState.ViewY, held);
        ticks++;
    }
    EXPECT_EQ(ticks + 1, 19);
    EXPECT_EQ(MatchState.Stones[0].inPlay, 0);
}

TEST_F(MatchRunning, PanStepsTowardTheHouseAndTheThrower) {
    MatchState.ViewY = 1500.0f;
    float seen[16];
    int steps = 0;
    int done = 0;
    while (!done && steps < 16) {
        done = PanViewStep(70, 15);
        seen[steps++] = MatchState.ViewY;
    }
    const float expected[] = {1570.0f, 1585.0f, 1600.0f, 1615.0f, 1630.0f, 1645.0f, 1655.0f};
    ASSERT_EQ(steps, 7);
    for (int i = 0; i < 7; i++) EXPECT_EQ(seen[i], expected[i]) << i;

    MatchState.ViewY = 1655.0f;
    steps = 0;
    while (!PanViewStep(-70, -15) && steps < 100) steps++;
    EXPECT_EQ(MatchState.ViewY, 0.0f);
    // 1655 -> 95 in 70s (23 steps, to 45), then -15 steps to 0, clamped from -15 on the fourth.
    EXPECT_EQ(steps + 1, 23 + 4);
}

// A stone comes to rest in the drawing pass when its vy is below 0.05; at 0.05 it runs on.
TEST_F(MatchRunning, StonesRestBelowAVyOfFiveHundredths) {
    for (float vy : {0.05f, 0.0499f}) {
        ResetMatch();
        DeliveredInZoneD(119.0f, 1700.0f, 0.0f, 0.0f, 1);
        MatchState.Stones[4].moving = 0;
        PlaceStone(0, 1, 60.0f, 1600.0f);
        SetMoving(0, 0.0f, vy);
        AdvanceRunningTick(&kNoSweepInput);
        const bool rests = vy < 0.05f;
        EXPECT_EQ(MatchState.Stones[0].moving, rests ? 0 : 1) << vy;
        EXPECT_EQ(MatchState.Stones[0].y == 1600.0f, rests) << vy;
    }
}

// The sweeping panel takes the stylus while the delivered stone is short of row 1702, not on it.
TEST_F(MatchRunning, SweepingRunsWhileTheDeliveredStoneIsShortOfItsLimit) {
    for (float y : {1701.9f, 1702.0f}) {
        ResetMatch();
        DeliveredInZoneD(119.0f, y, 0.0f, 0.5f, 1);
        MatchState.Stones[4].speed = 99.0f;
        const SweepInput press = {1, 0, 60, 100};  // on the pad's straight button
        AdvanceRunningTick(&press);
        const bool swept = y < kSweepLimitY;
        EXPECT_EQ(LiveMatch.SweepScene.latchAction, swept ? LatchSet : LatchUntouched) << y;
        EXPECT_EQ(MatchState.Stones[4].speed == 99.0f, !swept) << y;
    }
}

// One step of the pan on either side of each edge of its rule: the near step beyond row 1555
// going up and below row 100 going down; the pan ends only past 1655 or 0, not on them; a far
// step of 0 pans toward 0.
TEST_F(MatchRunning, PanStepRuleAtItsEdges) {
    const struct {
        float start;
        int16_t farStep, nearStep;
        float after;
        int done;
    } cases[] = {
        {1555.0f, 70, 15, 1625.0f, 0}, {1555.5f, 70, 15, 1570.5f, 0}, {1640.0f, 70, 15, 1655.0f, 0},
        {1641.0f, 70, 15, 1655.0f, 1}, {100.0f, -70, -15, 30.0f, 0},  {99.0f, -70, -15, 84.0f, 0},
        {15.0f, -70, -15, 0.0f, 0},    {14.0f, -70, -15, 0.0f, 1},    {50.0f, 0, -15, 35.0f, 0},
    };
    for (const auto& c : cases) {
        ResetMatch();
        MatchState.ViewY = c.start;
        EXPECT_EQ(PanViewStep(c.farStep, c.nearStep), c.done) << c.start << " " << c.farStep;
        EXPECT_EQ(MatchState.ViewY, c.after) << c.start << " " << c.farStep;
    }
}
