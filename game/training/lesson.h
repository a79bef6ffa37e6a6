// The lesson lay-out and the scripted demonstration that delivers a lesson's shot before the
// player repeats it.
#pragma once

#include <cstdint>

#include "training/lessons_file.h"

// The lessons as read and the demonstration's state.
struct LessonsRecord {
    Lesson LessonTable[kLessonCount];  // zero for records a short file does not reach
    // The file's bytes: a short read leaves the rest of them as they were.
    uint8_t LessonBytes[kLessonCount][kLessonBytes];
    uint8_t DemoStep;    // the demonstration's step, 0 to 11
    float HandX, HandY;  // the hand's screen position
    float HandStep;      // the hand's x change per tick while it drags the marker
};
extern LessonsRecord Lessons;

// Lessons as at program start.
void ResetLessons();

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

// The HandStep for the current hand position and view toward the lesson's aim point (0 when the
// aim row is the hand's own row, which would divide by zero).
float DemoHandStep(const Lesson& lesson);
