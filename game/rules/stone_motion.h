// The motion model of the stones: the release from the thrower's hand, the approach steps of
// the delivered stone alone on its way, and the full simulation of all stones near the house.
#pragma once

#include <cstdint>

#include "rules/match_record.h"
#include "rules/rules_data.h"
#include "rules/sweeping.h"
#include "rules/tick_scenes.h"

constexpr float kLaunchSpeed = 9.0f;
constexpr float kApproachStopSpeed = 0.5f;
constexpr float kSimulationStopSpeed = 0.05f;
constexpr int kSubSteps = 10;

// Local state of the release loop.
struct ReleaseLoopState {
    int handCount;      // thrower frame k, 0 to 20
    int followThrower;  // the view follows the thrower until the stone is free
};

// The release set-up: glide, launch speed, spin rate and curl, the launch flags, and for a
// human or demonstration delivery (byComputer 0) the sweeping reset.
void BeginRelease(MatchStateRecord& m, uint8_t byComputer, ReleaseLoopState* state);

// One tick of the release loop; 1 when the loop ends (the thrower's speed has fallen below 0).
int AdvanceReleaseTick(MatchStateRecord& m, const RulesData& data, ReleaseLoopState* state,
                       SweepControl control, const RulesSink& sink);

// Steps 2 to 6 of an approach step: steer toward the line end, advance, glide, rotate.
void ApproachMove(MatchStateRecord& m);
// One approach step: the sweeping controls, then the move.
void StepDeliveredStone(MatchStateRecord& m, const RulesData& data, SweepControl control,
                        const RulesSink& sink);

// Full simulation, first step: the launch into (vx, vy) on the first tick, then the steering
// of the unhit stone toward the drifting line end.
void LaunchOrSteerDeliveredStone(MatchStateRecord& m);
// The ten sub-steps with contacts, then friction and spin, once per tick.
void SimulateSubSteps(MatchStateRecord& m, RuleEvents* events);
void ApplyFriction(MatchStateRecord& m);
void ApplyDeliveredSpin(MatchStateRecord& m);
