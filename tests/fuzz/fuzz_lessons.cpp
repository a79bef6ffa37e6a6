// A libFuzzer target for the training lessons "cl_trai.ctd": any content reads; the records the
// file reaches are its bytes, and every lesson offered as playable lays its stones out on the
// sheet.
#include <cmath>
#include <cstring>

#include "fuzz_game_files.h"
#include "stage/match_state.h"
#include "training/lesson.h"
#include "training/lessons_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_game::WriteDataFile("cl_trai.ctd", data, size);
    if (!ReadLessons()) fuzz_game::Fail("an existing lessons file did not read");
    for (int i = 0; i < kLessonCount; i++) {
        if ((size_t)(i + 1) * kLessonBytes <= size) {
            Lesson fromFile;
            DecodeLesson(data + i * kLessonBytes, &fromFile);
            if (std::memcmp(&fromFile, &Lessons.LessonTable[i], sizeof fromFile) != 0)
                fuzz_game::Fail("a lesson is not the file's record");
        }
        if (!LessonPlayable(i)) continue;
        const Lesson& l = Lessons.LessonTable[i];
        if (l.deliveringTeam > 1 || !DemoGaugeReaches(l.power))
            fuzz_game::Fail("an unplayable lesson is offered");
        std::memset(&MatchState, 0, sizeof MatchState);
        SetUpLesson((uint8_t)i);
        for (const Stone& s : MatchState.Stones)
            if (s.inPlay &&
                (!(s.x >= 0.0f && s.x <= (float)kSheetWidth) || !(s.y >= 0.0f && s.y <= (float)kSheetHeight)))
                fuzz_game::Fail("a lesson stone lies off the sheet");
    }
    if (LessonPlayable(-1) || LessonPlayable(kLessonCount))
        fuzz_game::Fail("an index outside the table is playable");
    return 0;
}
