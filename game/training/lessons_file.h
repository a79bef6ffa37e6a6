// The training lessons file "cl_trai.ctd": ten 36-byte records read once at start-up, and the
// check that tells whether the demonstration can carry a lesson out.
#pragma once

#include <cstdint>

constexpr int kLessonCount = 10;
constexpr int kLessonBytes = 36;

struct Lesson {
    uint8_t firstStone;      // 0: slot 0, Blue; any other value: slot 1, Red
    uint8_t secondStone;     // 0: slot 2, Blue; any other value: slot 3, Red
    uint8_t deliveringTeam;  // 0 Blue, 1 Red
    uint8_t unused;
    float firstX, firstY;
    float secondX, secondY;  // secondX 0.0: no second stone
    float aimX, aimY;        // the demonstration's aim
    float spinOffset;        // the spin setting moves from 14.0 toward 14.0 + 10.0 x offset
    float power;             // release power: the gauge reading minus 5.0
};

// Reads the file into Lessons.LessonTable; 0 (after an "Open file : Fail" box when it cannot be
// opened) on failure.
int ReadLessons();

// The record's 36 bytes, little-endian.
void DecodeLesson(const uint8_t* bytes, Lesson* lesson);

// 1 when the lesson can be played: a delivering team of 0 or 1, finite stone positions on the
// sheet, an aim the demonstration's drag reaches while its hand is on the screen, a spin offset
// that keeps the indicator within its frames, and a power that the demonstration's gauge hits.
int LessonPlayable(const Lesson& lesson);
// The same for an index, 0 for an index outside the table.
int LessonPlayable(int index);

// 1 when the demonstration's gauge, starting at 23.0 and falling by 0.1, passes target power
// (within 0.01) three times; its arithmetic step by step.
int DemoGaugeReaches(float power);
