// The remembered computer level, "cl_lv.cgd" in the data folder: three bytes, 'L', 'V' and the
// level (0 EASY, 1 NORMAL, 2 HARD). The two-byte settings file is left as it is.
#pragma once

#include <cstdint>

constexpr int kLevelSettingBytes = 3;

// The level the bytes hold, or NORMAL when they are not exactly a level file (wrong size, wrong
// mark, a level out of range).
uint8_t DecodeLevelSetting(const uint8_t* bytes, uint32_t size);

// Sets Computer.level from the file; a missing, short, long or damaged file gives NORMAL, without
// a message (a fresh install has none).
void ReadLevelSetting();

// Writes Computer.level to the file in one go; a failure is silent.
void WriteLevelSetting();
