// The three match screens' ticks: each reads ShotPhase and who delivers, and runs exactly one
// phase handler.
#pragma once

#include <cstdint>

void TwoPlayerMatchTick();
void VersusMatchTick();
void TrainingMatchTick();

typedef void (*PhaseHandler)();

// The handler a match screen runs for a phase (nullptr: nothing runs).
PhaseHandler TwoPlayerHandler(uint8_t shotPhase);
PhaseHandler VersusHandler(uint8_t shotPhase, uint8_t humanTurn);
PhaseHandler TrainingHandler(uint8_t shotPhase, uint8_t demoDone);
// While a match is watched, every turn's (match/watching.h).
PhaseHandler WatchedHandler(uint8_t shotPhase, uint8_t gameMode);
