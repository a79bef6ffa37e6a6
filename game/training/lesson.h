// The lesson lay-out and the scripted demonstration that delivers a lesson's shot before the
// player repeats it.
#pragma once

#include <cstdint>

#include "training/lessons_file.h"

// The demonstration's state: its step 0 to 11 and the hand's screen position.
extern uint8_t DemoStep;
extern float HandX, HandY;
extern float HandStep;  // the hand's x change per tick while it drags the marker

// Lays lesson 0 to 9 out: its stones, the delivering team, a fresh demonstration.
void SetUpLesson(uint8_t lesson);

// The demonstration's handlers for ShotPhase 1, 2 and 3 while DemoDone is 0.
void DemoSetUpTick();
void DemoAimTick();
void DemoPowerTick();

// The gauge swung toward the lesson's power; releases on the third pass.
void DemoGauge();

// The gauge steps after which the demonstration releases whatever the reading: about five full
// swings, so a power the gauge can never meet cannot hold the lesson for ever.
constexpr int kDemoGaugeStepLimit = 200;

// HandStep for the current hand position and view toward the lesson's aim point (0 when the
// aim row is the hand's own row, which would divide by zero).
float DemoHandStep(const Lesson& lesson);
