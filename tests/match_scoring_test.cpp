// End scoring, the close of an end and the per-delivery resets.
#include "match/match_progress.h"
#include "match/scoring.h"
#include "match_fixture.h"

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
        CountEndPoints(&markers);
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
    CountEndPoints(&markers);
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
        PrepareDelivery();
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
    PrepareDelivery();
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
