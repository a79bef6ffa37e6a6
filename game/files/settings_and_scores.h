// The player's scores as the program holds them: the high-score table of "cl_score.csd" (the sound
// switches of "cl_gm.cgd" are the stage's SoundSwitches).
#pragma once

#include <cstdint>

#include "files/high_scores.h"

struct SettingsAndScoresRecord {
    // Place order, index 0 the best; exactly the file's content.
    HighScoreEntry HighScoreTable[kHighScorePlaces];
};
extern SettingsAndScoresRecord SettingsAndScores;

// SettingsAndScores as at program start.
void ResetSettingsAndScores();
