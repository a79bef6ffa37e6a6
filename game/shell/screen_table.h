// The main loop's table of screen ticks.
#pragma once

// Puts the tick of every menu screen into Flow.ScreenTicks.
void RegisterScreenTicks();
