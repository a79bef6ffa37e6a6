// A whole delivery without a display: the release loop, the running phase until every stone
// rests, and the guard restoration, through the same rule steps the screens run tick by tick.
// Used by the shot simulator, the computer's search, match logs and the tests.
#pragma once

#include <cstdint>

#include "rules/match_record.h"
#include "rules/rule_events.h"
#include "rules/rules_data.h"
#include "rules/shot_record.h"

struct HeadlessDeliveryResult {
    int releaseTicks;  // ticks of the release loop, including the last
    int runningTicks;  // running-phase ticks, including the one that found all still
    int completed;     // 0 when maxRunningTicks ran out first
    int guardCount;    // guards put back by the restoration
    int guards[3];
};

// Delivers the stone of slot DeliveryIndex from the match as it stands (shot power, spin setting
// and line end already chosen, the thrower at the hack), with the sweeping controls of `controls`
// (null: none), and stops where the running phase's end test finds all still, after the guard
// restoration and before the turn changes. maxRunningTicks bounds the running phase (0: no
// bound). events, when given, receives every event of the delivery in order.
void RunDelivery(MatchStateRecord& m, const RulesData& data, uint8_t byComputer, const ShotRecord* controls,
                 int maxRunningTicks, HeadlessDeliveryResult* result, RuleEvents* events);

// Loads the record and runs its delivery.
void PlayShot(MatchStateRecord& m, const RulesData& data, const ShotRecord& shot, int maxRunningTicks,
              HeadlessDeliveryResult* result, RuleEvents* events);
