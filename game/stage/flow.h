// The flow between screens and what the screens' presentation keeps from tick to tick: the screen
// the main loop runs and its tick table, the prompts' blink counters, the name entry, the loading
// indicators.
#pragma once

#include <cstdint>

#include "ravlib.h"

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

constexpr int kNameEntryLength = 15;  // letters, and a terminator after them

// The name entry's keyboard state, kept from tick to tick until a name is confirmed.
struct NameEntryRecord {
    WCHAR name[kNameEntryLength + 1];
    uint8_t length;
    int8_t spaces;
    uint8_t blink;  // cursor shown while below 10; wraps after 20
};

typedef void (*ScreenTick)();

struct FlowRecord {
    uint8_t GameScreen;         // the screen whose tick the main loop runs (0 to 8)
    ScreenTick ScreenTicks[9];  // by screen; filled by RegisterScreenTicks
    // The prompts blink 15 ticks out of 31; the scoring prompt's counter runs on across ends.
    uint8_t ScoringBlink;
    uint8_t RankingBlink;    // advances only while the ranking screen runs
    uint8_t NextStoneBlink;  // the next stone's icon on the score board
    NameEntryRecord NameEntryState;
    uint8_t TitleIndicatorCell, MatchIndicatorCell;  // the loading indicators' alternation bytes
};
extern FlowRecord Flow;

// Flow as at program start.
void ResetFlow();
