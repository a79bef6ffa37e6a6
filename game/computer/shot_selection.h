// The computer's choice of shot: a take-out of a human stone near the button, a draw into or in
// front of the house, or a curl round the crowded side, with its sweeping choice.
#pragma once

#include <cstdint>

struct ComputerShotRecord {
    float aimX;
    float aimY;
    float spin;   // spin setting 5.0 to 23.0, 14.0 none
    float power;  // release power, 0 to 18.9
};
extern ComputerShotRecord ComputerShot;

// The computer's sweeping choice for a pattern (straight, left or right) and strength 0 to 69:
// both sweepers on, boost and drift by the computer's own constants (straight keeps the drift).
void SetComputerSweep(uint8_t mode, int32_t strength);

// Writes ComputerShot and the sweeping choice for delivery DeliveryIndex.
void ChooseComputerShot();

// 1 when a stone other than ignoreSlot lies within 16 pixels (in both directions) of the
// straight line from the aim point back toward the release point, tested every 30 rows from the
// aim point down to row 1450.
int PathBlocked(int ignoreSlot);

// Aims at the stone of slot with full take-out weight; 1 when its path is clear.
int TryTakeOut(int slot);

void OpeningDraw();
void MiddleDraw();
void ClosingDraw();
void OpeningSideCurl();
void MiddleSideCurl();
void ClosingSideCurl();
