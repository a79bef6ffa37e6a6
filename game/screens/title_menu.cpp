// The title menu: its animations, the mode buttons, the information button, the two sound
// switches and the quit button.
#include "screens/title_menu.h"

#include "files/settings.h"
#include "screens/panels.h"
#include "screens/screen_kit.h"
#include "stage/animation_loop.h"
#include "stage/assets.h"
#include "stage/flow.h"
#include "stage/match_state.h"
#include "stage/sound_switches.h"

namespace {

// Runs the title menu: OpenTitle selects the palette, draws the whole screen and unfolds the menu,
// then TitleMenuTick redraws the middle region. While the pen is down the tick draws pressed
// images and sets the click latch; after the lift, the button under the last pen position folds
// the menu with CloseTitle and leads on. Branches that leave the title return at once, so the menu
// is not presented over what they opened.
constexpr int32_t kMenuX = 120, kMenuY = 180;
constexpr uint32_t kClosedFrame = 0, kMenuFrame = 9, kEffectsOffFrame = 14, kMusicOffFrame = 15;

constexpr ButtonRect kTrainingButton = {185, 92, 237, 102};
constexpr ButtonRect kVersusButton = {175, 109, 236, 119};
constexpr ButtonRect kLoadButton = {174, 130, 238, 140};
constexpr ButtonRect kRankingButton = {181, 148, 229, 159};
constexpr ButtonRect kQuitButton = {0, 236, 33, 270};
constexpr ButtonRect kInfoButton = {205, 194, 233, 212};
constexpr ButtonRect kEffectsSwitch = {77, 117, 139, 141};
// The rectangles overlap as they step down and to the left: a pen at (60, 150) lies in the first
// two, and one hit is enough.
constexpr ButtonRect kMusicSwitch[4] = {
    {51, 135, 75, 154}, {42, 144, 64, 164}, {36, 161, 54, 175}, {29, 172, 48, 196}};

struct PressedImage {
    ButtonRect rect;
    uint32_t frame;
};
constexpr PressedImage kPressedImages[5] = {
    {kTrainingButton, 10}, {kVersusButton, 11}, {kLoadButton, 12}, {kRankingButton, 13}, {kQuitButton, 16}};

bool PenOnMusicSwitch() {
    for (const ButtonRect& r : kMusicSwitch)
        if (PenOn(r)) return true;
    return false;
}

// The opening: the closed title for nine frames (the opening sound with the ninth), then the
// menu unfolds in nine more.
int OpenTitleStep(void* context) {
    int* counter = static_cast<int*>(context);
    if (*counter == 0) PlayEffect(&Assets.TitleMenuOpenChannel);
    // Below zero the counter just holds the closed frame. The clamp comes before the cast because
    // -8 as an unsigned frame number would be huge.
    DrawBackFrameImage(&Assets.TitleMenuFrames, kMenuX, kMenuY, (uint32_t)(*counter > 0 ? *counter : 0));
    PresentRegion(kTitleMiddleRegion);
    if (*counter == (int)kMenuFrame) return 1;
    *counter += 1;
    return 0;
}

}  // namespace

void OpenTitle() {
    if (!ChangePalette(u"cl_int_m.mpf")) return;
    Flow.GameScreen = TitleMenu;
    DrawBackFrameImage(&Assets.TitleBarFrames, 120, 34, 0);
    DrawBackFrameImage(&Assets.TitleBarFrames, 120, 306, 1);
    DrawBackFrameImage(&Assets.TitleMenuFrames, kMenuX, kMenuY, kClosedFrame);
    // The three parts meet without a gap: rows 0 to 67 and 292 to 319 go through the bar palette,
    // rows 68 to 291 through the current one.
    uint16_t* screen = BeginRain();
    RainPartPal(screen, &Assets.TitleBarPalette, 0, 0, 240, 68);
    RainPartPal(screen, &Assets.TitleBarPalette, 0, 292, 240, 28);
    RainPartNoPal(screen, kTitleMiddleRegion.x, kTitleMiddleRegion.y, kTitleMiddleRegion.w,
                  kTitleMiddleRegion.h);
    EndRain();
    int counter = -8;
    AnimationLoop(40, OpenTitleStep, &counter);
}

void CloseTitle() {
    PlayEffect(&Assets.TitleMenuCloseChannel);
    AnimateFrames(&Assets.TitleMenuFrames, kMenuX, kMenuY, kMenuFrame, kClosedFrame, kTitleMiddleRegion, 40);
}

void TitleMenuTick() {
    DrawBackFrameImage(&Assets.TitleMenuFrames, kMenuX, kMenuY, kMenuFrame);

    if (CheckMouse()) {
        for (const PressedImage& p : kPressedImages)
            if (PenOn(p.rect)) DrawFrameImage(&Assets.TitleMenuFrames, kMenuX, kMenuY, p.frame);
        // The information button acts on the pen-down itself and leaves the latch alone.
        if (PenOn(kInfoButton)) {
            CloseTitle();
            OpenInfoPage();
            return;
        }
        // Set for a pen down anywhere but on the information button, so the place of the lift
        // decides: a press that slides onto a button before release still chooses it.
        SetClickMouse();
    }

    if (TapComplete()) {
        if (PenOn(kTrainingButton)) {
            // Stays set through the lesson rows, where NewMatch starts no log for it; the
            // two-player row replaces it.
            MatchState.GameMode = Training;
            CloseTitle();
            OpenTrainingMenu();
            SetUpMouse();
            return;
        }
        if (PenOn(kVersusButton)) {
            MatchState.GameMode = VersusComputer;
            CloseTitle();
            OpenVersusSetup();
            SetUpMouse();
            return;
        }
        if (PenOn(kLoadButton)) {
            MatchState.GameMode = VersusComputer;
            CloseTitle();
            OpenLoadMatch();
            SetUpMouse();
            return;
        }
        if (PenOn(kRankingButton)) {
            CloseTitle();
            OpenRanking();
            SetUpMouse();
            return;
        }
        if (PenOn(kQuitButton)) {
            CloseTitle();
            PostQuitMessage(0);
            SetUpMouse();
            return;
        }
        if (PenOn(kEffectsSwitch))
            ToggleEffects();
        else if (PenOnMusicSwitch())
            ToggleMusic();
        // Reached by a tap on a switch or on nothing; the button branches make this call
        // themselves before returning.
        SetUpMouse();
    }

    // Read after the toggles, so a tapped switch shows its new state in this same tick.
    if (GetEffectsOn() == 0) DrawFrameImage(&Assets.TitleMenuFrames, kMenuX, kMenuY, kEffectsOffFrame);
    if (GetMusicOn() == 0) DrawFrameImage(&Assets.TitleMenuFrames, kMenuX, kMenuY, kMusicOffFrame);
    PresentRegion(kTitleMiddleRegion);
}
