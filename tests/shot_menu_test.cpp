// The in-match menu's items in each mode and the score board's icons and blink.
#include <filesystem>

#include "edge_probes.h"
#include "shot/in_match_menu.h"
#include "shot_fixture.h"
#include "stage/flow.h"
#include "training/lesson.h"

using namespace shottest;

using ShotMenu = ShotTest;

// A tap on (x, y): one menu step with the pen down, one after the lift; the second step's answer.
static int TapMenu(int (*step)(), int x, int y) {
    // The press needs a step of its own: that step answers 0 and leaves the latch at 1, and the
    // item is picked by the step after the lift. The checks here are EXPECTs, so a failed press is
    // reported but the tap still runs on and returns its answer.
    PenDown(x, y);
    EXPECT_EQ(step(), 0);
    EXPECT_EQ(CheckClick(), 1);
    PenUp(x, y);
    return step();
}

// Both rounds run on the same match state with no reset between them, so the second save also
// shows that the first left the menu ready for another tap.
TEST_F(ShotMenu, SavingTwiceWritesTwiceAndKeepsTheMenuOpen) {
    MatchState.GameMode = VersusComputer;
    MatchState.EndCount = 7;
    std::filesystem::path save = dir.path / "data" / "save.csd";
    std::filesystem::create_directories(save.parent_path());
    for (int (*step)() : {ShotPanelMenuStep, PowerPanelMenuStep}) {
        for (int round = 0; round < 2; round++) {
            // With the old file gone, finding one after the tap proves that this round wrote it;
            // the file of round 0 would otherwise hide a second tap that did nothing.
            std::filesystem::remove(save);
            // Each point lies inside its menu's first item: (120, 190) within columns 103 to 135
            // and rows 187 to 195, (60, 104) within columns 50 to 83 and rows 99 to 108.
            int x = step == ShotPanelMenuStep ? 120 : 60;
            int y = step == ShotPanelMenuStep ? 190 : 104;
            EXPECT_EQ(TapMenu(step, x, y), 0) << "the menu stays open";
            EXPECT_TRUE(std::filesystem::exists(save)) << "round " << round;
            EXPECT_EQ(std::filesystem::file_size(save), 440u);
            // Saving uses the tap up, so the latch is back at 0; leaving the menu keeps it at 1.
            EXPECT_EQ(CheckClick(), 0);
        }
    }
}

// Taps the same two points that save in a versus match; here they must write no file and keep the
// match screen.
TEST_F(ShotMenu, TwoPlayerFirstItemOnlySetsAndClearsTheLatch) {
    MatchState.GameMode = TwoPlayer;
    Flow.GameScreen = TwoPlayerMatch;
    EXPECT_EQ(TapMenu(ShotPanelMenuStep, 120, 190), 0);
    EXPECT_EQ(CheckClick(), 0);
    EXPECT_EQ(TapMenu(PowerPanelMenuStep, 60, 104), 0);
    EXPECT_EQ(CheckClick(), 0);
    EXPECT_EQ(Flow.GameScreen, TwoPlayerMatch);
    EXPECT_FALSE(std::filesystem::exists(dir.path / "data" / "save.csd"));
}

TEST_F(ShotMenu, ContinueAndQuitLeaveTheMenuWithTheLatchSet) {
    struct Case {
        int (*step)();
        int x, y;
        uint8_t mode;
        // TitleMenu marks a case as quitting, and its screen is not compared; any other value is
        // the match screen that continuing must keep.
        uint8_t screenAfter;
    } cases[] = {{ShotPanelMenuStep, 120, 215, TwoPlayer, TwoPlayerMatch},
                 {PowerPanelMenuStep, 60, 128, VersusComputer, VersusMatch},
                 {ShotPanelMenuStep, 118, 200, Training, TitleMenu},
                 {PowerPanelMenuStep, 66, 114, Training, TitleMenu},
                 {ShotPanelMenuStep, 118, 200, TwoPlayer, TitleMenu}};
    for (const Case& c : cases) {
        // The previous case may have changed the mode and DemoDone, so the record starts anew. The
        // match screen lives in Flow and is set separately below.
        FreshSetUpPhase();
        MatchState.GameMode = c.mode;
        MatchState.DemoDone = 1;
        Flow.GameScreen = c.mode == Training    ? TrainingMatch
                          : c.mode == TwoPlayer ? TwoPlayerMatch
                                                : VersusMatch;
        EXPECT_EQ(TapMenu(c.step, c.x, c.y), 1);
        EXPECT_EQ(CheckClick(), 1);
        // Continue keeps the match screen; the title's own opening needs its pictures, which this
        // folder lacks, so quitting is checked end to end by the harness runs.
        if (c.screenAfter != TitleMenu) {
            EXPECT_EQ(Flow.GameScreen, c.screenAfter) << c.x << "," << c.y;
        }
        // Quitting a lesson clears DemoDone so that the next lesson starts with its demonstration.
        EXPECT_EQ(MatchState.DemoDone, c.mode == Training && c.screenAfter == TitleMenu ? 0 : 1);
    }
}

// The items of both menus in the versus and training variants, probed at their corners and one
// pixel beyond each edge. The title's palette is all that quitting needs to reach the title here.
TEST_F(ShotMenu, EveryItemIncludesItsCornersAndEndsAtItsEdges) {
    // The values index kActNames, so both must keep the same order.
    enum Act { Nothing, Save, Replay, Quit, Continue };
    static const char* const kActNames[] = {"nothing", "save", "replay", "quit", "continue"};
    std::filesystem::create_directories(dir.path / "picture");
    std::filesystem::copy_file(std::filesystem::path(GLISSARA_GAMEDIR) / "picture" / "cl_int_m.mpf",
                               dir.path / "picture" / "cl_int_m.mpf");
    const std::filesystem::path save = dir.path / "data" / "save.csd";
    std::filesystem::create_directories(save.parent_path());
    // Plays one tap from a fresh state and names the item by its traces: a save file, the title
    // screen or a cleared DemoDone. DemoDone starts at 1 and the save file is removed so that
    // either trace can only come from this tap.
    auto actOfTap = [&](int (*step)(), uint8_t mode, int x, int y) {
        FreshSetUpPhase();
        MatchState.GameMode = mode;
        MatchState.EndCount = 7;
        MatchState.DemoDone = 1;
        MatchState.ShotPhase = step == ShotPanelMenuStep ? SetUpPhase : PowerPhase;
        Flow.GameScreen = mode == Training ? TrainingMatch : VersusMatch;
        std::filesystem::remove(save);
        PenDown(x, y);
        if (step() != 0 || CheckClick() != 1) return -1;  // the press alone never leaves
        PenUp(x, y);
        const int left = step();
        // The menu stayed open: a file means save, a cleared latch means a tap on nothing, and a
        // latch still set without a file fits neither and gives -1.
        if (left == 0) return std::filesystem::exists(save) ? (int)Save : CheckClick() == 0 ? (int)Nothing : -1;
        // The title is checked before DemoDone because quitting a lesson clears DemoDone too; in
        // the other order that quit would be taken for a replay.
        if (Flow.GameScreen == TitleMenu) return (int)Quit;
        return MatchState.DemoDone == 0 ? (int)Replay : (int)Continue;
    };
    struct Menu {
        const char* what;
        int (*step)();
        uint8_t mode;
        std::vector<test::ButtonArea> items;
    };
    // Bounds are left, top, right, bottom, all inclusive. In the power panel the first item ends
    // at row 108 and quit starts at row 109, so (60, 109), one pixel below the first, already
    // quits.
    const Menu menus[] = {
        {"shot panel, versus", ShotPanelMenuStep, VersusComputer,
         {{"save", 103, 187, 135, 195, Save}, {"quit", 104, 197, 133, 205, Quit}, {"continue", 94, 210, 144, 220, Continue}}},
        {"shot panel, training", ShotPanelMenuStep, Training,
         {{"replay", 93, 187, 145, 195, Replay}, {"quit", 104, 197, 133, 205, Quit}, {"continue", 94, 210, 144, 220, Continue}}},
        {"power panel, versus", PowerPanelMenuStep, VersusComputer,
         {{"save", 50, 99, 83, 108, Save}, {"quit", 52, 109, 81, 118, Quit}, {"continue", 41, 123, 92, 132, Continue}}},
        {"power panel, training", PowerPanelMenuStep, Training,
         {{"replay", 50, 99, 83, 108, Replay}, {"quit", 52, 109, 81, 118, Quit}, {"continue", 41, 123, 92, 132, Continue}}},
    };
    for (const Menu& menu : menus) {
        for (const test::EdgeProbe& p : test::EdgeProbes(menu.items)) {
            const int got = actOfTap(menu.step, menu.mode, p.x, p.y);
            EXPECT_EQ(got, p.act) << menu.what << ", " << p.what << " (" << p.x << ", " << p.y
                                  << "): " << (got < 0 ? "left on the press" : kActNames[got]);
        }
    }
}

// Stone 4 and DemoStep 9 are leftovers planted before the tap: a replay must clear both, put
// stones 1 and 3 in play and return to the set-up phase, even from the power phase.
TEST_F(ShotMenu, ReplayLaysTheLessonOutForItsDemonstration) {
    Lessons.LessonTable[3] =
        Lesson{1, 1, 0, 0, 150.0f, 1730.0f, 150.0f, 1610.0f, 103.0f, 1650.0f, 0.95f, 13.0f};
    for (int (*step)() : {ShotPanelMenuStep, PowerPanelMenuStep}) {
        FreshSetUpPhase();
        MatchState.GameMode = Training;
        MatchState.DemoDone = 1;
        MatchState.CurrentLesson = 3;
        MatchState.ShotPhase = step == ShotPanelMenuStep ? SetUpPhase : PowerPhase;
        MatchState.Stones[4].inPlay = 1;
        Lessons.DemoStep = 9;
        // Column 96 is inside replay, which starts at 93, but left of save, which starts at 103 in
        // the versus menu.
        int x = step == ShotPanelMenuStep ? 96 : 60;
        int y = step == ShotPanelMenuStep ? 190 : 104;
        EXPECT_EQ(TapMenu(step, x, y), 1);
        EXPECT_EQ(MatchState.DemoDone, 0);
        EXPECT_EQ(Lessons.DemoStep, 0);
        EXPECT_EQ(MatchState.ShotPhase, SetUpPhase);
        EXPECT_EQ(MatchState.Stones[4].inPlay, 0);
        EXPECT_EQ(MatchState.Stones[1].inPlay, 1);
        EXPECT_EQ(MatchState.Stones[3].inPlay, 1);
    }
}

TEST(ShotScoreBoard, IconsOfTheEndsStonesSitBesideTheirTeamsColumn) {
    // Delivery index 5 with Red first: stones 0, 2, 4 Red, 1 and 3 Blue; stone 5 blinks.
    struct Case {
        int k;
        int32_t x, y;
        uint32_t frame;
    } cases[] = {{0, 120, 240, 44}, {1, 120, 240, 43}, {2, 125, 240, 44}, {3, 115, 240, 43},
                 {4, 120, 244, 44}, {5, 120, 244, 43}, {14, 145, 244, 44}, {15, 95, 244, 43}};
    // Each team's first two stones go on row 240 and the rest on row 244, stepping 5 pixels
    // outward from 120, Red to the right and Blue to the left. Stone 14 is Red's sixth on the
    // lower row: 120 + 5 x 5 = 145; stone 15 mirrors it at 95.
    for (const Case& c : cases) {
        StoneIconSpot spot = StoneIconFor(c.k, 1);
        EXPECT_EQ(spot.x, c.x) << c.k;
        EXPECT_EQ(spot.y, c.y) << c.k;
        EXPECT_EQ(spot.frame, c.frame) << c.k;
    }
    // With Blue first the first stone is Blue, and the rows change at stone 4 for both teams.
    EXPECT_EQ(StoneIconFor(0, 0).frame, 43u);
    const Case blueFirst[] = {{3, 125, 240, 44}, {4, 120, 244, 43}, {5, 120, 244, 44}};
    for (const Case& c : blueFirst) {
        StoneIconSpot spot = StoneIconFor(c.k, 0);
        EXPECT_EQ(spot.x, c.x) << "blue first, " << c.k;
        EXPECT_EQ(spot.y, c.y) << "blue first, " << c.k;
        EXPECT_EQ(spot.frame, c.frame) << "blue first, " << c.k;
    }
}

TEST(ShotScoreBoard, NextStoneShowsSixteenCallsAndHidesSixteenFromAnyStart) {
    for (int start : {0, 15, 16, 50, 100, 115, 200, 255}) {
        Flow.NextStoneBlink = (uint8_t)start;
        // Settle into the cycle, then every run of shown and hidden calls is 16 long.
        int previous = AdvanceNextStoneBlink();
        // run counts only the repeats after a change, so a full run of 16 calls ends with run at
        // 15, hence the + 1 below.
        int run = 0, runs = 0;
        for (int i = 0; i < 400; i++) {
            int shown = AdvanceNextStoneBlink();
            if (shown == previous) {
                run++;
                continue;
            }
            // The first run began before the loop, at an unknown point of the cycle, so its length
            // is not checked.
            if (runs > 0) {
                EXPECT_EQ(run + 1, 16) << "start " << start;
            }
            runs++;
            run = 0;
            previous = shown;
        }
        // A blink that never changed would reach no length check at all; at 16 calls a run, 400
        // calls give about 25 changes.
        EXPECT_GT(runs, 10);
    }
}
