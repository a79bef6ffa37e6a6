// The human's set-up and aiming phases: spin buttons, next and menu, the score board's buttons,
// the match-end key, and the aim marker dragged across the house.
#pragma once

#include <cstdint>

#include "stage/match_state.h"

// Spin setting limits of the shot panel (14 is no spin).
constexpr float kSpinMin = 5.0f;
constexpr float kSpinMax = 23.0f;

// Aim marker limits and the rows the view may show while aiming.
constexpr float kAimMinX = 23.0f;
constexpr float kAimMaxX = 216.0f;
constexpr float kAimMinY = 1472.0f;
constexpr float kAimMaxY = 1824.0f;
constexpr float kAimViewMin = 1422.0f;
constexpr float kAimViewStep = 10.0f;

// The points the match-end key leaves on the board (Blue, Red for each end).
extern const uint8_t kMatchEndScores[kMaxEnds][2];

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
