// The computer's three levels and the chooser each one uses for a shot.
#pragma once

#include <cstdint>

#include "rules/match_record.h"

struct ComputerChoice;
struct HardSearch;

enum ComputerLevelValue : uint8_t { LevelEasy = 0, LevelNormal = 1, LevelHard = 2 };
constexpr uint8_t kLevelCount = 3;

// "EASY", "NORMAL" or "HARD"; nullptr for a value that names no level.
const char* LevelName(uint8_t level);

// The choice for the stone of DeliveryIndex of m, thrown by the team that is not HumanTeam:
// NORMAL is ChooseComputerShot itself, EASY adds its errors to that shot, HARD searches with
// search. A value that names no level plays as NORMAL.
void ChooseLevelShot(uint8_t level, const MatchStateRecord& m, int64_t clock, const HardSearch& search,
                     ComputerChoice* choice);
// The live game's: the level's choice for MatchState at MatchClock(), written to the computer's
// shot and MatchState's sweeping fields.
void ChooseLevelShot(uint8_t level);

// Puts the computer's shot into the match as the computer's delivery phases do one by one (the
// spin, the line to the aim point, the power), for a stone thrown at once.
void LoadComputerShot();
