// The shot-panel, score-board and power-panel opening and closing animations that the running
// phase and the delivery phases share (each sets ShotPhase where it starts a phase).
#pragma once

void OpenShotPanel();
void CloseShotPanel();
void OpenScoreBoard();
void CloseScoreBoard();
void EnterAimPhase();
void OpenPowerPanel();
void ClosePowerPanel();
