// The in-match menu's items in each mode and the score board's icons and blink.
#include <filesystem>

#include "shot/in_match_menu.h"
#include "shot_fixture.h"
#include "training/lesson.h"

using namespace shottest;

using ShotMenu = ShotTest;

// A tap on (x, y): one menu step with the pen down, one after the lift; the second step's answer.
static int TapMenu(int (*step)(), int x, int y) {
    PenDown(x, y);
    EXPECT_EQ(step(), 0);
    EXPECT_EQ(CheckClick(), 1);
    PenUp(x, y);
    return step();
}

TEST_F(ShotMenu, SavingTwiceWritesTwiceAndKeepsTheMenuOpen) {
    MatchState.GameMode = VersusComputer;
    MatchState.EndCount = 7;
    std::filesystem::path save = dir.path / "data" / "save.csd";
    std::filesystem::create_directories(save.parent_path());
    for (int (*step)() : {ShotPanelMenuStep, PowerPanelMenuStep}) {
        for (int round = 0; round < 2; round++) {
            std::filesystem::remove(save);
            int x = step == ShotPanelMenuStep ? 120 : 60;
            int y = step == ShotPanelMenuStep ? 190 : 104;
            EXPECT_EQ(TapMenu(step, x, y), 0) << "the menu stays open";
            EXPECT_TRUE(std::filesystem::exists(save)) << "round " << round;
            EXPECT_EQ(std::filesystem::file_size(save), 440u);
            EXPECT_EQ(CheckClick(), 0);
        }
    }
}

TEST_F(ShotMenu, TwoPlayerFirstItemOnlySetsAndClearsTheLatch) {
    MatchState.GameMode = TwoPlayer;
    GameScreen = TwoPlayerMatch;
    EXPECT_EQ(TapMenu(ShotPanelMenuStep, 120, 190), 0);
    EXPECT_EQ(CheckClick(), 0);
    EXPECT_EQ(TapMenu(PowerPanelMenuStep, 60, 104), 0);
    EXPECT_EQ(CheckClick(), 0);
    EXPECT_EQ(GameScreen, TwoPlayerMatch);
    EXPECT_FALSE(std::filesystem::exists(dir.path / "data" / "save.csd"));
}

TEST_F(ShotMenu, ContinueAndQuitLeaveTheMenuWithTheLatchSet) {
    struct Case {
        int (*step)();
        int x, y;
        uint8_t mode;
        uint8_t screenAfter;
    } cases[] = {{ShotPanelMenuStep, 120, 215, TwoPlayer, TwoPlayerMatch},
                 {PowerPanelMenuStep, 60, 128, VersusComputer, VersusMatch},
                 {ShotPanelMenuStep, 118, 200, Training, TitleMenu},
                 {PowerPanelMenuStep, 66, 114, Training, TitleMenu},
                 {ShotPanelMenuStep, 118, 200, TwoPlayer, TitleMenu}};
    for (const Case& c : cases) {
        FreshSetUpPhase();
        MatchState.GameMode = c.mode;
        MatchState.DemoDone = 1;
        GameScreen = c.mode == Training ? TrainingMatch : c.mode == TwoPlayer ? TwoPlayerMatch : VersusMatch;
        EXPECT_EQ(TapMenu(c.step, c.x, c.y), 1);
        EXPECT_EQ(CheckClick(), 1);
        // Continue keeps the match screen; the title's own opening needs its pictures, which this
        // folder lacks, so quitting is checked end to end by the harness runs.
        if (c.screenAfter != TitleMenu) {
            EXPECT_EQ(GameScreen, c.screenAfter) << c.x << "," << c.y;
        }
        // Quitting a lesson clears DemoDone so that the next lesson starts with its demonstration.
        EXPECT_EQ(MatchState.DemoDone, c.mode == Training && c.screenAfter == TitleMenu ? 0 : 1);
    }
}

TEST_F(ShotMenu, ReplayLaysTheLessonOutForItsDemonstration) {
    LessonTable[3] = Lesson{1, 1, 0, 0, 150.0f, 1730.0f, 150.0f, 1610.0f, 103.0f, 1650.0f, 0.95f, 13.0f};
    for (int (*step)() : {ShotPanelMenuStep, PowerPanelMenuStep}) {
        FreshSetUpPhase();
        MatchState.GameMode = Training;
        MatchState.DemoDone = 1;
        MatchState.CurrentLesson = 3;
        MatchState.ShotPhase = step == ShotPanelMenuStep ? SetUpPhase : PowerPhase;
        MatchState.Stones[4].inPlay = 1;
        DemoStep = 9;
        int x = step == ShotPanelMenuStep ? 96 : 60;
        int y = step == ShotPanelMenuStep ? 190 : 104;
        EXPECT_EQ(TapMenu(step, x, y), 1);
        EXPECT_EQ(MatchState.DemoDone, 0);
        EXPECT_EQ(DemoStep, 0);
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
    for (const Case& c : cases) {
        StoneIconSpot spot = StoneIconFor(c.k, 1);
        EXPECT_EQ(spot.x, c.x) << c.k;
        EXPECT_EQ(spot.y, c.y) << c.k;
        EXPECT_EQ(spot.frame, c.frame) << c.k;
    }
    // With Blue first the first stone is Blue.
    EXPECT_EQ(StoneIconFor(0, 0).frame, 43u);
}

TEST(ShotScoreBoard, NextStoneShowsSixteenCallsAndHidesSixteenFromAnyStart) {
    for (int start : {0, 15, 16, 50, 100, 115, 200, 255}) {
        NextStoneBlink = (uint8_t)start;
        // Settle into the cycle, then every run of shown and hidden calls is 16 long.
        int previous = AdvanceNextStoneBlink();
        int run = 0, runs = 0;
        for (int i = 0; i < 400; i++) {
            int shown = AdvanceNextStoneBlink();
            if (shown == previous) {
                run++;
                continue;
            }
            if (runs > 0) {
                EXPECT_EQ(run + 1, 16) << "start " << start;
            }
            runs++;
            run = 0;
            previous = shown;
        }
        EXPECT_GT(runs, 10);
    }
}
