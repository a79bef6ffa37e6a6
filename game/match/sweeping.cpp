// The sweeping panel's stylus: pad and slider rectangles, the control, the pressed frame, the
// latch and the TIME readout.
#include "match/sweeping.h"

#include "match/delivery.h"
#include "match/match_points.h"
#include "stage/match_clock.h"
#include "stage/match_state.h"

// Pad buttons 0 to 3, then the slider: (left, top, right, bottom), all inclusive.
static const int32_t kPadRects[5][4] = {
    {56, 67, 82, 93}, {38, 80, 52, 118}, {57, 96, 81, 121}, {87, 80, 97, 116}, {182, 55, 202, 140}};
// Also the number of pad buttons, since the slider comes last: loops below this index visit the
// buttons only.
constexpr int kSliderRect = 4;

static bool InRect(const SweepInput* input, int rect) {
    const int32_t* r = kPadRects[rect];
    return input->x >= r[0] && input->x <= r[2] && input->y >= r[1] && input->y <= r[3];
}

SweepControl SweepControlFor(const SweepInput* input) {
    if (input->penDown) {
        // The slider spans y 55 to 140, so the strength handed on runs from -8 to 77, not clamped
        // here.
        if (InRect(input, kSliderRect)) return SweepControl{ControlStrength, input->y - 63};
        return kNoControl;
    }
    // A button acts when the pen is lifted with the latch still set. FinishSweepScene asks for the
    // latch to be set while the pen is down and cleared once it is up, so one press gives one tap.
    if (input->latch) {
        for (int button = 0; button < 4; button++) {
            if (InRect(input, button)) return SweepControl{ControlTap, button};
        }
    }
    return kNoControl;
}

void FinishSweepScene(SweepPanelSceneRecord* scene, const SweepInput* input, int32_t releaseTime) {
    if (!scene->shown) return;
    // Handles a clock that has wrapped at 100000 since the release: released at 99500 and read at
    // 200, it gives 700, shown as 0.7.
    int64_t elapsed = (MatchClock() - (int64_t)releaseTime + 100000) % 100000;
    if (elapsed < 0) elapsed += 100000;
    scene->time = (float)elapsed * 0.001f;
    if (input->penDown) {
        for (int rect = 0; rect < kSliderRect; rect++) {
            if (InRect(input, rect)) {
                scene->pressedFrame = 4 + rect;
                break;
            }
        }
        scene->latchAction = LatchSet;
    } else if (input->latch) {
        scene->latchAction = LatchCleared;
    }
}

void SweepControls(const SweepInput* input) {
    RulesSink sink = kNoSink;
    sink.sweep = &LiveMatch.SweepScene;
    sink.events = &LiveMatch.TickEvents;
    // Emptied before the rules run, so PlayTickEvents plays only what this call produced.
    ClearRuleEvents(&LiveMatch.TickEvents);
    SweepControls(MatchState, LiveMatch.MatchRulesData, SweepControlFor(input), sink);
    FinishSweepScene(&LiveMatch.SweepScene, input, MatchState.ReleaseTime);
    PlayTickEvents();
}

int SweeperClear(int32_t x, int32_t y) { return SweeperClear(MatchState, x, y); }
