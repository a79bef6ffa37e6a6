// The ticks of the screens drawn on the two panels: training menu, versus set-up with its
// first-team draw, information page, saved-match screen and ranking.
#pragma once

#include <cstdint>

void TrainingMenuTick();
void VersusSetupTick();
// The animated random draw of the team that delivers first.
void FirstTeamDraw();
// The team FirstTeamDraw leaves drawn when the generator is seeded with seed and teamBefore is
// shown first, without the frames: what the match tool and online play draw from a shared seed.
uint8_t DrawnFirstTeam(uint32_t seed, uint8_t teamBefore);
void InfoPageTick();
// The summary of the saved match on the open small panel; 0 (after the "There is no data."
// message, the panel closing and the title opening) when there is no usable save.
int ShowSavedMatchSummary();
void LoadMatchTick();
void RankingTick();
