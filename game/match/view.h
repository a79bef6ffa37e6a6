// The animated pan of the view along the sheet, shared by the running phase and the delivery
// phases.
#pragma once

#include <cstdint>

// One step of the pan: toward 1655 for a positive farStep, toward 0 otherwise, by nearStep
// close to the end point. 1 when the end was reached (clamped) and the pan is over.
int PanViewStep(int16_t farStep, int16_t nearStep);

// The modal pan, paced at 40 ms: each tick draws the sheet, the stones, the aim marker and the
// standing thrower and then steps; the final view is drawn once more. frameMs paces it otherwise
// (the same steps, so the same views, sooner).
void PanView(int16_t farStep, int16_t nearStep, uint32_t frameMs = 40);
