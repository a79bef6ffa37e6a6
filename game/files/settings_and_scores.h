// The player's settings and scores as the program holds them: the two sound switches of
// "cl_gm.cgd" and the high-score table of "cl_score.csd".
#pragma once

#include <cstdint>

#include "files/high_scores.h"

struct SettingsAndScoresRecord {
    uint8_t EffectsOn, MusicOn;  // off until the settings file is read
    // Place order, index 0 the best; exactly the file's content.
    HighScoreEntry HighScoreTable[kHighScorePlaces];
};
extern SettingsAndScoresRecord SettingsAndScores;

// SettingsAndScores as at program start.
void ResetSettingsAndScores();
