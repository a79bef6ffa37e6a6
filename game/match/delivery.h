// The handlers of a delivery on screen: the release animation and launch, and the running
// phase's tick with the close of the delivery; the rules' ticks on the live match with the
// stylus, their events played as sounds, and the capture of the delivery as a shot record.
#pragma once

#include <cstdint>

#include "match/sweeping.h"
#include "rules/match_record.h"
#include "rules/rule_events.h"
#include "rules/shot_record.h"
#include "rules/stone_motion.h"
#include "rules/tick_scenes.h"

// What the current frame shows, filled by the tick's rules.
extern ReleaseSceneRecord ReleaseScene;
extern RunningSceneRecord RunningScene;

// The events of the tick in progress.
extern RuleEvents TickEvents;

// The delivery under way on screen, as a shot record from the match the release found.
struct DeliveryCaptureRecord {
    uint8_t active;           // between the release and the close of the delivery
    uint8_t done;             // the delivery has come to rest and its guards are back
    uint8_t exact;            // every control fitted and the record's aim gives the line thrown on
    int32_t tick;             // the number of the next release or running tick
    MatchStateRecord before;  // the match as the release found it
    MatchStateRecord after;   // the match at rest, before the turn changes
    ShotRecord shot;
    RuleEvents events;  // every event of the delivery, in order
};
extern DeliveryCaptureRecord DeliveryCapture;

// Starts the capture of the delivery the live match is about to release.
void BeginDeliveryCapture(uint8_t byComputer);

// The input source of a watched delivery: its record's sweeping controls, taken by tick number in
// place of the stylus by the release and running ticks (shot null: the stylus, as always).
struct RecordedControlsRecord {
    const ShotRecord* shot;
    int32_t tick;    // the next release or running tick
    int32_t cursor;  // the next control of the record
};
extern RecordedControlsRecord RecordedControls;

// The ticks of the next delivery take their controls from shot (null: from the stylus again).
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
