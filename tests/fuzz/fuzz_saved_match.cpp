// A libFuzzer target for the saved match "save.csd": any content is refused or read into a record
// within the ranges the match relies on; a read record encodes and decodes to itself, resumes into
// the match state, its end is counted and its summary formatted as the saved-match screen does.
#include <cmath>
#include <cstring>

#include "files/saved_match.h"
#include "fuzz_game_files.h"
#include "match/scoring.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_game::WriteDataFile("save.csd", data, size);
    SavedMatchRecord r;
    if (!ReadSavedMatchFile(&r)) return 0;
    if (size < kSavedMatchBytes) fuzz_game::Fail("a short save was read");
    if (r.endCount < 1 || r.endCount > kMaxEnds || r.currentEnd >= r.endCount || r.firstTeam > 1 ||
        r.deliveryNumber < 1 || r.deliveryNumber > kStoneCount)
        fuzz_game::Fail("a counter out of range");
    for (int i = 0; i < kStoneCount; i++) {
        if (r.inPlay[i] > 1 || r.team[i] > 1 || !(r.spinFrame[i] >= 0.0f && r.spinFrame[i] <= 59.9f) ||
            !std::isfinite(r.x[i]) || !std::isfinite(r.y[i]))
            fuzz_game::Fail("a stone out of range");
        if (r.inPlay[i] && (r.x[i] < 0.0f || r.x[i] > (float)kSheetWidth || r.y[i] < 0.0f ||
                            r.y[i] > (float)kSheetHeight || i >= r.deliveryNumber - 1))
            fuzz_game::Fail("a stone in play off the sheet or not yet delivered");
    }

    // The record through the writer's encoding: the same record again (the date aside, which is
    // shown only).
    uint8_t bytes[kSavedMatchBytes];
    RandomState noise;
    RandomSeed(&noise, (UINT)r.year);
    EncodeSavedMatch(r, &noise, bytes);
    SavedMatchRecord again;
    if (!DecodeSavedMatch(bytes, &again)) fuzz_game::Fail("an encoded record is refused");
    SavedMatchRecord a = r, b = again;
    a.year = a.month = a.day = a.hour = a.minute = a.second = 0;
    b.year = b.month = b.day = b.hour = b.minute = b.second = 0;
    if (std::memcmp(&a, &b, sizeof a) != 0) fuzz_game::Fail("an encoded record decodes differently");

    // Resumed, counted and summarised.
    std::memset(&MatchState, 0, sizeof MatchState);
    if (!ReadSavedMatch()) fuzz_game::Fail("a readable save did not resume");
    EndMarkers markers;
    CountEndPoints(&markers);
    // Six extreme numbers make a date line longer than the screen's buffer, which must cut it.
    WCHAR text[64];
    swprintf16(text, 64, u"%d/%d/%d  %d:%d:%d", (int)r.month, (int)r.day, (int)r.year, (int)r.hour,
               (int)r.minute, (int)r.second);
    return 0;
}
