// The point lists the match reads from its frame sets: the thrower's release point and the
// sweepers' brush offsets.
#pragma once

#include <cstdint>

struct SheetOffset {
    int32_t x;
    int32_t y;
};

// The first point of thrower frame 20, relative to the thrower's drawing position: the spot at
// which the stone is put in play, for both teams.
SheetOffset ReleasePoint();

// Entry `entry` (0 to 30, the whole brush phase) of the point list of sweeper frame 10 to 13.
SheetOffset SweeperOffset(int frame, int entry);

// The values used while the frame sets hold no such list (before loading, in tests and in the
// shot simulator without an install folder): release point (-15, 102), and a brush swinging
// sideways round(-4 cos(2 pi i / 31)) with no offset along the sheet.
constexpr SheetOffset kBuiltInReleasePoint = {-15, 102};
