// A libFuzzer target for the high-score table "cl_score.csd": any content reads; afterwards every
// record carries its right check word, records that had one are the file's, and a new entry
// inserted at its rank is written and reads back as the same table.
#include <cstring>

#include "files/high_scores.h"
#include "files/settings_and_scores.h"
#include "fuzz_game_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_game::WriteDataFile("cl_score.csd", data, size);
    if (!ReadHighScores()) fuzz_game::Fail("an existing high-score file did not read");
    uint8_t bytes[kHighScoreFileBytes] = {};
    std::memcpy(bytes, data, size < sizeof bytes ? size : sizeof bytes);
    HighScoreEntry file[kHighScorePlaces];
    DecodeHighScores(bytes, file);
    for (int i = 0; i < kHighScorePlaces; i++) {
        const HighScoreEntry& e = SettingsAndScores.HighScoreTable[i];
        if (HighScoreCheck(e) != e.check) fuzz_game::Fail("a record kept a wrong check word");
        if (HighScoreCheck(file[i]) == file[i].check && std::memcmp(&e, &file[i], sizeof e) != 0)
            fuzz_game::Fail("a sound record was changed");
    }

    // A result made of the input's first bytes, inserted where it ranks.
    const uint8_t ends = size > 0 ? data[0] : 3, points = size > 1 ? data[1] : 5,
                  lost = size > 2 ? data[2] : 1;
    const int32_t score = (int32_t)(size > 6 ? (uint32_t)data[3] | (uint32_t)data[4] << 8 |
                                                   (uint32_t)data[5] << 16 | (uint32_t)data[6] << 24
                                             : 50000u);
    const int place = RankOfScore(score, points);
    if (place < 0 || place > kHighScorePlaces) fuzz_game::Fail("a rank outside the table");
    if (place == kHighScorePlaces) return 0;
    InsertHighScore(place, u"FUZZ", ends, points, lost, score);
    HighScoreEntry before[kHighScorePlaces];
    std::memcpy(before, SettingsAndScores.HighScoreTable, sizeof before);
    if (!ReadHighScores()) fuzz_game::Fail("the written table did not read");
    if (std::memcmp(before, SettingsAndScores.HighScoreTable, sizeof before) != 0)
        fuzz_game::Fail("the written table reads back changed");
    return 0;
}
