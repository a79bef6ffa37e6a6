// The built-in rules data and the brush look-up.
#include "rules/rules_data.h"

// Supplies the rules data used without loaded art: BuiltInRulesData gives all four brush frames
// this one swing, and SweeperOffset falls back to it for any other frame.
static const int8_t kBuiltInBrushSwing[31] = {-4, -4, -4, -3, -3, -2, -1, -1, 0,  1,  2,  2,  3,  3,  4, 4,
                                              4,  4,  3,  3,  2,  2,  1,  0,  -1, -1, -2, -3, -3, -4, -4};

RulesData BuiltInRulesData() {
    RulesData data{};
    data.releasePoint = kBuiltInReleasePoint;
    for (int f = 0; f < 4; f++)
        for (int i = 0; i < 31; i++) data.brush[f][i] = SheetOffset{kBuiltInBrushSwing[i], 0};
    return data;
}

SheetOffset SweeperOffset(const RulesData& data, int frame, int entry) {
    // Clamping comes first because both tables below are indexed with entry.
    if (entry < 0) entry = 0;
    if (entry > 30) entry = 30;
    if (frame >= 10 && frame <= 13) return data.brush[frame - 10][entry];
    return SheetOffset{kBuiltInBrushSwing[entry], 0};
}
