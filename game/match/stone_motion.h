// The motion model of the stones: the release from the thrower's hand, the approach steps of
// the delivered stone alone on its way, and the full simulation of all stones near the house.
// Nothing here draws; the handlers draw from the scene records.
#pragma once

#include <cstdint>

#include "match/match_state.h"
#include "match/sweeping.h"

constexpr float kLaunchSpeed = 9.0f;
constexpr float kApproachStopSpeed = 0.5f;
constexpr float kSimulationStopSpeed = 0.05f;
constexpr int kSubSteps = 10;

// The delivered stone (slot DeliveryIndex; slot 15 for the transient index 16 of a closing end).
Stone& DeliveredStone();

// Local state of the release loop.
struct ReleaseLoopState {
    int handCount;      // thrower frame k, 0 to 20
    int followThrower;  // the view follows the thrower until the stone is free
};

// What one release tick shows: the scene as it stood before that tick's motion.
struct ReleaseSceneRecord {
    float viewY;
    float throwerY;
    uint32_t throwerFrame;
    int32_t stoneInPlay;
    float stoneX, stoneY, stoneSpinFrame;
};
extern ReleaseSceneRecord ReleaseScene;

// The release set-up: glide, launch speed, spin rate and curl, the launch flags, and for a
// human or demonstration delivery (byComputer 0) the sweeping reset. Does not stop the music.
void BeginRelease(uint8_t byComputer, ReleaseLoopState* state);

// One tick of the release loop without drawing or presenting; 1 when the loop ends (the
// thrower's speed has fallen below 0).
int AdvanceReleaseTick(ReleaseLoopState* state, const SweepInput* input);

// Steps 2 to 6 of an approach step: steer toward the line end, advance, glide, rotate.
void ApproachMove();
// One approach step: the sweeping controls, then the move.
void StepDeliveredStone(const SweepInput* input);

// Full simulation, first step: the launch into (vx, vy) on the first tick, then the steering
// of the unhit stone toward the drifting line end.
void LaunchOrSteerDeliveredStone();
// The ten sub-steps with contacts, then friction and spin, once per tick.
void SimulateSubSteps();
void ApplyFriction();
void ApplyDeliveredSpin();
