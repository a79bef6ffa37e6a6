// The scripted demonstration that delivers a lesson's shot before the player repeats it: the
// lesson's own handlers of the delivery phases.
#pragma once

#include "training/lesson.h"

// The demonstration's handlers for ShotPhase 1, 2 and 3 while DemoDone is 0.
void DemoSetUpTick();
void DemoAimTick();
void DemoPowerTick();

// The gauge swung toward the lesson's power; releases on the third pass.
void DemoGauge();

// The gauge steps after which the demonstration releases whatever the reading: about five full
// swings, so a power the gauge can never meet cannot hold the lesson for ever.
constexpr int kDemoGaugeStepLimit = 200;

// The HandStep for the current hand position and view toward the lesson's aim point (0 when the
// aim row is the hand's own row, which would divide by zero).
float DemoHandStep(const Lesson& lesson);
