// What one tick of the rules reports besides its events: the scene that tick's frame shows, as
// it stood when each part would have been drawn. The screens draw from these records; a run
// without a screen passes no records and the rules skip them.
#pragma once

#include <cstdint>

#include "rules/match_record.h"
#include "rules/rule_events.h"

// What one release tick shows: the scene as it stood before that tick's motion.
struct ReleaseSceneRecord {
    float viewY;
    float throwerY;
    uint32_t throwerFrame;
    int32_t stoneInPlay;
    float stoneX, stoneY, stoneSpinFrame;
};

enum ViewZone : uint8_t { ZoneA = 0, ZoneB = 1, ZoneC = 2, ZoneD = 3 };

struct SceneStone {
    int32_t inPlay;
    float x, y, spinFrame;
    uint8_t team;
    uint16_t removalTimer;
};

// A running tick's frame: the stones as they stood before that tick's motion, the banners as
// they run.
struct RunningSceneRecord {
    ViewZone zone;
    float viewY;
    float throwerY;
    uint8_t teamToDeliver;
    uint8_t deliveryIndex;
    SceneStone stones[kStoneCount];
};

enum SweepLatchAction : uint8_t { LatchUntouched = 0, LatchSet = 1, LatchCleared = 2 };

// What one call of the sweeping panel shows. The rules fill the sweepers and the readouts but
// the time; the screen fills the time, the pressed button and the latch from its stylus.
struct SweepPanelSceneRecord {
    uint8_t shown;                     // the panel ran in this tick
    uint8_t sweeperDrawn[2];           // sweeper one, sweeper two
    int32_t sweeperX[2], sweeperY[2];  // sheet spot (X, Y)
    uint32_t sweeperFrame[2];
    float viewY;
    float power, spin, distance, velocity, time;  // the five readouts
    int32_t knobStrength;                         // the slider knob, before the control moved it
    uint8_t controlTaken;                         // the tick's control changed the match
    int32_t pressedFrame;                         // 4 to 7, or -1
    uint8_t latchAction;
};

// Where a rule step writes what it reports; any of them may be null.
struct RulesSink {
    ReleaseSceneRecord* release;
    RunningSceneRecord* running;
    SweepPanelSceneRecord* sweep;
    RuleEvents* events;
};
constexpr RulesSink kNoSink = {nullptr, nullptr, nullptr, nullptr};
