// The nested, message-pumping loops in which every animation runs, and the one-message pump they
// and the waiting screens share.
#pragma once

#include <cstdint>

#include "ravlib.h"

// Outcome of taking one waiting message.
enum PumpResult { PumpEmpty = 0, PumpDispatched = 1, PumpQuit = 2 };
// Takes and dispatches one waiting message, if any. A quit message ends nothing here: it is
// posted again so that the main loop still ends the program, and PumpQuit is returned.
// taken, when given, receives the message that was dispatched.
PumpResult PumpMessage(MSG* taken = nullptr);

// Runs step every time more than intervalMs has passed, while dispatching messages, until step
// answers nonzero (its last frame: returns 1) or the quit message arrives (returns 0, at once).
int AnimationLoop(int32_t intervalMs, int (*step)(void* context), void* context);
