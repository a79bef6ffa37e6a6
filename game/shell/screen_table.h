// The main loop's table of screen ticks, and the match screens' links to the online session.
#pragma once

// Puts the tick of every menu screen into Flow.ScreenTicks.
void RegisterScreenTicks();

// Links the online session's functions into OnlineLinks (stage/online_links.h).
void RegisterOnlineLinks();
