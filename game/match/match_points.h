// The rules data of the live match, taken from the game's frame sets: the thrower's release
// point and the sweepers' brush offsets.
#pragma once

#include "rules/rules_data.h"

// Fills LiveMatch.MatchRulesData from Assets.ThrowerFrames and Assets.SweepFrames. A frame set
// without a list, or with too few points, gives the built-in value for what is missing rather
// than a read past the list.
void FillRulesDataFromArt();
