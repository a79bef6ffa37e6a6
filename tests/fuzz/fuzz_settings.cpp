// A libFuzzer target for the settings file "cl_gm.cgd": any content reads, and the switches are
// its first two bytes, a switch without its byte being on.
#include "files/settings.h"
#include "fuzz_game_files.h"
#include "stage/sound_switches.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_game::WriteDataFile("cl_gm.cgd", data, size);
    SetEffectsOn(7);
    SetMusicOn(7);
    if (!ReadSettings()) fuzz_game::Fail("an existing settings file did not read");
    if (GetEffectsOn() != (size >= 1 ? data[0] : 1))
        fuzz_game::Fail("the effects switch is not the first byte");
    if (GetMusicOn() != (size >= 2 ? data[1] : 1)) fuzz_game::Fail("the music switch is not the second byte");
    return 0;
}
