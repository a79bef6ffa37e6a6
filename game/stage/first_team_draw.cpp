// The first-team draw: the mark flips each frame until the interval, a tenth longer each frame,
// passes 500 ms.
#include "stage/first_team_draw.h"

#include "ravlib.h"

FirstTeamDrawRecord BeginFirstTeamDraw(uint32_t seed, uint8_t teamBefore) {
    RandomState random;
    RandomSeed(&random, (UINT)seed);
    return FirstTeamDrawRecord{(int32_t)(20 + RandomNext(&random) % 10), teamBefore};
}

bool StepFirstTeamDraw(FirstTeamDrawRecord* draw) {
    draw->interval += draw->interval / 10;
    if (draw->interval > 500) return false;
    draw->team = (uint8_t)(1 - draw->team);
    return true;
}

uint8_t DrawnFirstTeam(uint32_t seed, uint8_t teamBefore) {
    FirstTeamDrawRecord draw = BeginFirstTeamDraw(seed, teamBefore);
    while (StepFirstTeamDraw(&draw)) {
    }
    return draw.team;
}
