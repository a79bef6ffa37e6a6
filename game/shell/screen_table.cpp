// The ticks the main loop runs for the menu screens, by GameScreen. The three match screens
// (two-player, training and versus matches) get their dispatchers from the match modes.
#include "shell/screen_table.h"

#include "match/match_state.h"
#include "screens/menu_screens.h"
#include "screens/title_menu.h"
#include "shell/main_loop.h"
#include "shot/match_dispatch.h"

void RegisterScreenTicks() {
    ScreenTicks[TitleMenu] = TitleMenuTick;
    ScreenTicks[TrainingMenu] = TrainingMenuTick;
    ScreenTicks[RankingScreen] = RankingTick;
    ScreenTicks[InfoPage] = InfoPageTick;
    ScreenTicks[VersusSetup] = VersusSetupTick;
    ScreenTicks[LoadMatchScreen] = LoadMatchTick;
    ScreenTicks[TwoPlayerMatch] = TwoPlayerMatchTick;
    ScreenTicks[TrainingMatch] = TrainingMatchTick;
    ScreenTicks[VersusMatch] = VersusMatchTick;
}
