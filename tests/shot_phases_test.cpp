// The human's set-up, aim and power phases and the match screens' phase dispatch.
#include <cmath>
#include <utility>
#include <vector>

#include "edge_probes.h"
#include "match/delivery.h"
#include "match_fixture.h"
#include "rules/match_progress.h"
#include "screens/match_dispatch.h"
#include "screens/match_result.h"
#include "screens/two_player_result.h"
#include "shell/main_loop.h"
#include "shot/computer_phases.h"
#include "shot/demonstration.h"
#include "shot/power_phase.h"
#include "shot/set_up_phase.h"
#include "shot_fixture.h"
#include "stage/animation_loop.h"
#include "training/lesson.h"

using namespace shottest;

using ShotSetUp = ShotTest;

TEST_F(ShotSetUp, SpinButtonsActEveryTickWithinTheirLimits) {
    struct Case {
        float start;
        int x;  // minus 40, plus 60
        int ticks;
        float expected;
    } cases[] = {{5.0f, 40, 3, 5.0f}, {23.0f, 60, 3, 23.0f}, {14.0f, 60, 9, 23.0f},
                 {14.0f, 60, 8, 22.0f}, {14.0f, 40, 2, 12.0f}, {6.0f, 40, 4, 5.0f}};
    for (const Case& c : cases) {
        FreshSetUpPhase();
        MatchState.SpinSetting = c.start;
        PenDown(c.x, 214);
        for (int i = 0; i < c.ticks; i++) SetUpPhaseTick();
        EXPECT_EQ(MatchState.SpinSetting, c.expected) << c.start << " x " << c.x << " ticks " << c.ticks;
        EXPECT_EQ(CheckClick(), 1);
        EXPECT_EQ(MatchState.ShotPhase, SetUpPhase);
    }
}

TEST_F(ShotSetUp, TouchingTheSheetStartsAimingWithoutTheLatch) {
    PenDown(100, 172);
    SetUpPhaseTick();
    EXPECT_EQ(MatchState.ShotPhase, AimPhase);
    EXPECT_EQ(CheckClick(), 0);
    // From the next tick the marker follows the pen.
    PenMove(150, 100);
    AimPhaseTick();
    EXPECT_EQ(MatchState.AimX, 150.0f);
    EXPECT_EQ(MatchState.AimY, 1755.0f);
    EXPECT_EQ(MatchState.ShotPhase, AimPhase);
}

TEST_F(ShotSetUp, AStrokeFromOutsideEveryButtonPressesTheButtonItEndsOn) {
    // Below the sheet area and on no button: the press still sets the latch.
    PenDown(100, 180);
    SetUpPhaseTick();
    EXPECT_EQ(CheckClick(), 1);
    PenMove(120, 260);
    PenUp(120, 260);
    SetUpPhaseTick();
    EXPECT_EQ(MatchState.ScoreBoardState, 33);
    EXPECT_EQ(CheckClick(), 0);

    // Released on the next button with the board open: the board closes, the power panels open.
    PenDown(100, 180);
    SetUpPhaseTick();
    PenMove(174, 228);
    SetUpPhaseTick();
    PenUp(174, 228);
    SetUpPhaseTick();
    EXPECT_EQ(MatchState.ScoreBoardState, 0);
    EXPECT_EQ(MatchState.ShotPhase, PowerPhase);
    EXPECT_EQ(MatchState.ShotPower, 23.0f);
    EXPECT_EQ(MatchState.GaugeStep, -0.1f);
    EXPECT_EQ(CheckClick(), 1) << "the next phase's handler clears the latch";
}

// Every button of the shot panel and the sheet area, probed at its corners and one pixel beyond
// each edge. A menu mode outside 0 to 2 opens no menu, so a release on the menu button shows
// itself only by the latch it leaves set. The close button of the score board is probed with the
// board open, where the open button does nothing.
TEST_F(ShotSetUp, EveryButtonIncludesItsCornersAndEndsAtItsEdges) {
    enum Act { Nothing, Minus, Plus, Next, Menu, Sheet, OpenBoard, CloseBoard };
    static const char* const kActNames[] = {"nothing", "minus", "plus", "next", "menu", "sheet", "open board",
                                            "close board"};
    auto actOfTap = [](int x, int y, uint8_t board) {
        FreshSetUpPhase();
        MatchState.GameMode = 9;
        MatchState.ScoreBoardState = board;
        PenDown(x, y);
        SetUpPhaseTick();
        if (MatchState.ShotPhase == AimPhase) return CheckClick() == 0 ? Sheet : Nothing;
        PenUp(x, y);
        SetUpPhaseTick();
        if (MatchState.ShotPhase == PowerPhase) return Next;
        if (MatchState.SpinSetting == 13.0f) return Minus;
        if (MatchState.SpinSetting == 15.0f) return Plus;
        if (MatchState.ScoreBoardState != board) return board == 0 ? OpenBoard : CloseBoard;
        return CheckClick() == 1 ? Menu : Nothing;
    };
    const std::vector<test::ButtonArea> closed = {
        {"minus", 34, 195, 53, 233, Minus},       {"plus", 55, 195, 74, 233, Plus},
        {"next", 164, 218, 184, 238, Next},       {"menu", 191, 218, 211, 238, Menu},
        {"sheet", 0, 0, 240, 172, Sheet},         {"open board", 114, 254, 125, 278, OpenBoard},
    };
    const std::vector<test::ButtonArea> open = {{"close board", 163, 254, 175, 277, CloseBoard}};
    for (const auto& [areas, board] : {std::pair{closed, (uint8_t)0}, std::pair{open, (uint8_t)33}}) {
        for (const test::EdgeProbe& p : test::EdgeProbes(areas)) {
            const int got = actOfTap(p.x, p.y, board);
            EXPECT_EQ(got, p.act) << p.what << " (" << p.x << ", " << p.y << "): " << kActNames[got];
        }
    }
}

// The aim marker's animation draws frames 0 to 19 in turn: frame 19 is drawn, and the count
// wraps to 0 only after it.
TEST_F(ShotSetUp, AimMarkerDrawsItsLastFrameBeforeItWraps) {
    MatchState.MarkerFrame = 18;
    SetUpPhaseTick();
    EXPECT_EQ(MatchState.MarkerFrame, 19);
    SetUpPhaseTick();
    EXPECT_EQ(MatchState.MarkerFrame, 0);
    SetUpPhaseTick();
    EXPECT_EQ(MatchState.MarkerFrame, 1);
}

TEST_F(ShotSetUp, MatchEndKeyWritesTheFixedTableAndEndsTheMatchExceptInALesson) {
    KeyManage(WM_KEYDOWN, 0xC3);
    SetUpPhaseTick();
    EXPECT_EQ(MatchState.ShotPhase, ResultsPhase);
    for (int end = 0; end < kMaxEnds; end++) {
        EXPECT_EQ(MatchState.EndScores[end][0], kMatchEndScores[end][0]) << end;
        EXPECT_EQ(MatchState.EndScores[end][1], kMatchEndScores[end][1]) << end;
    }
    EXPECT_EQ(MatchState.EndScores[6][0], 5);
    EXPECT_EQ(MatchState.EndScores[4][1], 4);

    FreshSetUpPhase();
    MatchState.GameMode = Training;
    MatchState.DemoDone = 1;
    SetUpPhaseTick();
    EXPECT_EQ(MatchState.ShotPhase, SetUpPhase);
    EXPECT_EQ(MatchState.EndScores[6][0], 0);
}

using ShotAim = ShotTest;

TEST_F(ShotAim, MarkerClampsToTheHouseArea) {
    struct Case {
        int x, y;
        float viewY;
        float aimX, aimY;
    } cases[] = {{0, 100, 1655.0f, 23.0f, 1755.0f},   {22, 100, 1655.0f, 23.0f, 1755.0f},
                 {239, 100, 1655.0f, 216.0f, 1755.0f}, {216, 100, 1655.0f, 216.0f, 1755.0f},
                 {100, 319, 1655.0f, 100.0f, 1824.0f}, {100, 40, 1422.0f, 100.0f, 1472.0f},
                 {100, 50, 1422.0f, 100.0f, 1472.0f}};
    for (const Case& c : cases) {
        FreshSetUpPhase();
        MatchState.ShotPhase = AimPhase;
        MatchState.ViewY = c.viewY;
        PenDown(c.x, c.y);
        AimPhaseTick();
        EXPECT_EQ(MatchState.AimX, c.aimX) << c.x << "," << c.y;
        EXPECT_EQ(MatchState.AimY, c.aimY) << c.x << "," << c.y;
    }
}

TEST_F(ShotAim, EdgeBandsScrollTenRowsATickWithinTheAimView) {
    struct Case {
        int y;
        float start;
        int ticks;
        float expected;
    } cases[] = {{0, 1450.0f, 5, 1422.0f},  {30, 1450.0f, 1, 1440.0f}, {31, 1450.0f, 1, 1450.0f},
                 {290, 1640.0f, 1, 1650.0f}, {319, 1640.0f, 3, 1655.0f}, {289, 1640.0f, 1, 1640.0f},
                 {0, 1432.0f, 1, 1422.0f}};
    for (const Case& c : cases) {
        FreshSetUpPhase();
        MatchState.ShotPhase = AimPhase;
        MatchState.ViewY = c.start;
        PenDown(120, c.y);
        for (int i = 0; i < c.ticks; i++) AimPhaseTick();
        EXPECT_EQ(MatchState.ViewY, c.expected) << "y " << c.y << " from " << c.start;
    }
}

TEST_F(ShotAim, LiftingThePenFixesTheLineEndAndReopensTheShotPanel) {
    struct Case {
        int x, y;
        float viewY;
        float lineEndX;
        double tolerance;
    } cases[] = {{119, 100, 1655.0f, 119.0f, 0.0},
                 {119, 300, 1500.0f, 119.0f, 0.0},
                 // Aim (216, 1472): 119 + 97 x 1509 / 1005, beyond the sheet's edge.
                 {239, 50, 1422.0f, 264.64478f, 1e-3}};
    for (const Case& c : cases) {
        FreshSetUpPhase();
        MatchState.ShotPhase = AimPhase;
        MatchState.ViewY = c.viewY;
        PenDown(c.x, c.y);
        AimPhaseTick();
        PenUp(c.x, c.y);
        AimPhaseTick();
        EXPECT_EQ(MatchState.LineEndY, 1976.0f);
        EXPECT_NEAR(MatchState.LineEndX, c.lineEndX, c.tolerance) << c.x;
        EXPECT_EQ(MatchState.ShotPhase, SetUpPhase);
    }
}

using ShotPower = ShotTest;

TEST_F(ShotPower, LiftFixesTheReadingOfTheLastWholeStep) {
    MatchState.ShotPhase = PowerPhase;
    MatchState.ShotPower = 23.0f;
    MatchState.GaugeStep = -0.1f;
    // The lift was already waiting when the gauge started.
    EXPECT_EQ(RunGaugeStep(), 1);
    EXPECT_EQ(MatchState.ShotPower, 18.0f);

    MatchState.ShotPower = 23.0f;
    PenDown(120, 230);
    EXPECT_EQ(RunGaugeStep(), 0);
    PenUp(120, 230);
    EXPECT_EQ(RunGaugeStep(), 1);
    EXPECT_NEAR(MatchState.ShotPower, 17.0f, 1e-4);
}

TEST_F(ShotPower, TheDialShowsThePowerThatTheLiftThrows) {
    // Holds counted in 40 ms gauge steps; the reading falls from 23.0 by ten tenths a step, lands
    // just under each whole number, turns below 5.1 and rises again.
    struct Case {
        int steps;
        int shown;  // the dial's label: its frame less 5
        float thrown;
    } cases[] = {{1, 17, 17.0f}, {4, 14, 14.0f}, {7, 11, 11.0f}, {8, 10, 10.0f}, {9, 9, 9.0f},
                 {17, 1, 1.0f},  {18, 0, 0.2f},  {20, 2, 2.2f},  {25, 7, 7.2f},  {36, 18, 18.2f}};
    for (const Case& c : cases) {
        MatchStateRecord& m = MatchState;
        m.ShotPhase = PowerPhase;
        m.ShotPower = 23.0f;
        m.GaugeStep = -0.1f;
        PenDown(120, 230);
        for (int i = 0; i < c.steps; i++) ASSERT_EQ(RunGaugeStep(), 0);
        int shown = GaugeFrame(m.ShotPower) - 5;
        PenUp(120, 230);
        ASSERT_EQ(RunGaugeStep(), 1);
        EXPECT_EQ(shown, c.shown) << c.steps << " steps, reading " << m.ShotPower + kGaugeOffset;
        EXPECT_NEAR(m.ShotPower, c.thrown, 1e-3) << c.steps << " steps";
    }
}

TEST_F(ShotPower, TheDialKeepsItsEndsForReadingsBeyondThem) {
    struct Case {
        float reading;
        int frame;
    } cases[] = {{4.96f, 5}, {5.04f, 5}, {23.94f, 23}, {99.0f, 23}, {-3.0f, 5}, {21.96f, 22}, {22.04f, 22}};
    for (const Case& c : cases) EXPECT_EQ(GaugeFrame(c.reading), c.frame) << c.reading;
    EXPECT_EQ(GaugeFrame(std::nanf("")), 5);
}

TEST_F(ShotPower, GaugeTurnsJustPastEachEndAndShowsFramesFiveToTwentyThree) {
    MatchStateRecord& m = MatchState;
    m.ShotPower = 23.0f;
    m.GaugeStep = -0.1f;
    float lowest = 99.0f, highest = 0.0f;
    int turns = 0;
    float turnValues[3] = {};
    for (int i = 0; i < 2000 && turns < 3; i++) {
        float before = m.GaugeStep;
        GaugeSubStep();
        if (m.ShotPower < lowest) lowest = m.ShotPower;
        if (m.ShotPower > highest) highest = m.ShotPower;
        if (m.GaugeStep != before) turnValues[turns++] = m.ShotPower;
    }
    ASSERT_EQ(turns, 3);
    EXPECT_LT(turnValues[0], 5.1f);
    EXPECT_GT(turnValues[0], 5.0f);
    EXPECT_GT(turnValues[1], 23.9f);
    EXPECT_LT(turnValues[1], 24.0f);
    EXPECT_LT(turnValues[2], 5.1f);
    EXPECT_GE((int)lowest, 5);
    EXPECT_LE((int)highest, 23);
    EXPECT_GT(m.GaugeStep, 0.0f) << "rising again after the third turn";
}

TEST_F(ShotPower, BackButtonReturnsToSetUpAndTheGaugeRestartsAtTheTop) {
    MatchStateRecord& m = MatchState;
    m.ShotPhase = PowerPhase;
    m.ShotPower = 9.3f;
    m.GaugeStep = 0.1f;
    m.ViewY = 0.0f;
    PenDown(170, 120);
    PowerPhaseTick();
    PenUp(170, 120);
    PowerPhaseTick();
    EXPECT_EQ(m.ShotPhase, SetUpPhase);
    SetUpPhaseTick();  // the release on the back button is no button of the shot panel
    EXPECT_EQ(CheckClick(), 0);
    PenDown(174, 228);
    SetUpPhaseTick();
    PenUp(174, 228);
    SetUpPhaseTick();
    EXPECT_EQ(m.ShotPhase, PowerPhase);
    EXPECT_EQ(m.ShotPower, 23.0f);
    EXPECT_EQ(m.GaugeStep, -0.1f);
}

// The power panel's three buttons probed at their corners and one pixel beyond each edge. The
// power button acts on the press: the gauge swings until the lift, which waits in the window's
// queue, and the stone is delivered. The others act on the release; a menu mode outside 0 to 2
// opens no menu, so the menu button shows itself only by the latch it leaves set.
TEST_F(ShotPower, EveryButtonIncludesItsCornersAndEndsAtItsEdges) {
    enum Act { Nothing, Power, Back, Menu };
    static const char* const kActNames[] = {"nothing", "power", "back", "menu"};
    WNDCLASSW wc{};
    wc.lpfnWndProc = WindowProc;
    wc.lpszClassName = u"Glissara";
    ASSERT_NE(RegisterClassW(&wc), 0u);
    ASSERT_NE(CreateWindowExW(0, u"Glissara", u"GLISSARA", WS_VISIBLE, 0, 0, 240, 320, nullptr, nullptr, nullptr,
                              nullptr),
              nullptr);
    auto actOfTap = [](int x, int y) {
        FreshSetUpPhase();
        MatchStateRecord& m = MatchState;
        m.GameMode = 9;
        m.ShotPhase = PowerPhase;
        m.ShotPower = 23.0f;
        m.GaugeStep = -0.1f;
        PenDown(x, y);
        PlatformInjectEvent({PlatformClockMs(), ScriptKind::Up, x, y});
        PowerPhaseTick();
        if (m.ShotPhase == RunningPhase) return Power;
        while (PumpMessage() == PumpDispatched) {
        }
        PowerPhaseTick();
        if (m.ShotPhase == SetUpPhase) return Back;
        return CheckClick() == 1 ? Menu : Nothing;
    };
    const std::vector<test::ButtonArea> areas = {
        {"power", 109, 222, 136, 246, Power},
        {"back", 162, 113, 181, 131, Back},
        {"menu", 188, 112, 207, 132, Menu},
    };
    for (const test::EdgeProbe& p : test::EdgeProbes(areas)) {
        const int got = actOfTap(p.x, p.y);
        EXPECT_EQ(got, p.act) << p.what << " (" << p.x << ", " << p.y << "): " << kActNames[got];
    }
}

// The pressed images of the shot panel's next and menu buttons and of the power panel's back and
// menu buttons show exactly while the pen is inside their rectangles: each corner and each point
// one pixel beyond an edge against the images of a press in the middle of each button and of a
// press on no button. A menu mode outside 0 to 2 keeps any menu shut.
TEST(ShotPressedImages, ShowExactlyWhileThePenIsInsideTheirButtons) {
    test::ScratchDir dir;
    ASSERT_TRUE(matchtest::StartOnGameFolder(dir)) << "no game folder at " << GLISSARA_GAMEDIR;
    auto shownAt = [](bool power, int x, int y) {
        FreshSetUpPhase();
        MatchStateRecord& m = MatchState;
        m.GameMode = 9;
        m.ShotPhase = power ? PowerPhase : SetUpPhase;
        m.ShotPower = 23.0f;
        m.GaugeStep = -0.1f;
        for (bool down : {false, true}) {  // a tick with the pen up first, so that each press starts alike
            m.MarkerFrame = 0;
            if (down) PenDown(x, y);
            power ? PowerPhaseTick() : SetUpPhaseTick();
        }
        const uint16_t* d = PlatformDisplayPixels();
        std::vector<uint16_t> shown(d, d + 240 * 320);
        PenUp(x, y);
        return shown;
    };
    struct Panel {
        const char* what;
        bool power;
        int plainX, plainY;
        std::vector<test::ButtonArea> buttons;
    } panels[] = {
        {"shot panel", false, 150, 300, {{"next", 164, 218, 184, 238, 1}, {"menu", 191, 218, 211, 238, 2}}},
        {"power panel", true, 220, 60, {{"back", 162, 113, 181, 131, 1}, {"menu", 188, 112, 207, 132, 2}}},
    };
    for (const Panel& panel : panels) {
        const std::vector<uint16_t> plain = shownAt(panel.power, panel.plainX, panel.plainY);
        std::vector<std::vector<uint16_t>> pressed = {plain};
        for (const test::ButtonArea& b : panel.buttons) {
            pressed.push_back(shownAt(panel.power, (b.left + b.right) / 2, (b.top + b.bottom) / 2));
            EXPECT_NE(pressed.back(), plain) << panel.what << ", " << b.what;
        }
        for (const test::EdgeProbe& p : test::EdgeProbes(panel.buttons)) {
            EXPECT_TRUE(shownAt(panel.power, p.x, p.y) == pressed[p.act])
                << panel.what << ", " << p.what << " (" << p.x << ", " << p.y << ")";
        }
    }
}

TEST(ShotDispatch, EachScreenRunsOneHandlerPerPhase) {
    struct Case {
        uint8_t phase;
        PhaseHandler twoPlayer, versusHuman, versusComputer, trainingPlayer, trainingDemo;
    } cases[] = {
        {0, RunningTick, RunningTick, RunningTick, RunningTick, RunningTick},
        {1, SetUpPhaseTick, SetUpPhaseTick, ComputerSetUpTick, SetUpPhaseTick, DemoSetUpTick},
        {2, AimPhaseTick, AimPhaseTick, ComputerAimTick, AimPhaseTick, DemoAimTick},
        {3, PowerPhaseTick, PowerPhaseTick, ComputerPowerTick, PowerPhaseTick, DemoPowerTick},
        {5, nullptr, nullptr, nullptr, nullptr, nullptr},
        {255, nullptr, nullptr, nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TwoPlayerHandler(c.phase), c.twoPlayer) << (int)c.phase;
        EXPECT_EQ(VersusHandler(c.phase, 1), c.versusHuman) << (int)c.phase;
        EXPECT_EQ(VersusHandler(c.phase, 7), c.versusHuman) << "any non-zero turn is the human's";
        EXPECT_EQ(VersusHandler(c.phase, 0), c.versusComputer) << (int)c.phase;
        EXPECT_EQ(TrainingHandler(c.phase, 1), c.trainingPlayer) << (int)c.phase;
        EXPECT_EQ(TrainingHandler(c.phase, 9), c.trainingPlayer) << (int)c.phase;
        EXPECT_EQ(TrainingHandler(c.phase, 0), c.trainingDemo) << (int)c.phase;
    }
    // A two-player match ends on its board; a lesson has no results phase.
    EXPECT_EQ(TwoPlayerHandler(4), TwoPlayerResult);
    EXPECT_EQ(VersusHandler(4, 0), MatchResult);
    EXPECT_EQ(VersusHandler(4, 1), MatchResult);
    EXPECT_EQ(TrainingHandler(4, 0), nullptr);
    EXPECT_EQ(TrainingHandler(4, 1), nullptr);
}
