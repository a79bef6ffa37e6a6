// Contacts between stones and the free-guard-zone rule: the all-pairs contact test of every
// sub-step, the velocity exchange along the line of centres, the guard records, and the rule
// half of the guard restoration at the end of a delivery.
#pragma once

#include <cstdint>

constexpr float kContactDamping = 0.97f;
constexpr float kExchangeFactor = 0.7f;
constexpr int kGuardBannerTicks = 51;
constexpr float kGuardSlideStep = 3.0f;

// Finds the touching pairs of stones in play, records protected guards, then applies the
// responses pair by pair.
void ResolveContacts();
// m moving, r at rest.
void CollideResting(int m, int r);
// a and b both moving.
void CollideMoving(int a, int b);
// Records stone s (slot 0 to 2) as a protected guard if the rule covers it.
void GuardCheck(int s);

// Step 1 of the restoration: drops the records of guards still in play and returns how many
// recorded guards were knocked out of play.
int CountLostGuards();
// The delivered stone leaves play after the banner.
void RemoveDeliveredStone();
// Puts a recorded guard back in play at the left edge of its row.
void BeginGuardSlide(int slot);
// One tick of the slide-in, after that tick's frame: 1 when the guard is home (the record is
// dropped), else moves it 3 pixels along its row.
int SlideGuardStep(int slot);
// The whole restoration without its animation; restored receives the slots put back, count
// returned.
int RestoreGuardsAtOnce(int restored[3]);
