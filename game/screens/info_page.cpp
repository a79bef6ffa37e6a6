// The information page on the small panel; any touch returns to the title.
#include "screens/menu_screens.h"
#include "screens/panels.h"
#include "screens/screen_kit.h"
#include "screens/title_menu.h"
#include "stage/assets.h"

void InfoPageTick() {
    // The page leaves on the pen-down, not on the release.
    if (CheckMouse()) {
        CloseSmallPanel();
        OpenTitle();
        SetUpMouse();
        return;
    }
    DrawBackFrameImage(&Assets.SmallPanelFrames, 120, 124, 4);
    PresentRegion(kSmallPanelRegion);
}
