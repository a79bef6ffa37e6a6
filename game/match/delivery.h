// The handlers of a delivery on screen: the release animation and launch, and the running
// phase's tick with the close of the delivery; the rules' ticks on the live match with the
// stylus, their events played as sounds, and the capture of the delivery as a shot record.
#pragma once

#include <cstdint>

#include "match/sweeping.h"
#include "rules/shot_record.h"
#include "rules/stone_motion.h"

// Starts the capture of the delivery the live match is about to release.
void BeginDeliveryCapture(uint8_t byComputer);

// The input source of a watched delivery (LiveMatch.RecordedControls): its record's sweeping
// controls, taken by tick number in place of the stylus by the release and running ticks. The
// ticks of the next delivery take their controls from shot (null: from the stylus again).
void UseRecordedControls(const ShotRecord* shot);
// The stylus as this tick's sweeping panel sees it: none while the controls are recorded ones.
SweepInput TickSweepInput();

// Plays the tick's events (the sounds of contacts, the slide and the brushes; the release
// time), adds them to the delivery's events and clears them.
void PlayTickEvents();

// One release tick and one running tick of the live match with this tick's stylus: the rules,
// the panel's stylus parts, the capture, the events played.
int AdvanceReleaseTick(ReleaseLoopState* state, const SweepInput* input);
int AdvanceRunningTick(const SweepInput* input);

// The release: a modal loop at 50 ms that slides the thrower, puts the stone in play and frees
// it; returns when the thrower has stopped (ShotPhase is then 0). byComputer 1 keeps the
// computer's sweeping choice.
void DeliverStone(uint8_t byComputer);

// One tick of ShotPhase 0: motion, drawing, and when all is still the close of the delivery
// (guard restoration, turn change, next delivery, the next shot panel).
void RunningTick();

// The guard restoration with its banner and slide-in (the first four deliveries of an end).
void RestoreGuards();
