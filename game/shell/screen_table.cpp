// The ticks the main loop runs for the menu screens, by Flow.GameScreen. The three match screens
// (two-player, training and versus matches) get their dispatchers from the match modes. And the
// online session's links, through which the match screens reach it.
#include "shell/screen_table.h"

#include "online/online_match.h"
#include "screens/match_dispatch.h"
#include "screens/menu_screens.h"
#include "screens/title_menu.h"
#include "stage/flow.h"
#include "stage/match_state.h"
#include "stage/online_links.h"

void RegisterScreenTicks() {
    Flow.ScreenTicks[TitleMenu] = TitleMenuTick;
    Flow.ScreenTicks[TrainingMenu] = TrainingMenuTick;
    Flow.ScreenTicks[RankingScreen] = RankingTick;
    Flow.ScreenTicks[InfoPage] = InfoPageTick;
    Flow.ScreenTicks[VersusSetup] = VersusSetupTick;
    Flow.ScreenTicks[LoadMatchScreen] = LoadMatchTick;
    Flow.ScreenTicks[TwoPlayerMatch] = TwoPlayerMatchTick;
    Flow.ScreenTicks[TrainingMatch] = TrainingMatchTick;
    Flow.ScreenTicks[VersusMatch] = VersusMatchTick;
}

void RegisterOnlineLinks() {
    OnlineLinks.active = OnlineActive;
    OnlineLinks.autoPlayed = OnlineAutoPlayed;
    OnlineLinks.promptsPass = OnlinePromptsPass;
    OnlineLinks.endCounting = ShowOnlineEndCounting;
    OnlineLinks.tickKnown = OnlineTickKnown;
    OnlineLinks.afterLocalTick = OnlineAfterLocalTick;
    OnlineLinks.deliveryAtRest = OnlineDeliveryAtRest;
    OnlineLinks.matchTick = OnlineMatchTick;
    OnlineLinks.end = ResetOnline;
}
