// The computer's three levels and the chooser each one uses for a shot.
#pragma once

#include <cstdint>

enum ComputerLevelValue : uint8_t { LevelEasy = 0, LevelNormal = 1, LevelHard = 2 };
constexpr uint8_t kLevelCount = 3;

// The level of the computer in a match against it: NORMAL at start-up, then the remembered
// level (files/level_setting.h) or the versus set-up's choice.
extern uint8_t ComputerLevel;

// "EASY", "NORMAL" or "HARD"; nullptr for a value that names no level.
const char* LevelName(uint8_t level);

// Writes ComputerShot and the sweeping choice for the stone of DeliveryIndex, thrown by the
// team that is not HumanTeam: NORMAL is ChooseComputerShot itself, EASY adds its errors to that
// shot, HARD searches. A value that names no level plays as NORMAL.
void ChooseLevelShot(uint8_t level);

// Puts ComputerShot into the match as the computer's delivery phases do one by one (the spin, the
// line to the aim point, the power), for a stone thrown at once: a trial or a headless match.
void LoadComputerShot();
