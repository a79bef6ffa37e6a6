// The shot-panel, score-board and power-panel transitions, and the new-match reset with the
// sheet intro.
#include <gtest/gtest.h>

#include <cstring>

#include "match/panel_transitions.h"
#include "screens/match_start.h"
#include "screens_support.h"
#include "stage/assets.h"
#include "stage/flow.h"

using namespace screens_test;

namespace {

// The clock time an operation takes from a fresh timer mark.
template <typename Operation>
int64_t Duration(Operation operation) {
    // The mark is renewed before the operation so that its first frame waits a full period; time
    // left over from an earlier mark would shorten the total the tests compare exactly.
    int64_t start = MarkTimerNow();
    operation();
    return GetZulTime() - start;
}

}  // namespace

TEST(PanelTransitions, ScoreBoardFramesAndState) {
    StartedGame game;
    StartGame(&game, true);
    ASSERT_EQ(game.started, 1);
    MatchStateRecord& m = MatchState;
    struct Case {
        const char* what;
        void (*operation)();
        uint8_t before, after;
    };
    // Frames 26 to 33 inclusive make eight, hence 8 x 41 = 328 ms. Starting from 30 must take just
    // as long, which shows that opening ignores the state it finds.
    const Case cases[] = {
        {"opening from closed", OpenScoreBoard, 0, 33},
        {"opening always starts at 26", OpenScoreBoard, 30, 33},
        {"closing from open", CloseScoreBoard, 33, 0},
        {"closing a closed board folds it from open", CloseScoreBoard, 0, 0},
    };
    for (const Case& c : cases) {
        // The state is forced for each case, so no case depends on where the one before it ended.
        m.ScoreBoardState = c.before;
        // Eight frames 41 ms apart (40 ms periods).
        EXPECT_EQ(Duration(c.operation), 8 * 41) << c.what;
        EXPECT_EQ(m.ScoreBoardState, c.after) << c.what;
    }
}

TEST(PanelTransitions, ShotAndPowerPanels) {
    StartedGame game;
    StartGame(&game, true);
    ASSERT_EQ(game.started, 1);
    MatchStateRecord& m = MatchState;
    // A phase other than the expected one, so that the check after opening can only pass if
    // OpenShotPanel set it.
    m.ShotPhase = RunningPhase;
    EXPECT_EQ(Duration(OpenShotPanel), 5 * 51);
    EXPECT_EQ(m.ShotPhase, SetUpPhase);
    EXPECT_EQ(Duration([] { CloseShotPanel(); }), 5 * 51);
    // Closing leaves the phase alone; the step to aiming is made by EnterAimPhase.
    EXPECT_EQ(m.ShotPhase, SetUpPhase);
    EnterAimPhase();
    EXPECT_EQ(m.ShotPhase, AimPhase);

    // Both gauge values differ from the 23 and -0.1 expected below, so the checks fail if opening
    // the power panel leaves either as it was.
    m.ShotPower = 3.0f;
    m.GaugeStep = 0.1f;
    m.TeamToDeliver = 1;
    m.ThrowerY = 60.0f;
    m.ViewY = 0.0f;
    EXPECT_EQ(Duration([] { OpenPowerPanel(); }), 5 * 51);
    EXPECT_EQ(m.ShotPhase, PowerPhase);
    EXPECT_EQ(m.ShotPower, 23.0f);
    EXPECT_EQ(m.GaugeStep, -0.1f);
    EXPECT_EQ(Duration([] { ClosePowerPanel(); }), 5 * 51);
    EXPECT_EQ(m.ShotPhase, PowerPhase);
}

TEST(PanelTransitions, QuitDuringTheShotPanelLeavesTheSetUpPhase) {
    StartedGame game;
    StartGame(&game, true);
    ASSERT_EQ(game.started, 1);
    MatchState.ShotPhase = RunningPhase;
    int64_t start = MarkTimerNow();
    // The quit is queued before the panel opens, so the animation meets it at once: the clock
    // stays at the mark instead of moving on 5 x 51 = 255 ms, yet the phase is still set.
    PostQuitMessage(0);
    OpenShotPanel();
    EXPECT_EQ(GetZulTime(), start);
    EXPECT_EQ(MatchState.ShotPhase, SetUpPhase);
    // The quit is still there for the main loop.
    EXPECT_EQ(MainLoop(), 0);
}

// A two-player match keeps an end count of 1 to 10 and plays 7 for any other.
TEST(MatchStart, TwoPlayerMatchKeepsEndCountsFromOneToTen) {
    StartedGame game;
    StartGame(&game, true);
    ASSERT_EQ(game.started, 1);
    // The values sit on both sides of each limit: 1 and 10 are kept, 0 and 11 become 7.
    const struct {
        uint8_t before, after;
    } cases[] = {{0, 7}, {1, 1}, {10, 10}, {11, 7}};
    for (const auto& c : cases) {
        // Put back in each round, or the screen left by the previous round would satisfy the
        // check.
        Flow.GameScreen = TrainingMenu;
        MatchState.EndCount = c.before;
        StartTwoPlayerMatch();
        EXPECT_EQ(Flow.GameScreen, TwoPlayerMatch) << (int)c.before;
        EXPECT_EQ(MatchState.EndCount, c.after) << (int)c.before;
    }
}

TEST(MatchStart, NewMatchResetsAndTheSheetIntroOpensTheFirstShotPanel) {
    StartedGame game;
    StartGame(&game, true);
    ASSERT_EQ(game.started, 1);
    MatchStateRecord& m = MatchState;
    // Every byte is made non-zero so that a field the reset skips shows up below. The fields
    // assigned after the fill are the choices that must outlive it.
    std::memset(&m, 0x5A, sizeof m);
    m.EndCount = 4;
    m.HumanTeam = 1;
    m.FirstTeam = 1;
    m.GameMode = VersusComputer;
    Flow.GameScreen = VersusSetup;
    // The palette, the screen, then the sheet intro (10 frames at 40 ms) and the shot panel.
    EXPECT_EQ(Duration(StartVersusMatch), 10 * 41 + 5 * 51);
    EXPECT_EQ(Flow.GameScreen, VersusMatch);
    EXPECT_EQ(m.SpinSetting, 14.0f);
    EXPECT_EQ(m.DeliveryNumber, 1);
    EXPECT_EQ(m.DeliveryIndex, 0);
    for (const Stone& s : m.Stones) {
        EXPECT_EQ(s.inPlay, 0);
        EXPECT_EQ(s.moving, 0);
        EXPECT_EQ(s.spinFrame, 0.0f);
    }
    for (const auto& end : m.EndScores) EXPECT_EQ(end[0] | end[1], 0);
    // Follows FirstTeam, set to 1 above; a plain reset to 0 would fail here.
    EXPECT_EQ(m.TeamToDeliver, 1);
    EXPECT_EQ(m.AimX, 119.0f);
    EXPECT_EQ(m.AimY, 1742.0f);
    EXPECT_EQ(m.LineEndX, 119.0f);
    EXPECT_EQ(m.LineEndY, 1976.0f);
    EXPECT_EQ(m.ThrowerY, 60.0f);
    EXPECT_EQ(m.ThrowerSpeed, 12.0f);
    EXPECT_EQ(m.BrushPhase, 0.0f);
    EXPECT_EQ(m.CurrentEnd, 0);
    EXPECT_EQ(m.ShotPhase, SetUpPhase);
    EXPECT_EQ(m.ViewY, 1655.0f);
    EXPECT_EQ(m.ScoreBoardState, 0);
    EXPECT_EQ(m.MarkerFrame, 0);
    // Not touched by the reset.
    EXPECT_EQ(m.EndCount, 4);
    EXPECT_EQ(m.HumanTeam, 1);
    EXPECT_EQ(m.GameMode, VersusComputer);
    // The screen shows the end of the sheet: its last 320 rows under the shot panel's band.
    const uint16_t* display = PlatformDisplayPixels();
    // The top 185 rows hold 44400 pixels and more than 36000 must be non-zero, so black details
    // pass but 35 blank rows do not.
    int lit = 0;
    for (int i = 0; i < 240 * 185; i++) lit += display[i] != 0;
    EXPECT_GT(lit, 240 * 150);
}

TEST(MatchStart, AMissingMatchPaletteStartsNothing) {
    StartedGame game;
    StartGame(&game, true);
    ASSERT_EQ(game.started, 1);
    // Removed only after start-up has succeeded, so the failure comes from starting the match.
    RemoveFile(game.dir, "picture/cl_rk.mpf");
    Flow.GameScreen = TrainingMenu;
    // A reset would write 1 here, so a surviving 9 shows the match state was not touched.
    MatchState.DeliveryNumber = 9;
    testing::internal::CaptureStderr();
    StartTrainingMatch();
    std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_EQ(messages, "Open file : Fail: " + game.dir.path.string() + "\\picture\\cl_rk.mpf\n");
    EXPECT_EQ(Flow.GameScreen, TrainingMenu);
    EXPECT_EQ(MatchState.DeliveryNumber, 9);
}
