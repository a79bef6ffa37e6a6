// The ticks of the screens drawn on the two panels: training menu, versus set-up with its
// first-team draw, information page, saved-match screen and ranking.
#pragma once

#include <cstdint>

void TrainingMenuTick();
void VersusSetupTick();
// The random draw of the team that delivers first, shown frame by frame (stage/first_team_draw.h).
void FirstTeamDraw();
void InfoPageTick();
// The summary of the saved match on the open small panel; 0 (after the "There is no data."
// message, the panel closing and the title opening) when there is no usable save.
int ShowSavedMatchSummary();
void LoadMatchTick();
void RankingTick();
