// The computer's delivery through its three phase handlers on the headless display with the
// generated game folder: pauses, the line and the pan, the power panels, the release with its
// sweeping, the stylus and keys having no effect, and the stone's rest matching the headless
// simulation of the same shot.
#include "shot/computer_phases.h"

#include <filesystem>

#include "computer/computer_level.h"
#include "computer/computer_record.h"
#include "computer/computer_turn.h"
#include "computer/hard_search.h"
#include "computer/shot_selection.h"
#include "match/delivery.h"
#include "match/headless_delivery.h"
#include "match_fixture.h"
#include "rules/sheet_math.h"
#include "screens/match_dispatch.h"
#include "shell/main_loop.h"
#include "shell/startup.h"
#include "shot/set_up_phase.h"
#include "stage/flow.h"
#include "stage/match_state.h"
#include "stage/sound_switches.h"
#include "test_support.h"

using namespace matchtest;

namespace {

struct ComputerPhases : ::testing::Test {
    test::ScratchDir dir;
    void SetUp() override {
        ASSERT_TRUE(StartOnGameFolder(dir))
            << "no game folder at " << GLISSARA_GAMEDIR << " (the gamedata target makes it)";
        ASSERT_FALSE(HasFailure());
        MatchStateRecord& m = MatchState;
        m.GameMode = VersusComputer;
        m.EndCount = 7;
        m.HumanTeam = 0;
        m.ShotPhase = SetUpPhase;
        m.HumanTurn = 0;
        m.ViewY = kViewYMax;
        // A strength that a human release would reset to 36 and a take-out keeps.
        m.SweepStrength = 12;
        // A blue stone in the house: the computer (red, delivering second) has a take-out to try.
        PlaceStone(0, 0, 110.0f, 1730.0f);
        PrepareShot(2, 0, 0.0f, kNoSpin, kButtonX, kButtonY);
        Flow.GameScreen = VersusMatch;
    }
};

struct SweepChoice {
    uint8_t mode, one, two;
    int32_t strength;
    float boost;
};
SweepChoice Sweep() {
    const MatchStateRecord& m = MatchState;
    return {m.SweepMode, m.SweeperOneOn, m.SweeperTwoOn, m.SweepStrength, m.SweepBoost};
}
bool operator==(const SweepChoice& a, const SweepChoice& b) {
    return a.mode == b.mode && a.one == b.one && a.two == b.two && a.strength == b.strength &&
           a.boost == b.boost;
}

}  // namespace

// With the pen held on the shot panel's menu and spin buttons and the match-end key held, the
// three handlers still go set-up → aim → power → release with the computer's own values; the
// marker stays on the button, and the stone comes to rest where the headless simulation of the
// same shot puts it.
TEST_F(ComputerPhases, WholeDeliveryIgnoresStylusAndKeysAndMatchesTheSimulation) {
    MatchStateRecord& m = MatchState;
    MouseManage(WM_LBUTTONDOWN, 200u | (228u << 16));  // the shot panel's menu button
    KeyManage(WM_KEYDOWN, 0xC3);                       // the match-end key
    const uint8_t endScores[kMaxEnds][2] = {};

    int64_t start = GetZulTime();
    VersusMatchTick();
    EXPECT_EQ(m.ShotPhase, AimPhase);
    // The 500 ms pause and the shot panel's five closing frames at 50 ms.
    EXPECT_GE(GetZulTime() - start, 500 + 4 * 50);
    EXPECT_EQ(m.SpinSetting, Computer.shot.spin);
    EXPECT_EQ(Computer.shot.aimX, 110.0f) << "the take-out at the blue stone";
    EXPECT_EQ(m.AimX, kButtonX);
    EXPECT_EQ(m.AimY, kButtonY);
    EXPECT_EQ(CheckClick(), 0) << "no button latched";
    const ComputerShotRecord shot = Computer.shot;
    const SweepChoice chosen = Sweep();

    VersusMatchTick();
    EXPECT_EQ(m.ShotPhase, PowerPhase);
    EXPECT_EQ(m.LineEndY, kTargetLineY);
    EXPECT_EQ(m.LineEndX, LineEndXForAim(shot.aimX, shot.aimY));
    EXPECT_EQ(m.ViewY, 0.0f) << "panned back to the thrower";
    EXPECT_EQ(m.ShotPower, 23.0f);
    EXPECT_EQ(m.GaugeStep, -0.1f);
    const MatchStateRecord beforeRelease = MatchState;

    // The pen is lifted before the stone runs, so that the sweeping controls stay untouched.
    start = GetZulTime();
    MouseManage(WM_LBUTTONUP, 200u | (228u << 16));
    VersusMatchTick();
    EXPECT_GE(GetZulTime() - start, 500 + 4 * 50);
    EXPECT_EQ(m.ShotPhase, RunningPhase);
    EXPECT_EQ(m.ShotPower, shot.power);
    EXPECT_TRUE(Sweep() == chosen) << "the release keeps the computer's sweeping";
    EXPECT_EQ(m.Stones[1].inPlay, 1);
    EXPECT_EQ(m.AimX, kButtonX);

    int ticks = 0;
    while (m.ShotPhase == RunningPhase && ticks < 5000) {
        VersusMatchTick();
        ticks++;
    }
    ASSERT_EQ(m.ShotPhase, SetUpPhase);
    EXPECT_EQ(m.HumanTurn, 1) << "the human's turn follows";
    EXPECT_EQ(memcmp(m.EndScores, endScores, sizeof endScores), 0) << "the match-end key did nothing";
    const MatchStateRecord played = MatchState;

    MatchState = beforeRelease;
    MatchState.ShotPower = shot.power;
    HeadlessDeliveryResult result;
    RunDeliveryHeadless(1, 100000, &result);
    ASSERT_EQ(result.completed, 1);
    for (int slot = 0; slot < 2; slot++) {
        EXPECT_EQ(played.Stones[slot].inPlay, MatchState.Stones[slot].inPlay) << slot;
        EXPECT_EQ(played.Stones[slot].x, MatchState.Stones[slot].x) << slot;
        EXPECT_EQ(played.Stones[slot].y, MatchState.Stones[slot].y) << slot;
    }
}

// HARD chooses in the same set-up step, after the same pause, and the clock does not move while
// it searches: the set-up tick takes exactly as long as NORMAL's. The stone it throws comes to
// rest where its own trial of that shot put it.
TEST_F(ComputerPhases, HardSearchesWithinTheSamePausesAndThrowsWhatItTried) {
    MatchStateRecord& m = MatchState;
    LiveMatch.Clock = FixedClock;  // the same choice whatever the library clock reads
    const MatchStateRecord initial = MatchState;
    const uint8_t effects = GetEffectsOn();

    Computer.level = LevelNormal;
    int64_t start = GetZulTime();
    VersusMatchTick();
    const int64_t normalTook = GetZulTime() - start;
    ASSERT_EQ(m.ShotPhase, AimPhase);

    // What the search finds and what its trial of that shot leaves on the sheet.
    MatchState = initial;
    ChooseHardShot();
    const ComputerShotRecord found = Computer.shot;
    const SweepChoice foundSweep = Sweep();
    m.SpinSetting = found.spin;
    m.LineEndY = kTargetLineY;
    m.LineEndX = LineEndXForAim(found.aimX, found.aimY);
    m.ShotPower = found.power;
    HeadlessDeliveryResult result;
    RunDeliveryHeadless(1, 100000, &result);
    ASSERT_EQ(result.completed, 1);
    const MatchStateRecord tried = MatchState;

    MatchState = initial;
    Computer.level = LevelHard;
    start = GetZulTime();
    VersusMatchTick();
    EXPECT_EQ(GetZulTime() - start, normalTook);
    EXPECT_EQ(m.ShotPhase, AimPhase);
    EXPECT_EQ(GetEffectsOn(), effects);
    EXPECT_EQ(Computer.shot.aimX, found.aimX);
    EXPECT_EQ(Computer.shot.aimY, found.aimY);
    EXPECT_EQ(Computer.shot.power, found.power);
    EXPECT_EQ(m.SpinSetting, found.spin);
    EXPECT_TRUE(Sweep() == foundSweep);
    VersusMatchTick();
    VersusMatchTick();
    int ticks = 0;
    while (m.ShotPhase == RunningPhase && ticks < 5000) {
        VersusMatchTick();
        ticks++;
    }
    Computer.level = LevelNormal;
    ASSERT_EQ(m.ShotPhase, SetUpPhase);
    for (int slot = 0; slot < 2; slot++) {
        EXPECT_EQ(m.Stones[slot].inPlay, tried.Stones[slot].inPlay) << slot;
        EXPECT_EQ(m.Stones[slot].x, tried.Stones[slot].x) << slot;
        EXPECT_EQ(m.Stones[slot].y, tried.Stones[slot].y) << slot;
    }
}

// Who delivers the first two stones of an end, through the turn check and the dispatcher.
TEST(ComputerTurnOrder, FirstTwoDeliveriesByHumanTeamAndFirstTeam) {
    struct Case {
        uint8_t human, first;
        PhaseHandler firstStone, secondStone;
    } cases[] = {
        {0, 0, SetUpPhaseTick, ComputerSetUpTick},
        {1, 1, SetUpPhaseTick, ComputerSetUpTick},
        {0, 1, ComputerSetUpTick, SetUpPhaseTick},
        {1, 0, ComputerSetUpTick, SetUpPhaseTick},
    };
    for (const Case& c : cases) {
        MatchState = MatchStateRecord{};
        MatchState.HumanTeam = c.human;
        MatchState.FirstTeam = c.first;
        ComputerTurnCheck();
        EXPECT_EQ(VersusHandler(SetUpPhase, MatchState.HumanTurn), c.firstStone)
            << (int)c.human << (int)c.first;
        // The running phase flips the turn after every delivery.
        EXPECT_EQ(VersusHandler(SetUpPhase, (uint8_t)(1 - MatchState.HumanTurn)), c.secondStone);
    }
}
