// The random draw of the team that delivers first, as steps: the versus set-up shows a frame at
// each step, and the match tool and online play run the steps without frames from a shared seed.
#pragma once

#include <cstdint>

struct FirstTeamDrawRecord {
    int32_t interval;  // ms until the next frame; a tenth longer each frame
    uint8_t team;      // the team the mark shows
};

// The draw seeded with seed, its mark on teamBefore.
FirstTeamDrawRecord BeginFirstTeamDraw(uint32_t seed, uint8_t teamBefore);
// After a frame showing draw->team: false when that frame was the last (draw->team is the draw),
// else the mark flips and the interval grows.
bool StepFirstTeamDraw(FirstTeamDrawRecord* draw);
// The team the draw ends on.
uint8_t DrawnFirstTeam(uint32_t seed, uint8_t teamBefore);
