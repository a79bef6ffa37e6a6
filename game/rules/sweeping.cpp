// Sweeping rules: the pattern's effect on spin, boost and drift, the sweepers' clearance, the
// brush phase, the control of the tick, and the readout values.
#include "rules/sweeping.h"

#include "rules/sheet_math.h"

// Applies one tick of sweeping to the match fields that the stone's next move reads. SweepControls
// first lets the pattern already set act: it shifts the spin, places the sweepers, which may
// switch one off, and advances the brush phase. Only then does it take the tick's control. A tap's
// boost and drift therefore reach the move that follows at once, while its spin effect starts with
// the next call. All state between calls lives in the match record.
int SweeperClear(const MatchStateRecord& m, int32_t x, int32_t y) {
    for (int i = 0; i < kStoneCount; i++) {
        const Stone& s = m.Stones[i];
        if (!s.inPlay || i == m.DeliveryIndex) continue;
        // The differences are 64-bit because TruncToInt can return the ends of the int range,
        // where a 32-bit subtraction would overflow.
        int64_t dx = (int64_t)x - TruncToInt(s.x);
        int64_t dy = (int64_t)y - TruncToInt(s.y);
        if (dx < 0) dx = -dx;
        if (dy < 0) dy = -dy;
        if (dx < 20 && dy < 20) return 0;
    }
    return 1;
}

// Sweeper placement per pattern: point-list frame, dx, offset along the sheet.
struct SweeperPlace {
    int listFrame;
    int dx;
    int offset;
};
// Indexed by SweepMode, then by sweeper. SweepControls places sweepers only for SweepLeft to
// SweepRight, which keeps the index in the table.
static const SweeperPlace kPlaces[4][2] = {
    {{0, 0, 0}, {0, 0, 0}},
    {{11, -15, 15}, {13, 0, 30}},
    {{10, -8, 15}, {13, 8, 30}},
    {{10, 0, 15}, {12, 15, 30}},
};

// Works out sweeper n's spot; 1 when it may sweep there.
static int PlaceSweeper(const MatchStateRecord& m, const RulesData& data, int n, const Stone& d,
                        SweepPanelSceneRecord* scene) {
    const SweeperPlace& place = kPlaces[m.SweepMode][n];
    SheetOffset p = SweeperOffset(data, place.listFrame, TruncToInt(m.BrushPhase));
    int32_t x = TruncToInt(d.x) + p.x + place.dx;
    int32_t y = TruncToInt((float)p.y + d.y + (float)place.offset);
    int clear = SweeperClear(m, x, y);
    // The spot is recorded even when it is blocked; sweeperDrawn tells the screen whether to show
    // it.
    if (scene) {
        scene->sweeperX[n] = x;
        scene->sweeperY[n] = y;
        scene->sweeperFrame[n] = (uint32_t)(m.TeamToDeliver * 4 + place.listFrame);
        scene->sweeperDrawn[n] = (uint8_t)clear;
    }
    return clear;
}

// Boost and drift are fixed from the strength at the moment of the tap. At strength 36, left gives
// a boost of about 0.0002 and a drift of 0.036, and right gives the same boost with a drift of
// -0.036.
static void TapPadButton(MatchStateRecord& m, int button) {
    float strength = (float)m.SweepStrength;
    switch (button) {
        case 0:
            // Boost and drift are left for the next SweepControls call to clear, so the move of
            // this tick still has them.
            m.SweepMode = SweepNone;
            m.SweeperOneOn = 0;
            m.SweeperTwoOn = 0;
            return;
        case 1:
            m.SweepMode = SweepLeft;
            m.SweepBoost = strength * 0.0000055556f;
            m.SweepDrift = strength * 0.001f;
            break;
        case 2:
            m.SweepMode = SweepStraight;
            m.SweepBoost = strength * 0.0000083333f;
            break;
        case 3:
            m.SweepMode = SweepRight;
            m.SweepBoost = strength * 0.0000055556f;
            m.SweepDrift = (float)(-m.SweepStrength) * 0.001f;
            break;
        default:
            return;
    }
    m.SweeperOneOn = 1;
    m.SweeperTwoOn = 1;
}

SweepControl TakenControl(SweepControl control) {
    if (control.kind == ControlStrength) {
        int32_t strength = control.value;
        if (strength < 0) strength = 0;
        if (strength > 69) strength = 69;
        return SweepControl{ControlStrength, strength};
    }
    if (control.kind == ControlTap && control.value >= 0 && control.value <= 3) return control;
    return kNoControl;
}

int SweepControls(MatchStateRecord& m, const RulesData& data, SweepControl control, const RulesSink& sink) {
    Stone& d = DeliveredStone(m);
    SweepPanelSceneRecord* scene = sink.sweep;
    if (scene) {
        scene->shown = 1;
        scene->sweeperDrawn[0] = scene->sweeperDrawn[1] = 0;
        scene->pressedFrame = -1;
        scene->latchAction = LatchUntouched;
        scene->controlTaken = 0;
    }

    // The brush advance of this call, from the strength before the control moves the slider.
    float brushStep = (float)(79 - m.SweepStrength) * 0.1f;
    if (m.SweepMode >= SweepLeft && m.SweepMode <= SweepRight) {
        if (m.SweeperOneOn) {
            if (m.SweepMode == SweepLeft) m.SpinSetting -= (float)m.SweepStrength * 0.0000333333f;
            if (m.SweepMode == SweepRight) m.SpinSetting += (float)m.SweepStrength * 0.0000333333f;
            if (!PlaceSweeper(m, data, 0, d, scene)) m.SweeperOneOn = 0;
        } else {
            // Only sweeper one carries the effect: without it nothing is swept.
            m.SweepBoost = 0.0f;
            m.SweepDrift = 0.0f;
        }
        if (m.SweeperTwoOn) {
            if (!PlaceSweeper(m, data, 1, d, scene)) m.SweeperTwoOn = 0;
            if (d.y > kFarSweeperLimitY) m.SweeperTwoOn = 0;
        }
        m.BrushPhase = m.BrushPhase + brushStep;
        if (m.BrushPhase > 30.9f) m.BrushPhase = 0.0f;
    } else {
        m.SweepBoost = 0.0f;
        m.SweepDrift = 0.0f;
    }

    if (m.SweeperOneOn || m.SweeperTwoOn) {
        if (m.BrushPhase == 0.0f) {
            ReportEvent(sink.events, EventBrushPress, m.DeliveryIndex);
        } else if (m.BrushPhase - brushStep < 15.0f && m.BrushPhase >= 15.0f) {
            ReportEvent(sink.events, EventBrushStroke, m.DeliveryIndex);
        }
    }

    if (scene) {
        scene->viewY = m.ViewY;
        scene->power = m.ShotPower;
        scene->spin = m.SpinSetting;
        scene->distance = (m.ViewY + 162.0f) * kMetresPerPixel;
        scene->velocity = d.speed - 0.5f;
        scene->knobStrength = m.SweepStrength;
    }

    int taken = 0;
    const SweepControl applied = TakenControl(control);
    if (applied.kind == ControlStrength) {
        taken = applied.value != m.SweepStrength;
        m.SweepStrength = applied.value;
    } else if (applied.kind == ControlTap) {
        TapPadButton(m, applied.value);
        taken = 1;
    }
    if (scene) scene->controlTaken = (uint8_t)taken;
    return taken;
}
