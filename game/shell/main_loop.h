// The window procedure and the main loop with its 50 ms screen tick (the animations' loops are
// the stage's, stage/animation_loop.h).
#pragma once

#include <cstdint>

#include "ravlib.h"

LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Runs until the quit message arrives; returns its code.
int MainLoop();

// One tick of the screen named by Flow.GameScreen (nothing for a screen without a tick).
void RunScreenTick();
