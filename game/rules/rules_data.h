// The fixed data the rules take from the game's art, filled once when the art is loaded: the
// spot where the thrower's hand lets the stone go and the swing of the sweepers' brushes.
#pragma once

#include <cstdint>

struct SheetOffset {
    int32_t x;
    int32_t y;
};

struct RulesData {
    SheetOffset releasePoint;  // relative to the thrower's drawing position, both teams
    SheetOffset brush[4][31];  // sweeper frames 10 to 13, the whole brush phase
};

// The values used while no art is loaded (tests, the shot simulator without a game folder):
// release point (-15, 102), and a brush swinging sideways round(-4 cos(2 pi i / 31)) with no
// offset along the sheet.
constexpr SheetOffset kBuiltInReleasePoint = {-15, 102};
RulesData BuiltInRulesData();

// Entry `entry` (clamped to 0 to 30) of sweeper frame 10 to 13; other frames swing built in.
SheetOffset SweeperOffset(const RulesData& data, int frame, int entry);
