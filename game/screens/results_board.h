// Drawing shared by the two results boards (against the computer, two players): the results
// font's text and numbers, the end-by-end points, and presenting the board.
#pragma once

#include <cstdint>

void DrawResultsText(const char16_t* text, int32_t x, int32_t y);
void DrawResultsNumber(int value, int32_t x, int32_t y);
// Each end's points in its team's row (only non-zero points are drawn).
void DrawResultsEndPoints();
// The whole screen through the results palette.
void PresentResultsBoard();
// The OK button at (41, 261)-(64, 285): pressed frame while the pen is on it; 1 when the pen was
// lifted on it after a press (a release elsewhere keeps the latch).
int ResultsOkReleased();
