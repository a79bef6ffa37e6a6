// The headless delivery: release ticks, running ticks and the restoration at once.
#include "rules/play_shot.h"

#include "rules/contacts.h"
#include "rules/running_phase.h"
#include "rules/stone_motion.h"

// Plays one delivery to its finish: the release loop, running ticks until all is still, then the
// guard restoration. PlayShot loads a recorded shot into the match first, while RunDelivery takes
// the match as already set up. One tick count and one cursor run through both loops, so the
// recorded controls continue without a restart at release.
void RunDelivery(MatchStateRecord& m, const RulesData& data, uint8_t byComputer, const ShotRecord* controls,
                 int maxRunningTicks, HeadlessDeliveryResult* result, RuleEvents* events) {
    *result = HeadlessDeliveryResult{};
    RulesSink sink = kNoSink;
    sink.events = events;
    int32_t tick = 0, cursor = 0;
    auto control = [&]() { return controls ? ShotControlAt(*controls, tick, &cursor) : kNoControl; };

    ReleaseLoopState release;
    BeginRelease(m, byComputer, &release);
    for (;;) {
        result->releaseTicks++;
        int last = AdvanceReleaseTick(m, data, &release, control(), sink);
        tick++;
        if (last) break;
    }
    for (;;) {
        result->runningTicks++;
        int still = AdvanceRunningTick(m, data, control(), sink);
        tick++;
        if (still) {
            result->completed = 1;
            break;
        }
        // The still test comes first, so a delivery that settles on the very last allowed tick
        // counts as completed. Otherwise this return leaves stones unsettled and skips the
        // restoration.
        if (maxRunningTicks > 0 && result->runningTicks >= maxRunningTicks) return;
    }
    if (m.DeliveryIndex < 4) result->guardCount = RestoreGuardsAtOnce(m, result->guards, events);
}

void PlayShot(MatchStateRecord& m, const RulesData& data, const ShotRecord& shot, int maxRunningTicks,
              HeadlessDeliveryResult* result, RuleEvents* events) {
    LoadShot(m, shot);
    RunDelivery(m, data, shot.presetSweep, &shot, maxRunningTicks, result, events);
}
