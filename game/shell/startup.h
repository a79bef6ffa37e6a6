// The start-up sequence: the install path, the heap budget and heap, the load buffer, the
// display, the keys and the clock, the logo intro, the data files and every asset.
#pragma once

#include "ravlib.h"

// The whole sequence; 0 when a fatal step failed (the failing part has told the user, if at all).
int StartUp(HWND window);

// The logo animation with its sound; skipped when its frame set or palette cannot be read.
void LogoIntro();
// The title group and the match group, each load followed by its indicator's tick.
int LoadTitleAssets();
int LoadGameAssets(const Image* loading);
