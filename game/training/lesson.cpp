// The lessons record and the lay-out of a lesson on the sheet.
#include "training/lesson.h"

#include "stage/match_state.h"

LessonsRecord Lessons;

void ResetLessons() { Lessons = LessonsRecord{}; }

static void PutInPlay(int slot, uint8_t team, float x, float y) {
    Stone& s = MatchState.Stones[slot];
    s.team = team;
    s.inPlay = 1;
    s.x = x;
    s.y = y;
}

void SetUpLesson(uint8_t lesson) {
    if (lesson >= kLessonCount) return;
    MatchStateRecord& m = MatchState;
    const Lesson& r = Lessons.LessonTable[lesson];
    for (Stone& s : m.Stones) {
        s.inPlay = 0;
        s.moving = 0;
        s.spinFrame = 0.0f;
    }
    for (auto& end : m.EndScores) end[0] = end[1] = 0;
    // The team byte indexes frame sets, so only 0 and 1 may reach them.
    m.TeamToDeliver = r.deliveringTeam != 0 ? 1 : 0;
    m.CurrentLesson = lesson;
    if (r.firstStone == 0) {
        PutInPlay(0, 0, r.firstX, r.firstY);
    } else {
        PutInPlay(1, 1, r.firstX, r.firstY);
    }
    if (r.secondX != 0.0f) {
        if (r.secondStone == 0) {
            PutInPlay(2, 0, r.secondX, r.secondY);
        } else {
            PutInPlay(3, 1, r.secondX, r.secondY);
        }
    }
    // Slot 4 or 5: past the first four deliveries, so the free-guard-zone rule never applies.
    if (r.deliveringTeam != 0) {
        m.DeliveryNumber = 6;
        m.DeliveryIndex = 5;
    } else {
        m.DeliveryNumber = 5;
        m.DeliveryIndex = 4;
    }
    Lessons.DemoStep = 0;
    Lessons.HandX = 179.0f;
    Lessons.HandY = 87.0f;
    m.SpinSetting = kNoSpin;
}
