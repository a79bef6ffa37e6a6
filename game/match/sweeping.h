// The sweeping controls of a travelling stone: the two sweeper figures, the sweep pad and the
// strength slider, the brush sounds, and the shot information readouts.
//
// SweepControls is the rule half: it applies the pattern, moves the brushes, plays the brush
// sounds, acts on the stylus and records what the panel shows in SweepScene. DrawSweepPanel is
// the drawing half; the running and release handlers call it after the tick's motion, which
// draws nothing over the panel, so the screen is the one the combined panel would give.
#pragma once

#include <cstdint>

// The stylus as the tick sees it (nothing changes it within a tick).
struct SweepInput {
    int penDown;  // CheckMouse
    int latch;    // CheckClick: the pressed latch is set
    int x;        // last pen position
    int y;
};

enum SweepLatchAction : uint8_t { LatchUntouched = 0, LatchSet = 1, LatchCleared = 2 };

// What one call of the sweeping panel shows, as it stood when each part was drawn.
struct SweepPanelSceneRecord {
    uint8_t shown;               // the panel ran in this tick
    uint8_t sweeperDrawn[2];     // sweeper one, sweeper two
    int32_t sweeperX[2], sweeperY[2];  // sheet spot (X, Y)
    uint32_t sweeperFrame[2];
    float viewY;
    float power, spin, distance, velocity, time;  // the five readouts
    int32_t knobStrength;        // the slider knob, before the stylus moved it
    int32_t pressedFrame;        // 4 to 7, or -1
    uint8_t latchAction;
};
extern SweepPanelSceneRecord SweepScene;

constexpr int32_t kDefaultSweepStrength = 36;

// The stylus of this tick, read from the library.
SweepInput ReadSweepInput();
// No stylus at all (headless runs).
constexpr SweepInput kNoSweepInput = {0, 0, 0, 0};

// One call of the sweeping panel without its drawing.
void SweepControls(const SweepInput* input);

// 1 when no stone in play other than the delivered one lies within 19 pixels of (x, y) in both
// directions (whole-pixel positions).
int SweeperClear(int32_t x, int32_t y);

// Carries out the latch change the last SweepControls asked for.
void ApplySweepLatch();

// Draws the panel recorded in SweepScene if it ran in this tick.
void DrawSweepPanel();
