// The versus-computer set-up on the small panel: the number of ends, the human's team, BACK,
// and OK with the animated draw of the team that delivers first.
#include <cstdlib>

#include "computer/computer_turn.h"
#include "match/match_state.h"
#include "screens/match_start.h"
#include "screens/menu_screens.h"
#include "screens/panels.h"
#include "screens/screen_kit.h"
#include "screens/title_menu.h"
#include "shell/assets.h"
#include "shell/main_loop.h"

namespace {

constexpr int32_t kDialogX = 120, kDialogY = 124;
constexpr uint8_t kFewestEnds = 3, kMostEnds = 10;
constexpr uint32_t kRedTeamFrame = 13, kFirstTeamFrame = 14;

struct PressedImage {
    ButtonRect rect;
    uint32_t frame;
};
constexpr ButtonRect kMoreEnds = {97, 84, 108, 91};
constexpr ButtonRect kFewerEnds = {97, 92, 108, 98};
constexpr ButtonRect kTeamUp = {205, 104, 216, 111};
constexpr ButtonRect kTeamDown = {205, 112, 216, 118};
constexpr ButtonRect kBack = {138, 148, 176, 157};
constexpr ButtonRect kOk = {189, 147, 213, 157};
constexpr PressedImage kPressedImages[6] = {{kMoreEnds, 9},  {kFewerEnds, 10}, {kTeamUp, 11},
                                            {kTeamDown, 12}, {kBack, 16},      {kOk, 17}};

// The ends and, for Red, the team mark; drawn over the dialog after any pressed arrow.
void DrawChoices() {
    DrawFrameImage(&VersusSetupFrames, kDialogX, kDialogY, (uint32_t)(MatchState.EndCount - 2));
    if (MatchState.HumanTeam == 1) DrawFrameImage(&VersusSetupFrames, kDialogX, kDialogY, kRedTeamFrame);
}

}  // namespace

void VersusSetupTick() {
    MatchStateRecord& m = MatchState;
    DrawBackFrameImage(&VersusSetupFrames, kDialogX, kDialogY, 0);
    if (CheckMouse()) {
        for (const PressedImage& p : kPressedImages)
            if (PenOn(p.rect)) DrawFrameImage(&VersusSetupFrames, kDialogX, kDialogY, p.frame);
        SetClickMouse();
    }

    if (TapComplete()) {
        if (PenOn(kMoreEnds)) {
            if (m.EndCount < kMostEnds) m.EndCount += 1;
        } else if (PenOn(kFewerEnds)) {
            if (m.EndCount > kFewestEnds) m.EndCount -= 1;
        } else if (PenOn(kTeamUp) || PenOn(kTeamDown)) {
            m.HumanTeam = (uint8_t)(1 - m.HumanTeam);
        } else if (PenOn(kBack)) {
            CloseSmallPanel();
            OpenTitle();
            SetUpMouse();
            return;
        } else if (PenOn(kOk)) {
            FirstTeamDraw();
            CloseSmallPanel();
            StartVersusMatch();
            ComputerTurnCheck();
            SetUpMouse();
            return;
        }
        SetUpMouse();
    }

    DrawChoices();
    PresentRegion(kSmallPanelRegion);
}

void FirstTeamDraw() {
    MatchStateRecord& m = MatchState;
    std::srand((unsigned)GetZulTime());
    int32_t interval = 20 + std::rand() % 10;
    for (;;) {
        PumpResult pumped = PumpMessage();
        if (pumped == PumpQuit) return;
        if (pumped == PumpDispatched || !TimerMainManager(interval)) continue;
        DrawChoices();
        DrawFrameImage(&VersusSetupFrames, kDialogX, kDialogY, kFirstTeamFrame + m.FirstTeam);
        PresentRegion(kSmallPanelRegion);
        // Each frame waits a tenth longer than the last; the mark shown last is the draw.
        interval += interval / 10;
        if (interval > 500) {
            ZulSleep(1000);
            return;
        }
        m.FirstTeam = (uint8_t)(1 - m.FirstTeam);
    }
}
