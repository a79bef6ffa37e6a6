// Scoring of an end on screen: the pan to the house, the counted stones marked, the wait for a
// touch.
#pragma once

#include <cstdint>

#include "rules/end_points.h"

// Points and presentation; modal, returns when the player touches the screen (a watched match
// goes on by itself after two seconds).
void ScoreEnd();
