// Contacts between stones and the free-guard-zone rule: the all-pairs contact test of every
// sub-step, the velocity exchange along the line of centres, the guard records, and the rule
// half of the guard restoration at the end of a delivery.
#pragma once

#include <cstdint>

#include "rules/match_record.h"
#include "rules/rule_events.h"

constexpr float kContactDamping = 0.97f;
constexpr float kExchangeFactor = 0.7f;
constexpr int kGuardBannerTicks = 51;
constexpr float kGuardSlideStep = 3.0f;

// Finds the touching pairs of stones in play, records protected guards, then applies the
// responses pair by pair.
void ResolveContacts(MatchStateRecord& m, RuleEvents* events);
// m moving, r at rest.
void CollideResting(MatchStateRecord& m, int mover, int resting, RuleEvents* events);
// a and b both moving.
void CollideMoving(MatchStateRecord& m, int a, int b, RuleEvents* events);
// Records stone s (slot 0 to 2) as a protected guard if the rule covers it.
void GuardCheck(MatchStateRecord& m, int s);

// Step 1 of the restoration: drops the records of guards still in play and returns how many
// recorded guards were knocked out of play.
int CountLostGuards(MatchStateRecord& m);
// The delivered stone leaves play after the banner.
void RemoveDeliveredStone(MatchStateRecord& m);
// Puts a recorded guard back in play at the left edge of its row.
void BeginGuardSlide(MatchStateRecord& m, int slot);
// One tick of the slide-in, after that tick's frame: 1 when the guard is home (the record is
// dropped), else moves it 3 pixels along its row.
int SlideGuardStep(MatchStateRecord& m, int slot);
// The whole restoration without its animation; restored receives the slots put back, count
// returned. Reports the guard rule and each guard put back.
int RestoreGuardsAtOnce(MatchStateRecord& m, int restored[3], RuleEvents* events);
