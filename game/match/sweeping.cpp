// Sweeping: the pattern's effect on spin, boost and drift, the sweepers' clearance, the brush
// phase and sounds, the pad and slider under the stylus, and the readout values.
#include "match/sweeping.h"

#include "files/settings.h"
#include "match/match_clock.h"
#include "match/match_points.h"
#include "match/match_state.h"
#include "match/sheet_math.h"
#include "match/stone_motion.h"
#include "shell/assets.h"

SweepPanelSceneRecord SweepScene;

// Pad buttons 0 to 3, then the slider: (left, top, right, bottom), all inclusive.
static const int32_t kPadRects[5][4] = {
    {56, 67, 82, 93}, {38, 80, 52, 118}, {57, 96, 81, 121}, {87, 80, 97, 116}, {182, 55, 202, 140}};
constexpr int kSliderRect = 4;

static bool InRect(const SweepInput* input, int rect) {
    const int32_t* r = kPadRects[rect];
    return input->x >= r[0] && input->x <= r[2] && input->y >= r[1] && input->y <= r[3];
}

int SweeperClear(int32_t x, int32_t y) {
    for (int i = 0; i < kStoneCount; i++) {
        const Stone& s = MatchState.Stones[i];
        if (!s.inPlay || i == MatchState.DeliveryIndex) continue;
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
static const SweeperPlace kPlaces[4][2] = {
    {{0, 0, 0}, {0, 0, 0}},
    {{11, -15, 15}, {13, 0, 30}},
    {{10, -8, 15}, {13, 8, 30}},
    {{10, 0, 15}, {12, 15, 30}},
};

// Works out sweeper n's spot; 1 when it may sweep there.
static int PlaceSweeper(int n, const Stone& d) {
    const SweeperPlace& place = kPlaces[MatchState.SweepMode][n];
    SheetOffset p = SweeperOffset(place.listFrame, TruncToInt(MatchState.BrushPhase));
    int32_t x = TruncToInt(d.x) + p.x + place.dx;
    int32_t y = TruncToInt((float)p.y + d.y + (float)place.offset);
    SweepScene.sweeperX[n] = x;
    SweepScene.sweeperY[n] = y;
    SweepScene.sweeperFrame[n] = (uint32_t)(MatchState.TeamToDeliver * 4 + place.listFrame);
    int clear = SweeperClear(x, y);
    SweepScene.sweeperDrawn[n] = (uint8_t)clear;
    return clear;
}

static void TapPadButton(int button) {
    MatchStateRecord& m = MatchState;
    float strength = (float)m.SweepStrength;
    switch (button) {
        case 0:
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

void SweepControls(const SweepInput* input) {
    MatchStateRecord& m = MatchState;
    Stone& d = DeliveredStone();
    SweepScene.shown = 1;
    SweepScene.sweeperDrawn[0] = SweepScene.sweeperDrawn[1] = 0;
    SweepScene.pressedFrame = -1;
    SweepScene.latchAction = LatchUntouched;

    // The brush advance of this call, from the strength before the stylus moves the slider.
    float brushStep = (float)(79 - m.SweepStrength) * 0.1f;
    if (m.SweepMode >= SweepLeft && m.SweepMode <= SweepRight) {
        if (m.SweeperOneOn) {
            if (m.SweepMode == SweepLeft) m.SpinSetting -= (float)m.SweepStrength * 0.0000333333f;
            if (m.SweepMode == SweepRight) m.SpinSetting += (float)m.SweepStrength * 0.0000333333f;
            if (!PlaceSweeper(0, d)) m.SweeperOneOn = 0;
        } else {
            // Only sweeper one carries the effect: without it nothing is swept.
            m.SweepBoost = 0.0f;
            m.SweepDrift = 0.0f;
        }
        if (m.SweeperTwoOn) {
            if (!PlaceSweeper(1, d)) m.SweeperTwoOn = 0;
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
            PlayEffect(&BrushPressChannel);
        } else if (m.BrushPhase - brushStep < 15.0f && m.BrushPhase >= 15.0f) {
            PlayEffect(&BrushPlayChannel);
        }
    }

    SweepScene.viewY = m.ViewY;
    SweepScene.power = m.ShotPower;
    SweepScene.spin = m.SpinSetting;
    SweepScene.distance = (m.ViewY + 162.0f) * kMetresPerPixel;
    SweepScene.velocity = d.speed - 0.5f;
    int64_t elapsed = (MatchClock() - (int64_t)m.ReleaseTime + 100000) % 100000;
    if (elapsed < 0) elapsed += 100000;
    SweepScene.time = (float)elapsed * 0.001f;
    SweepScene.knobStrength = m.SweepStrength;

    if (input->penDown) {
        for (int rect = 0; rect < 5; rect++) {
            if (!InRect(input, rect)) continue;
            if (rect == kSliderRect) {
                int32_t strength = input->y - 63;
                if (strength < 0) strength = 0;
                if (strength > 69) strength = 69;
                m.SweepStrength = strength;
            } else {
                SweepScene.pressedFrame = 4 + rect;
            }
            break;
        }
        SweepScene.latchAction = LatchSet;
    } else if (input->latch) {
        for (int button = 0; button < 4; button++) {
            if (InRect(input, button)) {
                TapPadButton(button);
                break;
            }
        }
        SweepScene.latchAction = LatchCleared;
    }
}
