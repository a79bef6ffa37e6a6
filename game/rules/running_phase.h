// The running phase of a delivery: the view that follows the delivered stone, the motion of the
// current view zone, the out-of-play rules and their banner timers, and the end test.
#pragma once

#include <cstdint>

#include "rules/match_record.h"
#include "rules/rules_data.h"
#include "rules/sweeping.h"
#include "rules/tick_scenes.h"

// The zone whose motion rule applies at this view position.
ViewZone ViewZoneFor(float viewY);

// Banner timers: short of the hog line, over a side limit, beyond the back line.
constexpr uint16_t kHogLineTimer = 379;
constexpr uint16_t kSideLimitTimer = 399;
constexpr uint16_t kBackLineTimer = 419;

// The rule half of the removal banners: every running timer counts down by one; a stone whose
// timer reaches a multiple of 20 leaves play.
void CountDownRemovals(MatchStateRecord& m, RuleEvents* events);

// One tick of the running phase: 1 when the delivery is over (no stone moves and no banner
// runs), else 0. The end-of-delivery steps are the caller's.
int AdvanceRunningTick(MatchStateRecord& m, const RulesData& data, SweepControl control,
                       const RulesSink& sink);

// No stone moving and no banner running.
int DeliveryIsStill(const MatchStateRecord& m);
