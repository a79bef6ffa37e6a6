// The computer's handlers of the three delivery phases, run by the versus-computer screen on
// the computer's turns.
#pragma once

void ComputerSetUpTick();
void ComputerAimTick();
void ComputerPowerTick();
