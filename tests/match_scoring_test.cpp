// End scoring, the close of an end and the per-delivery resets.
#include <cstring>

#include "match/match_progress.h"
#include "match/scoring.h"
#include "match_fixture.h"
#include "rules/end_points.h"
#include "rules/match_progress.h"

using namespace matchtest;

using MatchScoring = MatchTest;

// A stone of the given slot at distance d straight in front of the button.
static void StoneAt(int slot, float distance) {
    PlaceStone(slot, (uint8_t)(slot % 2), kButtonX, kButtonY - distance);
}

struct ScoreCase {
    const char* what;
    float even[3];  // distances of stones in slots 0, 2, 4 (0: no stone)
    float odd[3];   // slots 1, 3, 5
    int evenPoints, oddPoints;
};

TEST_F(MatchScoring, NearestSideScoresTheStonesInsideTheOthersNearest) {
    const ScoreCase cases[] = {
        {"one inside the other side's nearest", {30.0f, 80.0f, 0}, {50.0f, 70.0f, 0}, 1, 0},
        {"other side outside the house", {20.0f, 40.0f, 0}, {90.0f, 0, 0}, 2, 0},
        {"odd side nearest", {60.0f, 0, 0}, {10.0f, 20.0f, 61.0f}, 0, 2},
        {"exactly 88.0 does not count", {88.0f, 0, 0}, {0, 0, 0}, 0, 0},
        {"87.99 counts", {87.99f, 0, 0}, {0, 0, 0}, 1, 0},
        {"equal nearest distances: blank end", {40.0f, 10.0f, 0}, {10.0f, 30.0f, 0}, 0, 0},
        {"nothing in the house", {100.0f, 0, 0}, {95.0f, 0, 0}, 0, 0},
    };
    for (const ScoreCase& c : cases) {
        ResetMatch();
        MatchState.FirstTeam = 1;
        MatchState.CurrentEnd = 3;
        MatchState.EndScores[3][0] = 9;
        for (int i = 0; i < 3; i++) {
            if (c.even[i] != 0) StoneAt(2 * i, c.even[i]);
            if (c.odd[i] != 0) StoneAt(2 * i + 1, c.odd[i]);
        }
        EndMarkers markers;
        CountEndPoints(MatchState, &markers);
        // Even slots are the first team's (red here).
        EXPECT_EQ(MatchState.EndScores[3][1], c.evenPoints) << c.what;
        EXPECT_EQ(MatchState.EndScores[3][0], c.oddPoints) << c.what;
        int marked = 0;
        for (int i = 0; i < 8; i++) marked += markers.y[i] != 0.0f;
        EXPECT_EQ(marked, c.evenPoints + c.oddPoints) << c.what;
    }
}

TEST_F(MatchScoring, MarkersHoldTheCountedStonesBySlot) {
    MatchState.FirstTeam = 0;
    StoneAt(1, 20.0f);
    StoneAt(7, 30.0f);
    StoneAt(4, 50.0f);
    EndMarkers markers;
    CountEndPoints(MatchState, &markers);
    EXPECT_EQ(MatchState.EndScores[0][1], 2);
    EXPECT_EQ(markers.y[0], kButtonY - 20.0f);
    EXPECT_EQ(markers.y[3], kButtonY - 30.0f);
    EXPECT_EQ(markers.y[2], 0.0f);
}

TEST_F(MatchScoring, ScoringSideDeliversFirstInTheNextEnd) {
    struct Case {
        uint8_t blue, red, firstBefore, firstAfter;
    } cases[] = {{0, 2, 0, 1}, {3, 0, 1, 0}, {0, 0, 1, 1}, {0, 0, 0, 0}};
    for (const Case& c : cases) {
        ResetMatch();
        MatchState.EndCount = 7;
        MatchState.HumanTeam = 0;
        MatchState.FirstTeam = c.firstBefore;
        MatchState.EndScores[0][0] = c.blue;
        MatchState.EndScores[0][1] = c.red;
        PlaceStone(5, 1, 100.0f, 1700.0f);
        MatchState.DeliveryNumber = 17;
        MatchState.DeliveryIndex = 16;
        EXPECT_EQ(CloseEnd(), 1);
        EXPECT_EQ(MatchState.FirstTeam, c.firstAfter);
        EXPECT_EQ(MatchState.CurrentEnd, 1);
        EXPECT_EQ(MatchState.DeliveryNumber, 1);
        EXPECT_EQ(MatchState.DeliveryIndex, 0);
        EXPECT_EQ(MatchState.Stones[5].inPlay, 0);
        // The human is blue: the computer starts exactly when red delivers first.
        EXPECT_EQ(MatchState.HumanTurn, c.firstAfter == 0 ? 1 : 0);
        PrepareDelivery(MatchState);
        EXPECT_EQ(MatchState.TeamToDeliver, c.firstAfter);
    }
}

TEST_F(MatchScoring, LastEndClosesTheMatch) {
    MatchState.EndCount = 7;
    for (int end = 0; end < 7; end++) EXPECT_EQ(CloseEnd(), end < 6 ? 1 : 0) << end;
    EXPECT_EQ(MatchState.CurrentEnd, 7);
}

TEST_F(MatchScoring, MatchWithoutAnEndCountPlaysTheDefault) {
    MatchState.EndCount = 0;
    int ends = 1;
    while (CloseEnd() && ends < 20) ends++;
    EXPECT_EQ(ends, 7);
    EXPECT_EQ(MatchState.EndCount, 7);
}

TEST_F(MatchScoring, DeliveryTeamAlternatesFromTheFirstTeam) {
    EXPECT_EQ(TeamForDelivery(1, 1), 1);
    EXPECT_EQ(TeamForDelivery(16, 1), 0);
    EXPECT_EQ(TeamForDelivery(1, 0), 0);
    EXPECT_EQ(TeamForDelivery(16, 0), 1);
}

TEST_F(MatchScoring, PrepareDeliveryResetsTheShotAndSweeping) {
    MatchState.FirstTeam = 1;
    MatchState.DeliveryNumber = 4;
    MatchState.DeliveryIndex = 3;
    MatchState.Stones[3].spinFrame = 33.0f;
    MatchState.SpinSetting = 0.4f;
    MatchState.SweepMode = SweepLeft;
    MatchState.SweeperOneOn = MatchState.SweeperTwoOn = 1;
    MatchState.SweepBoost = 0.0002f;
    MatchState.SweepDrift = 0.03f;
    MatchState.SweepStrength = 20;
    MatchState.LineEndX = 200.0f;
    MatchState.ThrowerY = 544.0f;
    PrepareDelivery(MatchState);
    EXPECT_EQ(MatchState.Stones[3].spinFrame, 0.0f);
    EXPECT_EQ(MatchState.SpinSetting, 14.0f);
    EXPECT_EQ(MatchState.TeamToDeliver, 0);
    EXPECT_EQ(MatchState.AimX, 119.0f);
    EXPECT_EQ(MatchState.AimY, 1742.0f);
    EXPECT_EQ(MatchState.LineEndX, 119.0f);
    EXPECT_EQ(MatchState.LineEndY, 1976.0f);
    EXPECT_EQ(MatchState.ThrowerY, 60.0f);
    EXPECT_EQ(MatchState.ThrowerSpeed, 12.0f);
    EXPECT_EQ(MatchState.SweepMode, SweepNone);
    EXPECT_EQ(MatchState.SweeperOneOn + MatchState.SweeperTwoOn, 0);
    EXPECT_EQ(MatchState.SweepBoost, 0.0f);
    EXPECT_EQ(MatchState.SweepDrift, 0.0f);
    EXPECT_EQ(MatchState.SweepStrength, 20);  // the release resets the strength, not this step
}

// Scoring reads and writes the row of CurrentEnd: the last row (9) is written, and past the
// table's end nothing is, not even a blank row.
TEST_F(MatchScoring, OnlyRowsInsideTheEndTableAreScored) {
    StoneAt(0, 30.0f);
    MatchState.CurrentEnd = kMaxEnds - 1;
    EndMarkers markers;
    CountEndPoints(MatchState, &markers);
    EXPECT_EQ(MatchState.EndScores[kMaxEnds - 1][0], 1) << "slot 0 alone in the house scores";
    MatchState.CurrentEnd = kMaxEnds;
    const MatchStateRecord before = MatchState;
    CountEndPoints(MatchState, &markers);
    EXPECT_EQ(std::memcmp(&before, &MatchState, sizeof before), 0);
    for (int i = 0; i < 8; i++) EXPECT_EQ(markers.y[i], 0.0f) << i;
}

// The sixteenth delivery's step scores the end; the fifteenth's does not.
TEST_F(MatchScoring, TheSixteenthDeliveryEndsTheEnd) {
    test::StartHeadless("");
    TimerControl();
    for (uint8_t number : {15, 16}) {
        ResetMatch();
        MatchState.EndCount = 7;
        MatchState.ViewY = kScoringViewY;
        MatchState.DeliveryNumber = number;
        MatchState.DeliveryIndex = (uint8_t)(number - 1);
        StoneAt(2, 30.0f);
        MouseManage(WM_LBUTTONDOWN, (50u << 16) | 50u);  // ends the scoring presentation at once
        EXPECT_EQ(NextDelivery(), 1) << (int)number;
        const bool scored = number == 16;
        EXPECT_EQ(MatchState.CurrentEnd, scored ? 1 : 0) << (int)number;
        EXPECT_EQ(MatchState.EndScores[0][0], scored ? 1 : 0) << (int)number;
        EXPECT_EQ(MatchState.DeliveryNumber, scored ? 1 : 16) << (int)number;
        EXPECT_EQ(MatchState.DeliveryIndex, scored ? 0 : 15) << (int)number;
        EXPECT_EQ(MatchState.Stones[2].inPlay, scored ? 0 : 1) << (int)number;
        MouseManage(WM_LBUTTONUP, (50u << 16) | 50u);
    }
}

// A match has 1 to 10 ends; any other count plays the default 7.
TEST_F(MatchScoring, EndCountsFromOneToTenArePlayedAndOthersPlaySeven) {
    const struct {
        uint8_t count;
        int ends;
    } cases[] = {{0, 7}, {1, 1}, {2, 2}, {10, 10}, {11, 7}};
    for (const auto& c : cases) {
        ResetMatch();
        MatchState.EndCount = c.count;
        int ends = 1;
        while (CloseEnd() && ends < 20) ends++;
        EXPECT_EQ(ends, c.ends) << (int)c.count;
    }
}

// The scoring pan moves the view 10 rows a frame and stops once it has passed row 1582: a view
// that lands on the row exactly takes one frame more than one that steps past it.
TEST_F(MatchScoring, ScoringPanStopsOnceItPassesItsRow) {
    test::StartHeadless("");
    TimerControl();
    auto panMs = [](float start) {
        ResetMatch();
        MatchState.ViewY = start;
        MouseManage(WM_LBUTTONDOWN, (50u << 16) | 50u);  // the presentation ends at its first frame
        const int64_t before = GetZulTime();
        ScoreEnd();
        MouseManage(WM_LBUTTONUP, (50u << 16) | 50u);
        EXPECT_EQ(MatchState.ViewY, kScoringViewY) << start;
        return GetZulTime() - before;
    };
    panMs(kScoringViewY);                      // the first loop also waits for the shared mark's first period
    const int64_t one = panMs(kScoringViewY);  // one frame, then the presentation
    const struct {
        float start;
        int frames;
    } cases[] = {{1562.0f, 3}, {1561.0f, 3}, {1552.0f, 4}, {1602.0f, 3}, {1601.0f, 2}, {1612.0f, 4}};
    for (const auto& c : cases) EXPECT_EQ(panMs(c.start) - one, 41 * (c.frames - 1)) << c.start;
}

// The stones of an end keep their coordinates when the end is cleared: from the second end on the
// count must still skip every stone out of play, whatever it last held.
TEST_F(MatchScoring, LaterEndsCountOnlyTheStonesInPlay) {
    for (uint8_t end = 1; end < kMaxEnds; end++) {
        ResetMatch();
        MatchState.EndCount = kMaxEnds;
        MatchState.FirstTeam = 1;
        MatchState.CurrentEnd = (uint8_t)(end - 1);
        for (int slot = 0; slot < kStoneCount; slot++) StoneAt(slot, 5.0f + 5.0f * (float)(kStoneCount - slot));
        ClearEnd(MatchState);
        ASSERT_EQ(StartNextEnd(MatchState), 1);
        ASSERT_EQ(MatchState.CurrentEnd, end);
        StoneAt(0, 40.0f);  // the first team's (red)
        StoneAt(1, 60.0f);
        EndMarkers markers;
        CountEndPoints(MatchState, &markers);
        EXPECT_EQ(MatchState.EndScores[end][1], 1) << "end " << end + 1;
        EXPECT_EQ(MatchState.EndScores[end][0], 0) << "end " << end + 1;
        int marked = 0;
        for (int i = 0; i < 8; i++) marked += markers.y[i] != 0.0f;
        EXPECT_EQ(marked, 1) << "end " << end + 1;
    }
}
