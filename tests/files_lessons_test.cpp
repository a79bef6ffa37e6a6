// The lessons file: reading whole, short and missing files, and which lessons the demonstration
// can carry out.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "screens_support.h"
#include "training/lesson.h"
#include "training/lessons_file.h"

namespace {

std::vector<unsigned char> ShippedLessons() {
    test::ScratchDir dir;
    screens_test::CopyGameFolder(dir);
    return dir.Read("data/cl_trai.ctd");
}

// A lesson like the shipped draw shot: one Red stone, Blue to deliver.
Lesson DrawShot() {
    Lesson l{};
    l.firstStone = 1;
    l.firstX = 150.0f;
    l.firstY = 1790.0f;
    l.aimX = 119.0f;
    l.aimY = 1700.0f;
    l.power = 9.6f;
    return l;
}

}  // namespace

TEST(LessonsFile, ReadsTheTenRecordsAndRefusesAMissingFile) {
    test::ScratchDir dir;
    std::vector<unsigned char> bytes = ShippedLessons();
    ASSERT_GE(bytes.size(), (size_t)(kLessonCount * kLessonBytes));
    dir.Write("data/cl_trai.ctd", bytes);
    screens_test::StartFiles(dir);
    ASSERT_EQ(ReadLessons(), 1);
    for (int i = 0; i < kLessonCount; i++) {
        Lesson expected;
        DecodeLesson(&bytes[i * kLessonBytes], &expected);
        EXPECT_EQ(std::memcmp(&Lessons.LessonTable[i], &expected, sizeof expected), 0) << i;
        EXPECT_EQ(LessonPlayable(i), 1) << "shipped lesson " << i;
    }
    EXPECT_EQ(LessonPlayable(-1), 0);
    EXPECT_EQ(LessonPlayable(10), 0);

    std::filesystem::remove(dir.path / "data" / "cl_trai.ctd");
    testing::internal::CaptureStderr();
    EXPECT_EQ(ReadLessons(), 0);
    std::string messages = testing::internal::GetCapturedStderr();
    // One box: its caption, and the full path as its text.
    EXPECT_EQ(messages, "Open file : Fail: " + dir.path.string() + "\\data\\cl_trai.ctd\n");
}

TEST(LessonsFile, ShortFileLeavesTheMissingRecordsZeroAndUnplayable) {
    test::ScratchDir dir;
    std::vector<unsigned char> bytes = ShippedLessons();
    bytes.resize(2 * kLessonBytes + 10);  // two records and the start of a third
    // A short read keeps the table's bytes from before, zero in a fresh process: a whole file of
    // zeros read first puts them there whatever ran earlier in this one.
    dir.Write("data/cl_trai.ctd", std::vector<unsigned char>(kLessonCount * kLessonBytes, 0));
    screens_test::StartFiles(dir);
    ASSERT_EQ(ReadLessons(), 1);
    dir.Write("data/cl_trai.ctd", bytes);
    ASSERT_EQ(ReadLessons(), 1);
    EXPECT_EQ(LessonPlayable(0), 1);
    EXPECT_EQ(LessonPlayable(1), 1);
    // Record 2 has its first x and half its y; the rest, and records 3 to 9, are zero: a power
    // of 0.0, which the gauge never meets.
    Lesson third;
    DecodeLesson(&bytes[2 * kLessonBytes], &third);
    EXPECT_EQ(Lessons.LessonTable[2].firstX, third.firstX);
    EXPECT_EQ(Lessons.LessonTable[2].power, 0.0f);
    for (int i = 2; i < kLessonCount; i++) EXPECT_EQ(LessonPlayable(i), 0) << i;
    Lesson zero{};
    EXPECT_EQ(std::memcmp(&Lessons.LessonTable[9], &zero, sizeof zero), 0);
}

TEST(LessonsFile, DemoGaugeHitsEveryPowerOnTheGridAndNothingElse) {
    for (int tenths = 1; tenths <= 189; tenths++)
        EXPECT_EQ(DemoGaugeReaches((float)(tenths / 10.0)), 1) << tenths;
    const float misses[] = {0.0f, 19.0f, 0.15f, 9.65f, -1.0f, 25.0f, std::nanf(""), INFINITY};
    for (float p : misses) EXPECT_EQ(DemoGaugeReaches(p), 0) << p;
}

TEST(LessonsFile, LessonsTheDemonstrationCannotCarryOutAreRefused) {
    struct Case {
        const char* what;
        void (*change)(Lesson&);
        int playable;
    };
    const Case cases[] = {
        {"the draw shot as shipped", [](Lesson&) {}, 1},
        {"Red delivering", [](Lesson& l) { l.deliveringTeam = 1; }, 1},
        {"a second stone",
         [](Lesson& l) {
             l.secondX = 100.0f;
             l.secondY = 1700.0f;
             l.secondStone = 7;
         },
         1},
        {"a second stone's y ignored without its x", [](Lesson& l) { l.secondY = std::nanf(""); }, 1},
        {"spin 0.95", [](Lesson& l) { l.spinOffset = 0.95f; }, 1},
        {"spin -0.95", [](Lesson& l) { l.spinOffset = -0.95f; }, 1},
        {"an aim beyond the button row", [](Lesson& l) { l.aimY = 1800.0f; }, 1},
        {"a delivering team of 2", [](Lesson& l) { l.deliveringTeam = 2; }, 0},
        {"a first stone not a number", [](Lesson& l) { l.firstX = std::nanf(""); }, 0},
        {"a first stone off the sheet", [](Lesson& l) { l.firstY = 5000.0f; }, 0},
        {"a second stone off the sheet", [](Lesson& l) { l.secondX = -40.0f; }, 0},
        {"spin 1.0 leaves the indicator's frames", [](Lesson& l) { l.spinOffset = 1.0f; }, 0},
        {"spin not a number", [](Lesson& l) { l.spinOffset = std::nanf(""); }, 0},
        {"the aim on the button row divides by zero", [](Lesson& l) { l.aimY = 1742.0f; }, 0},
        {"an aim the hand climbs off the screen for", [](Lesson& l) { l.aimY = 1400.0f; }, 0},
        {"an aim that drags the marker off the sheet", [](Lesson& l) { l.aimX = 500.0f; }, 0},
        {"a power off the grid", [](Lesson& l) { l.power = 9.65f; }, 0},
        {"a power of 0", [](Lesson& l) { l.power = 0.0f; }, 0},
    };
    for (const Case& c : cases) {
        Lesson l = DrawShot();
        c.change(l);
        EXPECT_EQ(LessonPlayable(l), c.playable) << c.what;
    }
}
