// The headless delivery: release ticks, running ticks and the restoration at once.
#include "match/headless_delivery.h"

#include "match/contacts.h"
#include "match/match_state.h"
#include "match/running_phase.h"
#include "match/stone_motion.h"

void RunDeliveryHeadless(uint8_t byComputer, int maxRunningTicks, HeadlessDeliveryResult* result) {
    *result = HeadlessDeliveryResult{};
    ReleaseLoopState release;
    BeginRelease(byComputer, &release);
    do {
        result->releaseTicks++;
    } while (!AdvanceReleaseTick(&release, &kNoSweepInput));

    for (;;) {
        result->runningTicks++;
        if (AdvanceRunningTick(&kNoSweepInput)) {
            result->completed = 1;
            break;
        }
        if (maxRunningTicks > 0 && result->runningTicks >= maxRunningTicks) return;
    }
    if (MatchState.DeliveryIndex < 4) result->guardCount = RestoreGuardsAtOnce(result->guards);
}
