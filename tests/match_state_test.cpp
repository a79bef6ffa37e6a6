// The match record's delivery-order rule and the sheet's limits.
#include "stage/match_state.h"

#include <gtest/gtest.h>

#include "stage/flow.h"

TEST(MatchState, DeliveryTeamAlternatesFromTheFirstTeam) {
    EXPECT_EQ(TeamForDelivery(1, 1), 1);  // red delivers first
    EXPECT_EQ(TeamForDelivery(2, 1), 0);
    EXPECT_EQ(TeamForDelivery(16, 1), 0);  // and blue has the last stone
    EXPECT_EQ(TeamForDelivery(1, 0), 0);
    EXPECT_EQ(TeamForDelivery(16, 0), 1);
}

TEST(MatchState, LimitsAreInclusive) {
    EXPECT_FALSE(OutsideSideLimits(24.0f));
    EXPECT_FALSE(OutsideSideLimits(216.9f));
    EXPECT_TRUE(OutsideSideLimits(23.99f));
    EXPECT_TRUE(OutsideSideLimits(216.91f));
    EXPECT_FALSE(BeyondBackLine(1832.9f));
    EXPECT_TRUE(BeyondBackLine(1833.0f));
}

TEST(MatchState, StartsAllZero) {
    EXPECT_EQ(MatchState.DeliveryNumber, 0);
    EXPECT_EQ(MatchState.Stones[15].inPlay, 0);
    EXPECT_EQ(MatchState.EndScores[9][1], 0);
    EXPECT_EQ(Flow.GameScreen, 0);
}
