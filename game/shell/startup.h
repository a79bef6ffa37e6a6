// The start-up sequence: the install path, the heap budget and heap, the load buffer, the
// display, the keys and the clock, then the assets.
#pragma once

#include "ravlib.h"

int StartUp(HWND window);
