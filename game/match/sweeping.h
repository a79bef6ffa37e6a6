// The sweeping panel on screen: the stylus turned into the tick's control for the rules, and the
// parts of the panel the stylus alone decides (the pressed button, the latch) and the clock (the
// TIME readout). DrawSweepPanel draws what the tick recorded in LiveMatch.SweepScene.
#pragma once

#include <cstdint>

#include "rules/sweeping.h"
#include "rules/tick_scenes.h"

// The stylus as the tick sees it (nothing changes it within a tick).
struct SweepInput {
    int penDown;  // CheckMouse
    int latch;    // CheckClick: the pressed latch is set
    int x;        // last pen position
    int y;
};

// The stylus of this tick, read from the library.
SweepInput ReadSweepInput();
// No stylus at all.
constexpr SweepInput kNoSweepInput = {0, 0, 0, 0};

// The control a pen gives: held on the slider sets the strength, lifted on a pad button taps it.
SweepControl SweepControlFor(const SweepInput* input);

// After a tick's rules ran the panel: the pressed button and the latch from the stylus, the TIME
// readout from the match clock.
void FinishSweepScene(SweepPanelSceneRecord* scene, const SweepInput* input, int32_t releaseTime);

// One call of the sweeping panel on the live match, as the release and running ticks make it.
void SweepControls(const SweepInput* input);

// 1 when no stone in play other than the delivered one lies within 19 pixels of (x, y) in both
// directions, on the live match.
int SweeperClear(int32_t x, int32_t y);

// Carries out the latch change the last panel call asked for.
void ApplySweepLatch();

// Draws the panel recorded in LiveMatch.SweepScene if it ran in this tick.
void DrawSweepPanel();
