// The live match's headless delivery.
#include "match/headless_delivery.h"

#include "match/match_points.h"
#include "stage/match_state.h"

// Hands the live match's state and rules data to RunDelivery and passes the tick limit and result
// through unchanged.
void RunDeliveryHeadless(uint8_t byComputer, int maxRunningTicks, HeadlessDeliveryResult* result) {
    RunDelivery(MatchState, LiveMatch.MatchRulesData, byComputer, nullptr, maxRunningTicks, result, nullptr);
}
