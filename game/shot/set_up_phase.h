// The human's set-up and aiming phases: spin buttons, next and menu, the score board's buttons,
// the match-end key, and the aim marker dragged across the house.
#pragma once

#include <cstdint>

#include "stage/match_state.h"

// Aim marker limits and the rows the view may show while aiming.
constexpr float kAimMinX = 23.0f;
constexpr float kAimMaxX = 216.0f;
constexpr float kAimMinY = 1472.0f;
constexpr float kAimMaxY = 1824.0f;
constexpr float kAimViewMin = 1422.0f;
constexpr float kAimViewStep = 10.0f;

// One tick of each phase; run by the match dispatchers.
void SetUpPhaseTick();
void AimPhaseTick();

// The stones in play over the undrawn sheet, then the aim marker, which moves on one frame.
void DrawStonesAndMarker();
void DrawMarkerStep();

// The set-up screen: the sheet rows as they are, the shot panel rows through its palette.
void PresentShotPanelScreen();

// The far end of the delivery line for the current aim point.
void FixDeliveryLine();
