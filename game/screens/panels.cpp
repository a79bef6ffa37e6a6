// The opening and closing of the large panel (training menu, ranking) and the small panel
// (information page, versus set-up, saved-match screen) over the title.
#include "screens/panels.h"

#include "screens/menu_screens.h"
#include "screens/screen_kit.h"
#include "stage/assets.h"
#include "stage/flow.h"
#include "stage/match_state.h"
#include "stage/sound_switches.h"

namespace {

constexpr int32_t kLargeX = 120, kLargeY = 180;
constexpr int32_t kSmallX = 120, kSmallY = 124;
constexpr int kLargeOpenFrame = 7, kSmallOpenFrame = 3;

// The opening order: palette (nothing more if it cannot be read), the ends where asked, the
// screen, the sound, the animation. 0 when the palette failed.
int OpenPanel(const WCHAR* palette, uint8_t screen, bool resetEnds, bool large) {
    if (!ChangePalette(palette)) return 0;
    if (resetEnds) MatchState.EndCount = 7;
    Flow.GameScreen = screen;
    PlayEffect(&Assets.PanelOpenChannel);
    if (large)
        AnimateFrames(&Assets.LargePanelFrames, kLargeX, kLargeY, 0, kLargeOpenFrame, kLargePanelRegion, 40);
    else
        AnimateFrames(&Assets.SmallPanelFrames, kSmallX, kSmallY, 0, kSmallOpenFrame, kSmallPanelRegion, 40);
    return 1;
}

}  // namespace

void OpenTrainingMenu() { OpenPanel(u"cl_sc.mpf", TrainingMenu, false, true); }
void OpenRanking() { OpenPanel(u"cl_sc.mpf", RankingScreen, false, true); }
void OpenInfoPage() { OpenPanel(u"cl_cd.mpf", InfoPage, false, false); }
void OpenVersusSetup() { OpenPanel(u"cl_cd.mpf", VersusSetup, true, false); }

void OpenLoadMatch() {
    if (OpenPanel(u"cl_cd.mpf", LoadMatchScreen, true, false)) ShowSavedMatchSummary();
}

void CloseLargePanel() {
    PlayEffect(&Assets.PanelCloseChannel);
    AnimateFrames(&Assets.LargePanelFrames, kLargeX, kLargeY, kLargeOpenFrame, 0, kLargePanelRegion, 40);
}

void CloseSmallPanel() {
    PlayEffect(&Assets.PanelCloseChannel);
    AnimateFrames(&Assets.SmallPanelFrames, kSmallX, kSmallY, kSmallOpenFrame, 0, kSmallPanelRegion, 40);
}
