// The handlers of a delivery on screen: the release animation and launch, and the running
// phase's tick with the close of the delivery.
#pragma once

#include <cstdint>

// The release: a modal loop at 50 ms that slides the thrower, puts the stone in play and frees
// it; returns when the thrower has stopped (ShotPhase is then 0). byComputer 1 keeps the
// computer's sweeping choice.
void DeliverStone(uint8_t byComputer);

// One tick of ShotPhase 0: motion, drawing, and when all is still the close of the delivery
// (guard restoration, turn change, next delivery, the next shot panel).
void RunningTick();

// The guard restoration with its banner and slide-in (the first four deliveries of an end).
void RestoreGuards();
