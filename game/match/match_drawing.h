// Drawing of the match scenes: the sheet window, stones, thrower, banners, the sweeping panel
// and the recorded frames of the release and running ticks; and the full-screen present.
#pragma once

#include <cstdint>

#include "stage/match_state.h"

// The 240 x 320 window of the sheet from row trunc(viewY) (kept within the picture).
void DrawSheetWindow(float viewY);
// Rows destY to destY + rows - 1 of the screen from sheet row trunc(viewY).
void DrawSheetPart(int32_t destY, int32_t rows, float viewY);
void DrawStonePicture(uint8_t team, float spinFrame, float x, float y, float viewY);
void DrawStonesInPlay(float viewY);
void DrawThrower(uint32_t frame, float throwerY, float viewY);
void DrawRemovalBanner(float x, float y, uint16_t timer, float viewY);
void DrawAimMarker(float viewY);

// The recorded frames of the handlers.
void DrawReleaseScene();
void DrawRunningScene();

void PresentFullScreen();
