// The training lessons file "cl_trai.ctd" and the check of each lesson before it is offered.
#include "training/lessons_file.h"

#include <cmath>
#include <cstring>

#include "files/data_path.h"
#include "stage/match_state.h"
#include "training/lesson.h"

static float GetFloat(const uint8_t* p) {
    uint32_t v = (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
    float value;
    std::memcpy(&value, &v, 4);
    return value;
}

void DecodeLesson(const uint8_t* bytes, Lesson* lesson) {
    lesson->firstStone = bytes[0];
    lesson->secondStone = bytes[1];
    lesson->deliveringTeam = bytes[2];
    lesson->unused = bytes[3];
    float* fields[8] = {&lesson->firstX, &lesson->firstY, &lesson->secondX,    &lesson->secondY,
                        &lesson->aimX,   &lesson->aimY,   &lesson->spinOffset, &lesson->power};
    for (int i = 0; i < 8; i++) *fields[i] = GetFloat(bytes + 4 + 4 * i);
}

int ReadLessons() {
    WCHAR path[260];
    BuildDataPath(path, u"cl_trai.ctd");
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        MessageBoxW(nullptr, path, u"Open file : Fail", MB_OK);
        return 0;
    }
    // The table is read as bytes: a short read leaves the rest of the table's bytes as they were
    // (zero after start-up).
    for (int i = 0; i < kLessonCount; i++) {
        DWORD got = 0;
        if (!ReadFile(file, Lessons.LessonBytes[i], kLessonBytes, &got, nullptr)) {
            CloseHandle(file);
            return 0;
        }
        DecodeLesson(Lessons.LessonBytes[i], &Lessons.LessonTable[i]);
    }
    CloseHandle(file);
    return 1;
}

int DemoGaugeReaches(float power) {
    if (!std::isfinite(power)) return 0;
    float target = power + 5.0f;
    float shotPower = 23.0f, step = -0.1f;
    int hits = 0;
    // Three passes over the gauge take fewer than 600 sub-steps; a power it never meets within
    // 0.01 would swing for ever.
    for (int subStep = 0; subStep < 2000; subStep++) {
        if (std::fabs((double)(target - shotPower)) < 0.01) {
            hits += 1;
            if (hits > 2) return 1;
        }
        shotPower += step;
        if (shotPower < 5.1f) step = -step;
        if (shotPower > 23.9f) step = -step;
    }
    return 0;
}

static bool OnSheet(float x, float y) {
    return std::isfinite(x) && std::isfinite(y) && x >= 0.0f && x <= (float)kSheetWidth && y >= 0.0f &&
           y <= (float)kSheetHeight;
}

// The demonstration's drag from the button row with the view at the house: the hand climbs 3
// rows and the view 7 a tick, until the aim row is passed. It must end while the hand is on the
// screen, and its aim must stay on the sheet.
static bool DragReachesAim(float aimX, float aimY) {
    if (!std::isfinite(aimX) || !std::isfinite(aimY)) return false;
    float handX = 119.0f, handY = 87.0f, viewY = kViewYMax;
    float rows = (float)std::fabs((double)(aimY - handY - viewY));
    if (rows < 1.0f) return false;
    float handStep = (aimX - handX) * 7.7f / rows;
    for (int tick = 0; tick < 29; tick++) {
        viewY -= 7.0f;
        handY -= 3.0f;
        handX += handStep;
        if (handY + viewY < aimY) return handX >= 0.0f && handX <= (float)kSheetWidth;
    }
    return false;
}

int LessonPlayable(const Lesson& lesson) {
    if (lesson.deliveringTeam > 1) return 0;
    if (!OnSheet(lesson.firstX, lesson.firstY)) return 0;
    if (lesson.secondX != 0.0f && !OnSheet(lesson.secondX, lesson.secondY)) return 0;
    if (!std::isfinite(lesson.spinOffset) || std::fabs(lesson.spinOffset) >= 1.0f) return 0;
    if (!DragReachesAim(lesson.aimX, lesson.aimY)) return 0;
    return DemoGaugeReaches(lesson.power);
}

int LessonPlayable(int index) {
    if (index < 0 || index >= kLessonCount) return 0;
    return LessonPlayable(Lessons.LessonTable[index]);
}
