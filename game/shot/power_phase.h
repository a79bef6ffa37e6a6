// The human's power phase: the power, back and menu buttons of the three power panels and the
// swinging gauge whose reading is fixed when the stylus is lifted.
#pragma once

#include <cstdint>

// Reversal points of the gauge reading and the offset taken off it at the release.
constexpr double kGaugeLow = 5.1;
constexpr double kGaugeHigh = 23.9;
constexpr float kGaugeOffset = 5.0f;
constexpr int kGaugeSubSteps = 10;

void PowerPhaseTick();

// The gauge: swings while the stylus stays down, fixes ShotPower when it is lifted.
void RunGauge();
// One 40 ms step of the gauge: 1 when the stylus was up and the power is fixed.
int RunGaugeStep();

// One gauge sub-step: ShotPower moves by GaugeStep and turns at either end with its sound.
void GaugeSubStep();

// The thrower and the three open power panels.
void DrawPowerPanels();

// The gauge frame (5 to 23) showing a reading; frame f is labelled f - 5, the power it throws.
int32_t GaugeFrame(float reading);
// Draws the gauge frame for the current reading.
void DrawGaugeFrame();
void PresentGauge();
