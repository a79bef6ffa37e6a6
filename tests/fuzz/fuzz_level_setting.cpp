// A libFuzzer target for the level file "cl_lv.cgd": any content reads, and the level is the
// third byte only for exactly 'L', 'V' and a level below three, NORMAL otherwise.
#include "computer/computer_level.h"
#include "computer/computer_record.h"
#include "files/level_setting.h"
#include "fuzz_game_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_game::WriteDataFile("cl_lv.cgd", data, size);
    Computer.level = 7;
    ReadLevelSetting();
    bool exact = size == 3 && data[0] == 'L' && data[1] == 'V' && data[2] < kLevelCount;
    if (Computer.level != (exact ? data[2] : LevelNormal)) fuzz_game::Fail("the level is not the file's");
    return 0;
}
