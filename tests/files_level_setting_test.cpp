// The level file's bytes: exactly 'L', 'V' and a level below three, or NORMAL.
#include <gtest/gtest.h>

#include "computer/computer_level.h"
#include "files/level_setting.h"

TEST(LevelSetting, DecodesOnlyExactlyALevelFile) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        uint8_t level;
    };
    // The refused long and wrong-mark rows carry level 2, so a decoder that skipped the length or
    // mark check would give HARD instead of the expected NORMAL.
    const Case cases[] = {
        {"EASY", {'L', 'V', 0}, LevelEasy},          {"NORMAL", {'L', 'V', 1}, LevelNormal},
        {"HARD", {'L', 'V', 2}, LevelHard},          {"level 3", {'L', 'V', 3}, LevelNormal},
        {"level 255", {'L', 'V', 255}, LevelNormal}, {"empty", {}, LevelNormal},
        {"short", {'L', 'V'}, LevelNormal},          {"long", {'L', 'V', 2, 2}, LevelNormal},
        {"first mark", {'l', 'V', 2}, LevelNormal},  {"second mark", {'L', 'v', 2}, LevelNormal},
    };
    for (const Case& c : cases) {
        // Zeroed and longer than the longest row (4 bytes): for "short" the third byte reads 0,
        // which would pass as EASY if the size were ignored.
        uint8_t buffer[8] = {};
        for (size_t i = 0; i < c.bytes.size(); i++) buffer[i] = c.bytes[i];
        EXPECT_EQ(DecodeLevelSetting(buffer, (uint32_t)c.bytes.size()), c.level) << c.what;
    }
}
