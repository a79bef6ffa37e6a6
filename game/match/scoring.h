// Scoring of an end: the points of the side nearest the button, and the presentation that pans
// to the house, marks the counted stones and waits for a touch.
#pragma once

#include <cstdint>

// Positions of the counted stones: entry s / 2 for the stone of slot s, (0, 0) when unused.
struct EndMarkers {
    float x[8];
    float y[8];
};

// Computes the points of CurrentEnd into EndScores and fills the markers.
void CountEndPoints(EndMarkers* markers);

// Points and presentation; modal, returns when the player touches the screen.
void ScoreEnd();
