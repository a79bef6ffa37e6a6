// The versus-computer set-up on the small panel: the number of ends, the human's team, the
// computer's level, BACK, and OK with the animated draw of the team that delivers first.
#include "computer/computer_level.h"
#include "computer/computer_record.h"
#include "computer/computer_turn.h"
#include "files/level_setting.h"
#include "match/match_logging.h"
#include "screens/match_start.h"
#include "screens/menu_screens.h"
#include "screens/panels.h"
#include "screens/screen_kit.h"
#include "screens/title_menu.h"
#include "stage/animation_loop.h"
#include "stage/assets.h"
#include "stage/first_team_draw.h"
#include "stage/match_state.h"

namespace {

constexpr int32_t kDialogX = 120, kDialogY = 124;
constexpr uint8_t kFewestEnds = 3, kMostEnds = 10;
constexpr uint32_t kRedTeamFrame = 13, kFirstTeamFrame = 14;
// The LEVEL row, in frames appended after the original eighteen: the level's name (18 + level),
// the pressed arrows, and the row's label and arrows that the dialog frame does not hold.
constexpr uint32_t kLevelNameFrame = 18, kLevelRowFrame = 23;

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
// In the free corner below the first-team row, clear of BACK: the name box is drawn at
// (40, 145)-(96, 159).
constexpr ButtonRect kHarderLevel = {99, 145, 110, 152};
constexpr ButtonRect kEasierLevel = {99, 153, 110, 159};
constexpr PressedImage kPressedImages[8] = {{kMoreEnds, 9},  {kFewerEnds, 10},   {kTeamUp, 11},
                                            {kTeamDown, 12}, {kHarderLevel, 21}, {kEasierLevel, 22},
                                            {kBack, 16},     {kOk, 17}};

// The ends, for Red the team mark, and the level's name; drawn over the dialog after any
// pressed arrow.
void DrawChoices() {
    DrawFrameImage(&Assets.VersusSetupFrames, kDialogX, kDialogY, (uint32_t)(MatchState.EndCount - 2));
    if (MatchState.HumanTeam == 1)
        DrawFrameImage(&Assets.VersusSetupFrames, kDialogX, kDialogY, kRedTeamFrame);
    uint8_t level = Computer.level < kLevelCount ? Computer.level : LevelNormal;
    DrawFrameImage(&Assets.VersusSetupFrames, kDialogX, kDialogY, kLevelNameFrame + level);
}

}  // namespace

void VersusSetupTick() {
    MatchStateRecord& m = MatchState;
    DrawBackFrameImage(&Assets.VersusSetupFrames, kDialogX, kDialogY, 0);
    DrawFrameImage(&Assets.VersusSetupFrames, kDialogX, kDialogY, kLevelRowFrame);
    if (CheckMouse()) {
        for (const PressedImage& p : kPressedImages)
            if (PenOn(p.rect)) DrawFrameImage(&Assets.VersusSetupFrames, kDialogX, kDialogY, p.frame);
        SetClickMouse();
    }

    if (TapComplete()) {
        if (PenOn(kMoreEnds)) {
            if (m.EndCount < kMostEnds) m.EndCount += 1;
        } else if (PenOn(kFewerEnds)) {
            if (m.EndCount > kFewestEnds) m.EndCount -= 1;
        } else if (PenOn(kTeamUp) || PenOn(kTeamDown)) {
            m.HumanTeam = (uint8_t)(1 - m.HumanTeam);
        } else if (PenOn(kHarderLevel) || PenOn(kEasierLevel)) {
            // Like the ends, the level stops at either end; every change is remembered at once.
            uint8_t level = Computer.level < kLevelCount ? Computer.level : LevelNormal;
            if (PenOn(kHarderLevel) && level + 1 < kLevelCount) level += 1;
            if (PenOn(kEasierLevel) && level > 0) level -= 1;
            if (level != Computer.level) {
                Computer.level = level;
                WriteLevelSetting();
            }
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
    unsigned seed = (unsigned)GetZulTime();
    NoteFirstTeamDraw(seed, m.FirstTeam);
    FirstTeamDrawRecord draw = BeginFirstTeamDraw(seed, m.FirstTeam);
    for (;;) {
        PumpResult pumped = PumpMessage();
        if (pumped == PumpQuit) return;
        if (pumped == PumpDispatched || !TimerMainManager(draw.interval)) continue;
        DrawChoices();
        DrawFrameImage(&Assets.VersusSetupFrames, kDialogX, kDialogY, kFirstTeamFrame + m.FirstTeam);
        PresentRegion(kSmallPanelRegion);
        // The mark shown last is the draw.
        if (!StepFirstTeamDraw(&draw)) {
            ZulSleep(1000);
            return;
        }
        m.FirstTeam = draw.team;
    }
}
