// A whole delivery of the live match without a display (the rules' RunDelivery on MatchState).
#pragma once

#include <cstdint>

#include "rules/play_shot.h"

// Delivers the stone of slot DeliveryIndex from the live match as it stands and stops at rest,
// after the guard restoration and before the turn changes; no sound, no scene.
void RunDeliveryHeadless(uint8_t byComputer, int maxRunningTicks, HeadlessDeliveryResult* result);
