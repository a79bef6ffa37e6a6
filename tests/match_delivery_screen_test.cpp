// A delivery on the headless display with the generated game folder: the release frame shows the
// thrower, the sliding stone, the sweepers and the readouts, and a whole delivery through the
// real handlers reaches the next delivery's set-up.
#include <filesystem>

#include "computer/shot_selection.h"
#include "match/delivery.h"
#include "match/match_drawing.h"
#include "match/match_progress.h"
#include "match/scoring.h"
#include "match_fixture.h"
#include "rules/stone_motion.h"
#include "shell/main_loop.h"
#include "shell/startup.h"
#include "shot/set_up_phase.h"
#include "stage/match_state.h"
#include "test_support.h"

using namespace matchtest;

namespace {

struct DeliveryScreen : ::testing::Test {
    test::ScratchDir dir;
    void SetUp() override {
        ASSERT_TRUE(StartOnGameFolder(dir))
            << "no game folder at " << GLISSARA_GAMEDIR << " (the gamedata target makes it)";
        ASSERT_FALSE(HasFailure());
        MatchState.EndCount = 7;
    }
};

std::vector<uint16_t> Screen() {
    const uint16_t* pixels = PlatformDisplayPixels();
    return std::vector<uint16_t>(pixels, pixels + 240 * 320);
}

// Pixels of the rectangle (clipped to the screen) that differ between two frames.
int Differing(const std::vector<uint16_t>& a, const std::vector<uint16_t>& b, int left, int top, int right,
              int bottom) {
    int count = 0;
    for (int y = std::max(top, 0); y <= std::min(bottom, 319); y++) {
        for (int x = std::max(left, 0); x <= std::min(right, 239); x++)
            count += a[y * 240 + x] != b[y * 240 + x];
    }
    return count;
}

}  // namespace

TEST_F(DeliveryScreen, ReleaseFrameShowsThrowerStoneSweepersAndReadouts) {
    PrepareShot(1, 1, 9.0f, 18.0f, 119.0f, 1742.0f);
    SetComputerSweep(SweepStraight, 40);
    ReleaseLoopState state;
    BeginRelease(MatchState, 1, &state);
    // The frames of the release loop up to the third free tick, drawn and presented as its step does.
    for (int tick = 1; tick <= 50; tick++) {
        AdvanceReleaseTick(&state, &kNoSweepInput);
        DrawReleaseScene();
        PresentFullScreen();
    }
    std::vector<uint16_t> frame = Screen();
    const ReleaseSceneRecord scene = LiveMatch.ReleaseScene;
    DrawSheetWindow(scene.viewY);
    PresentFullScreen();
    std::vector<uint16_t> sheet = Screen();

    int stoneX = TruncToInt(scene.stoneX), stoneY = TruncToInt(scene.stoneY - scene.viewY);
    int throwerY = TruncToInt(scene.throwerY - scene.viewY);
    EXPECT_GT(Differing(frame, sheet, stoneX - 7, stoneY - 7, stoneX + 7, stoneY + 7), 20) << "stone";
    EXPECT_GT(Differing(frame, sheet, 132, throwerY - 44, 171, throwerY + 31), 50) << "thrower";
    for (int n = 0; n < 2; n++) {
        ASSERT_EQ(LiveMatch.SweepScene.sweeperDrawn[n], 1);
        int x = LiveMatch.SweepScene.sweeperX[n],
            y = LiveMatch.SweepScene.sweeperY[n] - TruncToInt(scene.viewY);
        EXPECT_GT(Differing(frame, sheet, x - 12, y - 12, x + 12, y + 12), 20) << "sweeper " << n;
    }
    EXPECT_GT(Differing(frame, sheet, 35, 10, 117, 52), 100) << "readouts";
    EXPECT_GT(Differing(frame, sheet, 38, 67, 97, 121), 100) << "sweep pad";
    EXPECT_GT(Differing(frame, sheet, 188, 55, 196, 140), 50) << "slider";
}

TEST_F(DeliveryScreen, WholeDeliveryThroughTheHandlersReachesTheNextSetUp) {
    PrepareShot(1, 0, 9.6f, 14.0f, 119.0f, 1742.0f);
    MatchState.HumanTurn = 1;
    DeliverStone(0);
    ASSERT_EQ(MatchState.ShotPhase, RunningPhase);
    EXPECT_LT(MatchState.ThrowerSpeed, 0.0f);
    int ticks = 0;
    while (MatchState.ShotPhase == RunningPhase && ticks < 2000) {
        RunningTick();
        ticks++;
    }
    EXPECT_EQ(ticks, 390);
    EXPECT_EQ(MatchState.ShotPhase, SetUpPhase);
    EXPECT_EQ(MatchState.DeliveryNumber, 2);
    EXPECT_EQ(MatchState.TeamToDeliver, 1);
    EXPECT_EQ(MatchState.HumanTurn, 0);
    EXPECT_EQ(MatchState.ViewY, 1655.0f);
    EXPECT_EQ(MatchState.Stones[0].inPlay, 1);
    EXPECT_EQ(MatchState.Stones[0].y, 0x1.b4894ap+10f);  // the golden draw's rest, as headless
}

// The pen held from the start: the scoring pan still runs to the scoring view, the presentation
// ends before its first frame, and after the seventh end of seven the match closes.
TEST_F(DeliveryScreen, SeventhEndScoringClosesTheMatch) {
    MatchStateRecord& m = MatchState;
    m.GameMode = VersusComputer;
    m.HumanTeam = 0;
    m.FirstTeam = 1;
    m.CurrentEnd = 6;
    m.DeliveryNumber = 16;
    m.DeliveryIndex = 15;
    m.ViewY = 1655.0f;
    PlaceStone(4, 1, 119.0f, 1730.0f);  // an even slot: the first team's, red
    PlaceStone(9, 0, 119.0f, 1800.0f);
    MouseManage(WM_LBUTTONDOWN, 100 | (100u << 16));
    EXPECT_EQ(NextDelivery(), 0);
    EXPECT_EQ(m.EndScores[6][1], 1);
    EXPECT_EQ(m.EndScores[6][0], 0);
    EXPECT_EQ(m.FirstTeam, 1);
    EXPECT_EQ(m.CurrentEnd, 7);
    EXPECT_EQ(m.ShotPhase, ResultsPhase);
    EXPECT_EQ(m.ViewY, 320.0f);
    EXPECT_EQ(m.Stones[4].inPlay, 0);
}

TEST_F(DeliveryScreen, ScoringPanIsNotShortenedByTheStylus) {
    MatchState.ViewY = 1655.0f;
    PlaceStone(0, 0, 119.0f, 1742.0f);
    MouseManage(WM_LBUTTONDOWN, 100 | (100u << 16));
    ScoreEnd();
    EXPECT_EQ(MatchState.ViewY, kScoringViewY);
    EXPECT_EQ(MatchState.EndScores[0][0], 1);
}

// Each turn starts with the marker on the button: a stone there stays in sight through every frame
// of the marker's turn, and the marker still shows round it.
TEST_F(DeliveryScreen, AStoneOnTheButtonStaysVisibleUnderTheAimMarker) {
    MatchStateRecord& m = MatchState;
    m.GameMode = TwoPlayer;
    m.DeliveryNumber = 2;
    m.DeliveryIndex = 1;
    m.TeamToDeliver = 1;
    ResetAimAndThrower(m);
    m.ViewY = 1655.0f;
    m.ShotPhase = SetUpPhase;
    m.MarkerFrame = 0;
    m.SpinSetting = 14.0f;
    Stone& target = m.Stones[0];
    target.team = 0;
    target.x = kButtonX;
    target.y = kButtonY;
    target.spinFrame = 0.0f;
    const int cx = 119, cy = 1742 - 1655;
    for (int frame = 0; frame < 20; frame++) {
        auto draw = [&](int inPlay) {
            m.MarkerFrame = (uint8_t)frame;
            target.inPlay = inPlay;
            DrawSheetWindow(m.ViewY);
            SetUpPhaseTick();
            return Screen();
        };
        std::vector<uint16_t> withStone = draw(1), without = draw(0);
        DrawSheetWindow(m.ViewY);
        PresentFullScreen();
        std::vector<uint16_t> sheet = Screen();
        // The stone's middle (radius 4, 49 pixels and more) shows the stone, not the marker.
        EXPECT_GE(Differing(withStone, without, cx - 4, cy - 4, cx + 4, cy + 4), 45) << "frame " << frame;
        EXPECT_GT(Differing(without, sheet, cx - 10, cy - 10, cx + 10, cy + 10), 120) << "marker, frame " << frame;
    }
}
