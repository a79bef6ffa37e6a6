// The lesson lay-out and the scripted demonstration: spin steps, the dragged aim, the gauge.
#include <cmath>

#include "shot/demonstration.h"
#include "shot/set_up_phase.h"
#include "shot_fixture.h"
#include "training/lesson.h"

using namespace shottest;

// Drives the lesson set-up and the demonstration directly and checks what they leave in the
// globals MatchState and Lessons. A test puts a lesson in the table, has SetUpLesson lay it out,
// then sets DemoStep and ShotPhase by hand to enter the demonstration at the part it checks. The
// aim and spin parts advance by one call per tick, while the gauge runs to its release within a
// single call. The aim part ends at step 3 with the hand at 120, 227, which is the state the spin
// test starts from.
static Lesson MakeLesson(float aimX, float aimY, float spin, float power) {
    // Only aim, spin and power vary: the first stone is fixed at 150, 1790 and the second one's
    // position is left at zero, so no second stone is laid.
    return Lesson{1, 0, 0, 0, 150.0f, 1790.0f, 0.0f, 0.0f, aimX, aimY, spin, power};
}

struct TrainingDemo : ShotTest {
    // The lesson must be in slot 0 before SetUpLesson(0) reads it. Tests change DemoStep,
    // ShotPhase or the hand only after this call, since the set-up puts DemoStep back to 0.
    void Start(const Lesson& lesson) {
        Lessons.LessonTable[0] = lesson;
        FreshSetUpPhase();
        MatchState.GameMode = Training;
        SetUpLesson(0);
    }
};

TEST_F(TrainingDemo, LessonLayOutByTeamAndSecondStone) {
    struct Case {
        Lesson lesson;
        int firstSlot, secondSlot;  // -1: none
        uint8_t deliveryNumber, deliveryIndex, team;
    } cases[] = {
        {Lesson{1, 0, 0, 0, 150.0f, 1790.0f, 0.0f, 1700.0f, 119.0f, 1700.0f, 0.0f, 9.6f}, 1, -1, 5, 4, 0},
        {Lesson{0, 0, 1, 0, 80.0f, 1780.0f, 0.0f, 0.0f, 219.0f, 1650.0f, -0.95f, 9.6f}, 0, -1, 6, 5, 1},
        {Lesson{1, 1, 0, 0, 125.0f, 1700.0f, 105.0f, 1730.0f, 130.0f, 1640.0f, 0.0f, 17.5f}, 1, 3, 5, 4, 0},
        {Lesson{0, 0, 0, 0, 119.0f, 1640.0f, 100.0f, 1600.0f, 119.0f, 1600.0f, 0.0f, 11.3f}, 0, 2, 5, 4, 0},
    };
    for (const Case& c : cases) {
        FreshSetUpPhase();
        // Every stone starts in play and one score is non-zero, so the counts and the zero checked
        // below show that the set-up clears old state.
        for (Stone& s : MatchState.Stones) s.inPlay = 1;
        MatchState.EndScores[2][1] = 3;
        Lessons.LessonTable[5] = c.lesson;
        SetUpLesson(5);
        int inPlay = 0;
        for (const Stone& s : MatchState.Stones) inPlay += s.inPlay;
        EXPECT_EQ(inPlay, c.secondSlot < 0 ? 1 : 2);
        EXPECT_EQ(MatchState.Stones[c.firstSlot].inPlay, 1);
        EXPECT_EQ(MatchState.Stones[c.firstSlot].x, c.lesson.firstX);
        EXPECT_EQ(MatchState.Stones[c.firstSlot].team, c.firstSlot == 1 ? 1 : 0);
        if (c.secondSlot >= 0) {
            EXPECT_EQ(MatchState.Stones[c.secondSlot].y, c.lesson.secondY);
        }
        EXPECT_EQ(MatchState.DeliveryNumber, c.deliveryNumber);
        EXPECT_EQ(MatchState.DeliveryIndex, c.deliveryIndex);
        EXPECT_EQ(MatchState.TeamToDeliver, c.team);
        EXPECT_EQ(MatchState.EndScores[2][1], 0);
        EXPECT_EQ(MatchState.CurrentLesson, 5);
        EXPECT_EQ(Lessons.DemoStep, 0);
        EXPECT_EQ(MatchState.SpinSetting, 14.0f);
    }
    // An index outside the table changes nothing.
    SetUpLesson(10);
    EXPECT_EQ(MatchState.CurrentLesson, 5);
}

TEST_F(TrainingDemo, SpinButtonIsPressedUntilTheOffsetsSetting) {
    struct Case {
        float offset;
        std::vector<float> settings;  // after each pressing tick
        // Starting from 14, the final setting moves by ten times the offset with the fraction
        // dropped towards 14: 0.95 gives 23, and -0.25 gives 12. The last setting appears twice
        // because one more tick in the pressing steps leaves it unchanged.
        float final;
    } cases[] = {{0.3f, {15.0f, 16.0f, 17.0f, 17.0f}, 17.0f},
                 {-0.25f, {13.0f, 12.0f, 12.0f}, 12.0f},
                 {0.7f, {15.0f, 16.0f, 17.0f, 18.0f, 19.0f, 20.0f, 21.0f, 21.0f}, 21.0f},
                 {0.95f, {15, 16, 17, 18, 19, 20, 21, 22, 23, 23}, 23.0f},
                 {0.0f, {}, 14.0f}};
    for (const Case& c : cases) {
        Start(MakeLesson(119.0f, 1700.0f, c.offset, 9.6f));
        Lessons.DemoStep = 3;
        Lessons.HandX = 120.0f;
        Lessons.HandY = 227.0f;
        std::vector<float> seen;
        for (int i = 0; i < 200 && Lessons.DemoStep != 9; i++) {
            // The step is read before the tick, because the tick may move on to the next step and
            // the setting belongs to the step that ran.
            uint8_t step = Lessons.DemoStep;
            DemoSetUpTick();
            if (step == 6 || step == 7) seen.push_back(MatchState.SpinSetting);
        }
        EXPECT_EQ(Lessons.DemoStep, 9) << c.offset;
        EXPECT_EQ(seen, c.settings) << c.offset;
        EXPECT_EQ(MatchState.SpinSetting, c.final) << c.offset;
        EXPECT_EQ(Lessons.HandX, 174.0f);
    }
}

TEST_F(TrainingDemo, DraggedAimFallsShortOfTheLessonsOffset) {
    struct Case {
        float aimX, aimY;
        // For aim y 1650 this is floor(9.2) + 1 = 10 ticks, which leaves AimY at 1642, 8 past the
        // lesson's row.
        int dragTicks;  // floor((1742 - aim y) / 10) + 1
    } cases[] = {{219.0f, 1650.0f, 10}, {38.0f, 1650.0f, 10}, {103.0f, 1650.0f, 10},
                 {130.0f, 1640.0f, 11}, {219.0f, 1480.0f, 27}, {119.0f, 1580.0f, 17}};
    for (const Case& c : cases) {
        Start(MakeLesson(c.aimX, c.aimY, 0.0f, 9.6f));
        MatchState.ShotPhase = AimPhase;
        Lessons.DemoStep = 1;
        int ticks = 0;
        // The cap turns a demonstration that never leaves the aim phase into a failed assertion
        // instead of an endless loop.
        while (MatchState.ShotPhase == AimPhase && ticks < 400) {
            DemoAimTick();
            ticks++;
        }
        ASSERT_EQ(MatchState.ShotPhase, SetUpPhase) << c.aimY;
        EXPECT_EQ(Lessons.DemoStep, 3);
        // 21 ticks for the hand to pass x 119 from 179, then the drag.
        EXPECT_EQ(ticks, 21 + c.dragTicks) << c.aimY;
        float expectedY = 1742.0f - 10.0f * (float)c.dragTicks;
        EXPECT_NEAR(MatchState.AimY, expectedY, 1e-3) << c.aimY;
        EXPECT_GT(c.aimY - MatchState.AimY, 0.0f);
        EXPECT_LE(c.aimY - MatchState.AimY, 10.0f);
        // The sideways move is 7.7 for every 10 of height, hence the shortfall: 10 ticks over a
        // height of 92 give 0.837, so an aim x of 219 ends near 202.7.
        double share = 7.7 * c.dragTicks / (1742.0 - c.aimY);
        EXPECT_NEAR(MatchState.AimX, 119.0 + share * (c.aimX - 119.0), 1e-3) << c.aimX;
        // A lesson aimed straight at 119 has no sideways offset to divide by.
        if (c.aimX != 119.0f) {
            double ratio = (MatchState.AimX - 119.0) / (c.aimX - 119.0);
            EXPECT_GE(ratio, 0.77);
            EXPECT_LE(ratio, 0.92);
        }
        EXPECT_EQ(MatchState.LineEndY, 1976.0f);
        EXPECT_TRUE(std::isfinite(MatchState.LineEndX));
        EXPECT_EQ(Lessons.HandX, 120.0f);
        EXPECT_EQ(Lessons.HandY, 227.0f);
    }
}

TEST_F(TrainingDemo, AimRowOfTheHandItselfDragsStraightWithoutDividingByZero) {
    // An aim y of 1742 makes the height of the drag zero, the divisor of the sideways share. The
    // aim must then stay at 119 although the lesson asks for 180.
    Start(MakeLesson(180.0f, 1742.0f, 0.0f, 9.6f));
    MatchState.ShotPhase = AimPhase;
    Lessons.DemoStep = 1;
    for (int i = 0; i < 400 && MatchState.ShotPhase == AimPhase; i++) DemoAimTick();
    EXPECT_EQ(MatchState.ShotPhase, SetUpPhase);
    EXPECT_EQ(MatchState.AimX, 119.0f);
    EXPECT_EQ(MatchState.LineEndX, 119.0f);
}

// Runs the demonstration's gauge from the power panels' opening values.
static void RunDemoGauge(float power) {
    Lessons.LessonTable[0].power = power;
    MatchState.ShotPower = 23.0f;
    MatchState.GaugeStep = -0.1f;
    // Cleared for each run, so that a release left over from the previous power cannot pass for a
    // new one.
    MatchState.DemoDone = 0;
    DemoGauge();
}

TEST_F(TrainingDemo, GaugeReleasesOnTheThirdPassAtTheLessonsPower) {
    Start(MakeLesson(119.0f, 1700.0f, 0.0f, 9.6f));
    for (int tenth = 1; tenth <= 189; tenth++) {
        // Dividing a whole number keeps rounding errors from adding up over the 189 powers; the
        // gauge's own steps of 0.1 are covered by the 0.01 tolerance below.
        float power = (float)tenth / 10.0f;
        RunDemoGauge(power);
        EXPECT_EQ(MatchState.DemoDone, 1);
        EXPECT_NEAR(MatchState.ShotPower, power, 0.01) << power;
    }
    // Falling, rising, falling: the release comes on a falling pass for a mid value and for 18.0,
    // whose first pass is the gauge's starting reading.
    for (float power : {9.6f, 18.0f}) {
        RunDemoGauge(power);
        EXPECT_LT(MatchState.GaugeStep, 0.0f) << power;
    }
}

TEST_F(TrainingDemo, GaugeThatCannotMeetThePowerStillReleases) {
    Start(MakeLesson(119.0f, 1700.0f, 0.0f, 0.0f));
    // 19.5 lies above the gauge's range, 9.65 falls between two steps of 0.1, and NAN compares
    // equal to nothing, so waiting for a match alone would never end.
    for (float power : {0.0f, 19.5f, 9.65f, NAN}) {
        int64_t before = GetZulTime();
        RunDemoGauge(power);
        EXPECT_EQ(MatchState.DemoDone, 1) << power;
        EXPECT_GE(MatchState.ShotPower, 0.0f);
        EXPECT_LT(MatchState.ShotPower, 19.0f);
        // The bound: 200 steps of 40 ms.
        EXPECT_LT(GetZulTime() - before, 200 * 41 + 100);
    }
}
