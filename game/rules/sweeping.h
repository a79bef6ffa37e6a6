// The sweeping rules of a travelling stone: the pattern's effect on spin, boost and drift, the
// two sweepers' clearance, the brush phase, and the one control a tick may bring (a tap of a pad
// button or the strength slider set). The stylus is the screen's: it turns a pen into a control.
#pragma once

#include <cstdint>

#include "rules/match_record.h"
#include "rules/rules_data.h"
#include "rules/tick_scenes.h"

enum SweepControlKind : uint8_t { ControlNone = 0, ControlTap = 1, ControlStrength = 2 };

// Pad buttons: 0 STOP, 1 left, 2 straight, 3 right. Strength 0 (MAX) to 69 (MIN).
struct SweepControl {
    uint8_t kind;
    int32_t value;
};
constexpr SweepControl kNoControl = {ControlNone, 0};

constexpr int32_t kDefaultSweepStrength = 36;

// The control as the rules take it: a strength past MAX or MIN sets that end, and a tap of no
// button is no control. What a delivery's record keeps, so that it holds what was played.
SweepControl TakenControl(SweepControl control);

// One call of the sweeping panel's rules with this tick's control; 1 when the control changed
// the match (a tap, or a strength other than the one set).
int SweepControls(MatchStateRecord& m, const RulesData& data, SweepControl control, const RulesSink& sink);

// 1 when no stone in play other than the delivered one lies within 19 pixels of (x, y) in both
// directions (whole-pixel positions).
int SweeperClear(const MatchStateRecord& m, int32_t x, int32_t y);
