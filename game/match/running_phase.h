// The running phase of a delivery without its drawing: the view that follows the delivered
// stone, the motion of the current view zone, the out-of-play rules and their banner timers,
// and the end test. RunningScene records what the tick's frame shows.
#pragma once

#include <cstdint>

#include "match/match_state.h"
#include "match/sweeping.h"

enum ViewZone : uint8_t { ZoneA = 0, ZoneB = 1, ZoneC = 2, ZoneD = 3 };

// The zone whose motion rule applies at this view position.
ViewZone ViewZoneFor(float viewY);

// Banner timers: short of the hog line, over a side limit, beyond the back line.
constexpr uint16_t kHogLineTimer = 379;
constexpr uint16_t kSideLimitTimer = 399;
constexpr uint16_t kBackLineTimer = 419;

struct SceneStone {
    int32_t inPlay;
    float x, y, spinFrame;
    uint8_t team;
    uint16_t removalTimer;
};

// A tick's frame: the stones as they stood before that tick's motion, the banners as they run.
struct RunningSceneRecord {
    ViewZone zone;
    float viewY;
    float throwerY;
    uint8_t teamToDeliver;
    uint8_t deliveryIndex;
    SceneStone stones[kStoneCount];
};
extern RunningSceneRecord RunningScene;

// The rule half of the removal banners: every running timer counts down by one; a stone whose
// timer reaches a multiple of 20 leaves play.
void CountDownRemovals();

// One tick of the running phase without drawing: 1 when the delivery is over (no stone moves
// and no banner runs), else 0. The end-of-delivery steps are the caller's.
int AdvanceRunningTick(const SweepInput* input);

// No stone moving and no banner running.
int DeliveryIsStill();
