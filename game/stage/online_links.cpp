// The online session's links, empty until the shell fills them.
#include "stage/online_links.h"

OnlineLinksRecord OnlineLinks;

void ResetOnlineLinks() { OnlineLinks = OnlineLinksRecord{}; }
