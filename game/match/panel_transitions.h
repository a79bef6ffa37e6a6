// The shot-panel, score-board and power-panel opening and closing animations that the running
// phase and the delivery phases share (each sets ShotPhase where it starts a phase).
// Their frames take 50 ms unless frameMs says otherwise (the same frames, sooner).
#pragma once

#include <cstdint>

void OpenShotPanel();
void CloseShotPanel(uint32_t frameMs = 50);
void OpenScoreBoard();
void CloseScoreBoard();
void EnterAimPhase();
void OpenPowerPanel(uint32_t frameMs = 50);
void ClosePowerPanel(uint32_t frameMs = 50);
