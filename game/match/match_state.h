// The match on screen: the one live match record the screens play, and the screen selector.
#pragma once

#include <cstdint>

#include "rules/match_record.h"

// The one match record, all zero at start-up.
extern MatchStateRecord MatchState;

// The screen whose tick the main loop runs (0 to 8).
enum GameScreenValue : uint8_t {
    TitleMenu = 0,
    TwoPlayerMatch = 1,
    TrainingMenu = 2,
    RankingScreen = 3,
    InfoPage = 4,
    VersusSetup = 5,
    TrainingMatch = 6,
    VersusMatch = 7,
    LoadMatchScreen = 8,
};
extern uint8_t GameScreen;

// Setters and getters the menus use.
void SetEndCount(uint8_t ends);
uint8_t GetEndCount();
void SetHumanTeam(uint8_t team);
uint8_t GetHumanTeam();
void SetFirstTeam(uint8_t team);
uint8_t GetFirstTeam();
void SetGameMode(uint8_t mode);
uint8_t GetGameMode();
