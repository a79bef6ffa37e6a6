// The lessons and their lay-out on the sheet (the scripted demonstration that delivers a lesson's
// shot is shot/demonstration.h), with the demonstration's state.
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
