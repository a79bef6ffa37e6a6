// The settings and scores record and its reset.
#include "files/settings_and_scores.h"

SettingsAndScoresRecord SettingsAndScores;

void ResetSettingsAndScores() { SettingsAndScores = SettingsAndScoresRecord{}; }
