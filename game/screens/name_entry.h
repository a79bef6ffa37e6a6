// The name entry of the results board: a 27-key keyboard, space bar and delete, the blinking
// cursor, and the OK button that enters the result into the high-score table.
#pragma once

#include <cstdint>

#include "ravlib.h"
#include "stage/flow.h"

// The x of the cursor glyph for the current name.
int32_t NameCursorX();

// One tick of the keyboard. True while the entry goes on; false once OK has entered the result
// at place and the title has been opened.
bool NameEntry(int place, uint8_t ends, uint8_t winnerPoints, uint8_t loserPoints, int32_t score);
