// The computer's shot selection for given layouts and clock seeds, and the turn check.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "computer/computer_record.h"
#include "computer/computer_turn.h"
#include "computer/shot_selection.h"
#include "match_fixture.h"
#include "stage/match_state.h"

using namespace matchtest;

static int64_t SelectionClock;
static int64_t SelectionClockValue() { return SelectionClock; }

struct ComputerShot_ : MatchTest {
    void SetUp() override {
        MatchTest::SetUp();
        LiveMatch.Clock = SelectionClockValue;
        MatchState.HumanTeam = 0;
        MatchState.SweepStrength = 36;
    }
    void Choose(int deliveryIndex, int64_t clock) {
        MatchState.DeliveryIndex = (uint8_t)deliveryIndex;
        SelectionClock = clock;
        ChooseComputerShot();
    }
};

static bool IsTenth(float value, float low, float high) {
    if (value < low - 1e-4f || value > high + 1e-4f) return false;
    float tenths = (value - low) * 10.0f;
    return std::fabs(tenths - std::round(tenths)) < 1e-3f;
}

TEST_F(ComputerShot_, EmptySheetOpeningDrawIsClearAtOnce) {
    int swept = 0, unswept = 0;
    for (int64_t clock = 0; clock < 400; clock += 7) {
        SetUp();
        Choose(0, clock);
        EXPECT_GE(Computer.shot.aimX, 81.0f);
        EXPECT_LE(Computer.shot.aimX, 156.0f);
        EXPECT_EQ(Computer.shot.aimY, 1644.0f);
        EXPECT_EQ(Computer.shot.spin, 14.0f);
        EXPECT_TRUE(IsTenth(Computer.shot.power, 7.3f, 8.5f)) << Computer.shot.power;
        if (Computer.shot.power < 8.1f) {
            swept++;
            EXPECT_EQ(MatchState.SweepMode, SweepStraight);
            EXPECT_EQ(MatchState.SweeperOneOn + MatchState.SweeperTwoOn, 2);
            EXPECT_EQ(MatchState.SweepBoost, (float)MatchState.SweepStrength * 8.333333e-06f);
        } else {
            unswept++;
            EXPECT_EQ(MatchState.SweepMode, SweepNone);
            EXPECT_EQ(MatchState.SweepStrength, 36);
        }
    }
    EXPECT_GT(swept, 0);
    EXPECT_GT(unswept, 0);
}

TEST_F(ComputerShot_, FirstAttemptUsesTheClockSeededSequence) {
    Choose(0, 4242);
    RandomState random;
    RandomSeed(&random, 4242);
    int x = RandomNext(&random) % 76;
    int power = RandomNext(&random) % 13;
    EXPECT_EQ(Computer.shot.aimX, (float)(81 + x));
    EXPECT_EQ(Computer.shot.power, (float)power * 0.1f + 7.3f);
    ComputerShotRecord first = Computer.shot;
    SetUp();
    Choose(0, 4242);
    EXPECT_EQ(std::memcmp(&first, &Computer.shot, sizeof first), 0);
}

TEST_F(ComputerShot_, TakeOutOfAHumanStoneNearTheButton) {
    PlaceStone(1, 0, 119.0f, 1692.0f);  // 50 from the button
    Choose(2, 99);
    EXPECT_EQ(Computer.shot.aimX, 119.0f);
    EXPECT_EQ(Computer.shot.aimY, 1692.0f);
    EXPECT_EQ(Computer.shot.spin, 14.0f);
    EXPECT_TRUE(IsTenth(Computer.shot.power, 15.7f, 18.9f));
    EXPECT_EQ(MatchState.SweepMode, SweepNone);
}

TEST_F(ComputerShot_, TakeOutLimitsAreStrict) {
    struct Case {
        int index;
        float distance;
        int takeOut;
    } cases[] = {{0, 88.0f, 0}, {3, 87.5f, 1}, {8, 44.0f, 0}, {11, 43.5f, 1}, {9, 60.0f, 0}};
    for (const Case& c : cases) {
        SetUp();
        PlaceStone(c.index == 0 ? 1 : 0, 0, 119.0f, 1742.0f - c.distance);
        Choose(c.index, 5);
        EXPECT_EQ(Computer.shot.power >= 15.7f, c.takeOut == 1) << c.index << " " << c.distance;
    }
}

TEST_F(ComputerShot_, MiddleAndClosingDeliveriesNeverTakeOut) {
    for (int index : {4, 5, 6, 7, 12, 13, 14, 15}) {
        for (int64_t clock : {1, 77, 5000}) {
            SetUp();
            PlaceStone(0, 0, 119.0f, 1742.0f);
            Choose(index, clock);
            EXPECT_LT(Computer.shot.power, 10.1f) << index;
        }
    }
}

TEST_F(ComputerShot_, PathBlockedSamplesDownToRow1450) {
    Computer.shot.aimX = 119.0f;
    Computer.shot.aimY = 1700.0f;
    PlaceStone(0, 0, 119.0f, 1700.0f);
    EXPECT_EQ(PathBlocked(MatchState, Computer.shot.aimX, Computer.shot.aimY, 0), 0);
    EXPECT_EQ(PathBlocked(MatchState, Computer.shot.aimX, Computer.shot.aimY, 5), 1);  // a stone on the aim point blocks
    PlaceStone(1, 1, 119.0f, 1476.0f);
    EXPECT_EQ(PathBlocked(MatchState, Computer.shot.aimX, Computer.shot.aimY, 0), 1);  // the sample on row 1490 is within 16
    MatchState.Stones[1].y = 1444.0f;
    EXPECT_EQ(PathBlocked(MatchState, Computer.shot.aimX, Computer.shot.aimY, 0), 0);  // 16 rows nearer the thrower than the last sample
    MatchState.Stones[1].y = 1600.0f;
    MatchState.Stones[1].x = 135.0f;
    EXPECT_EQ(PathBlocked(MatchState, Computer.shot.aimX, Computer.shot.aimY, 0), 0);
    MatchState.Stones[1].x = 134.9f;
    EXPECT_EQ(PathBlocked(MatchState, Computer.shot.aimX, Computer.shot.aimY, 0), 1);
    // Aimed at row 1690, the last sample lies on row 1450 itself: it is tested.
    Computer.shot.aimY = 1690.0f;
    MatchState.Stones[0].y = 1690.0f;
    MatchState.Stones[1].x = 119.0f;
    MatchState.Stones[1].y = 1435.0f;
    EXPECT_EQ(PathBlocked(MatchState, Computer.shot.aimX, Computer.shot.aimY, 0), 1);
    MatchState.Stones[1].y = 1434.0f;
    EXPECT_EQ(PathBlocked(MatchState, Computer.shot.aimX, Computer.shot.aimY, 0), 0);
}

TEST_F(ComputerShot_, BlockedTakeOutFallsBackToTheDraw) {
    PlaceStone(1, 0, 119.0f, 1700.0f);
    PlaceStone(3, 1, 119.0f, 1600.0f);  // the computer's own guard on the line
    Choose(2, 31);
    EXPECT_LT(Computer.shot.power, 8.6f);
    EXPECT_EQ(Computer.shot.aimY, 1644.0f);
}

// Three stones on row 1644 block every opening draw, so the side curl decides.
static void BlockOpeningDraws() {
    PlaceStone(5, 1, 90.0f, 1644.0f);
    PlaceStone(6, 1, 120.0f, 1644.0f);
    PlaceStone(7, 1, 150.0f, 1644.0f);
}

TEST_F(ComputerShot_, SideCurlGoesRightWhenTheLeftIsFuller) {
    BlockOpeningDraws();
    PlaceStone(8, 1, 80.0f, 1700.0f);
    PlaceStone(9, 1, 100.0f, 1700.0f);  // left 3, right 2
    Choose(0, 1234);
    EXPECT_EQ(Computer.shot.aimX, 214.0f);
    EXPECT_GE(Computer.shot.spin, 5.0f);
    EXPECT_LE(Computer.shot.spin, 7.0f);
    EXPECT_GE(Computer.shot.aimY, 1527.0f);
    EXPECT_LE(Computer.shot.aimY, 1600.0f);
    if (Computer.shot.power < 8.1f) {
        EXPECT_EQ(MatchState.SweepMode, SweepLeft);
        EXPECT_EQ(MatchState.SweepDrift, (float)MatchState.SweepStrength * 0.001f);
        EXPECT_EQ(MatchState.SweepBoost, (float)MatchState.SweepStrength * 5.555556e-06f);
    }
}

TEST_F(ComputerShot_, SideCurlGoesLeftOnATie) {
    BlockOpeningDraws();
    PlaceStone(8, 1, 80.0f, 1700.0f);  // left 2, right 2
    for (int64_t clock : {1, 2, 3, 4, 5, 6}) {
        Choose(0, clock);
        EXPECT_EQ(Computer.shot.aimX, 25.0f);
        EXPECT_GE(Computer.shot.spin, 21.0f);
        if (Computer.shot.power < 8.1f) {
            EXPECT_EQ(MatchState.SweepMode, SweepRight);
            EXPECT_EQ(MatchState.SweepDrift, (float)(-MatchState.SweepStrength) * 0.001f);
        }
    }
}

// The opening side curl sweeps only below a power of 8.1: seeds whose power draw r(13) is 7, 8 and
// 9 (powers 8.0, 8.1 and 8.2), found with the runtime's own generator in the curl's draw order
// (row, spin, power, strength).
TEST_F(ComputerShot_, OpeningSideCurlSweepsOnlyBelowItsThreshold) {
    for (int wanted : {7, 8, 9}) {
        int64_t clock = 0;
        int strength = -1;
        for (; clock < 100000; clock++) {
            RandomState random;
            RandomSeed(&random, (UINT)clock);
            RandomNext(&random);
            RandomNext(&random);
            if (RandomNext(&random) % 13 != wanted) continue;
            strength = RandomNext(&random) % 70;
            break;
        }
        ASSERT_GE(strength, 0) << wanted;
        SetUp();
        BlockOpeningDraws();
        PlaceStone(8, 1, 80.0f, 1700.0f);  // left 2, right 2: the left side
        MatchState.SweepDrift = 0.75f;
        Choose(0, clock);
        const float power = (float)wanted * 0.1f + 7.3f;
        EXPECT_EQ(Computer.shot.aimX, 25.0f) << wanted;
        EXPECT_EQ(Computer.shot.power, power) << wanted;
        if (wanted < 8) {
            EXPECT_EQ(MatchState.SweepMode, SweepRight) << wanted;
            EXPECT_EQ(MatchState.SweepStrength, strength) << wanted;
            EXPECT_EQ(MatchState.SweepDrift, (float)(-strength) * 0.001f) << wanted;
        } else {
            // The blocked draws may have left their straight pattern; the drift, which only a
            // curl's sweeping writes, is untouched.
            EXPECT_NE(MatchState.SweepMode, SweepRight) << wanted;
            EXPECT_EQ(MatchState.SweepDrift, 0.75f) << wanted;
        }
    }
}

TEST_F(ComputerShot_, ClosingSideCurlNeverSweepsAndKeepsEarlierValues) {
    // Closing draws aim at x 96..140, rows 1719..1767: a wall of stones there blocks them all.
    int slot = 0;
    for (float x = 100.0f; x <= 140.0f && slot < 4; x += 30.0f) {
        PlaceStone(slot++, 1, x, 1730.0f);
        PlaceStone(slot++, 1, x, 1760.0f);
    }
    MatchState.SweepStrength = 12;
    MatchState.SweepBoost = 0.5f;
    MatchState.SweepDrift = -0.25f;
    Choose(12, 8);
    // One wall stone on each side counts (rows 1730); those at 1760 lie beyond row 1743: a tie
    // plays the left side.
    EXPECT_EQ(Computer.shot.aimX, 50.0f);
    EXPECT_EQ(Computer.shot.spin, 23.0f);
    EXPECT_EQ(MatchState.SweepMode, SweepNone);
    EXPECT_EQ(MatchState.SweepStrength, 12);
    EXPECT_EQ(MatchState.SweepBoost, 0.5f);
    EXPECT_EQ(MatchState.SweepDrift, -0.25f);
}

// The side of a curl follows the counts L (x 64 to 120, both open) and R (x from 120 to below 176)
// of stones in play with rows strictly between 1548 and 1743: the right side only when L > R.
// The closing wall blocks every closing draw and counts one stone on each side; the extra stones
// lie on either side of each edge of the counted area.
TEST_F(ComputerShot_, SideCurlCountsStonesInsideItsAreaAndPlaysRightOnlyWhenTheLeftIsFuller) {
    struct Extra {
        uint8_t team;
        float x, y;
        bool inPlay;
    };
    struct Case {
        const char* what;
        std::vector<Extra> extra;
        bool right;
    } cases[] = {
        {"the wall alone: 1 to 1", {}, false},
        {"one more on the left", {{0, 80.0f, 1600.0f, true}}, true},
        {"one more on the left, of the computer's team", {{1, 80.0f, 1600.0f, true}}, true},
        {"one more on the left but out of play", {{0, 80.0f, 1600.0f, false}}, false},
        {"x 119 is on the left", {{0, 119.0f, 1600.0f, true}}, true},
        {"x 120 is on the right: 2 to 2", {{0, 80.0f, 1600.0f, true}, {0, 120.0f, 1600.0f, true}}, false},
        {"x 64 is in neither", {{0, 64.0f, 1600.0f, true}}, false},
        {"x 65 is on the left", {{0, 65.0f, 1600.0f, true}}, true},
        {"row 1548 is outside", {{0, 80.0f, 1548.0f, true}}, false},
        {"row 1549 is inside", {{0, 80.0f, 1549.0f, true}}, true},
        {"row 1743 is outside", {{0, 80.0f, 1743.0f, true}}, false},
        {"row 1742 is inside", {{0, 80.0f, 1742.0f, true}}, true},
        {"2 to 1, and x 176 is in neither", {{0, 80.0f, 1600.0f, true}, {0, 176.0f, 1600.0f, true}}, true},
        {"2 to 1, and x 175 evens it", {{0, 80.0f, 1600.0f, true}, {0, 175.0f, 1600.0f, true}}, false},
    };
    for (const Case& c : cases) {
        SetUp();
        int slot = 0;
        for (float x : {100.0f, 130.0f}) {
            PlaceStone(slot++, 1, x, 1730.0f);
            PlaceStone(slot++, 1, x, 1760.0f);
        }
        for (const Extra& e : c.extra) {
            PlaceStone(slot, e.team, e.x, e.y);
            MatchState.Stones[slot++].inPlay = e.inPlay;
        }
        Choose(12, 8);
        EXPECT_EQ(Computer.shot.aimX, c.right ? 190.0f : 50.0f) << c.what;
        EXPECT_EQ(Computer.shot.spin, c.right ? 5.0f : 23.0f) << c.what;
    }
}

TEST_F(ComputerShot_, TurnCheckGivesTheFirstStoneToTheFirstTeam) {
    struct Case {
        uint8_t human, first, humanTurn;
    } cases[] = {{0, 0, 1}, {1, 1, 1}, {0, 1, 0}, {1, 0, 0}};
    for (const Case& c : cases) {
        SetUp();
        MatchState.HumanTeam = c.human;
        MatchState.FirstTeam = c.first;
        Computer.shot = ComputerShotRecord{};
        ComputerTurnCheck();
        EXPECT_EQ(MatchState.HumanTurn, c.humanTurn);
        EXPECT_EQ(Computer.shot.spin != 0.0f, c.humanTurn == 0);  // a selection ran
    }
}
