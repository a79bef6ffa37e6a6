// The in-match menu in its two placements and the score board of the shot panel.
#include "shot/in_match_menu.h"

#include "files/saved_match.h"
#include "match/match_logging.h"
#include "match/panel_transitions.h"
#include "match/view.h"
#include "ravlib.h"
#include "rules/sheet_math.h"
#include "shot/set_up_phase.h"
#include "stage/animation_loop.h"
#include "stage/assets.h"
#include "stage/flow.h"
#include "stage/match_state.h"
#include "training/lesson.h"

// From the title screen.
void RestoreTitleMusic();
void OpenTitle();

// Deliveries alternate, so even k belongs to the first team and k / 2 counts the stones within a
// team. Team 0's icons run left from x 120 and team 1's run right, 5 pixels apart. From k = 4 a
// second row starts again at 120, 4 pixels lower: for team 0, h = 0, 1, 2, 3 gives x = 120, 115,
// 120, 115.
StoneIconSpot StoneIconFor(int k, uint8_t firstTeam) {
    uint8_t team = (k % 2 == 0) ? firstTeam : (uint8_t)(1 - firstTeam);
    int h = k / 2;
    StoneIconSpot spot;
    if (team == 0) {
        spot.x = k < 4 ? 5 * (24 - h) : 5 * (26 - h);
        spot.frame = 43;
    } else {
        spot.x = k < 4 ? 5 * (24 + h) : 5 * (22 + h);
        spot.frame = 44;
    }
    spot.y = k < 4 ? 240 : 244;
    return spot;
}

// Counts 0 to 15 show the icon. The step to 16 jumps to 100, and 100 to 115 hide it, after which
// the count returns to 0: 16 calls shown, 16 hidden. The pace depends on how often this is called,
// so call it once per drawn frame.
int AdvanceNextStoneBlink() {
    Flow.NextStoneBlink = (uint8_t)(Flow.NextStoneBlink + 1);
    if (Flow.NextStoneBlink > 115) Flow.NextStoneBlink = 0;
    if (Flow.NextStoneBlink > 100) return 0;
    if (Flow.NextStoneBlink > 15) {
        Flow.NextStoneBlink = 100;
        return 0;
    }
    return 1;
}

static void DrawStoneIcon(int k) {
    StoneIconSpot spot = StoneIconFor(k, MatchState.FirstTeam != 0 ? 1 : 0);
    DrawBackFrameImage(&Assets.ShotPanelFrames, spot.x, spot.y, spot.frame);
}

void DrawScoreBoard() {
    const MatchStateRecord& m = MatchState;
    for (int end = 0; end < kMaxEnds; end++) {
        // At most one team's points are drawn for an end, blue's first; an end where both are 0
        // stays blank. The digit frames follow the points, so 3 points use frame 37, and each end
        // moves 7 pixels right.
        uint8_t blue = m.EndScores[end][0];
        uint8_t red = m.EndScores[end][1];
        if (blue != 0) {
            DrawBackFrameImage(&Assets.ShotPanelFrames, 120 + 7 * end, 240, 34u + blue);
        } else if (red != 0) {
            DrawBackFrameImage(&Assets.ShotPanelFrames, 120 + 7 * end, 257, 34u + red);
        }
    }
    // Capped so that an index past the last stone draws no icon beyond it.
    int delivered = m.DeliveryIndex < kStoneCount ? m.DeliveryIndex : kStoneCount;
    for (int k = 0; k < delivered; k++) DrawStoneIcon(k);
    // The blink is advanced before the index is tested, so the counter keeps running even when no
    // stone is left to show.
    if (AdvanceNextStoneBlink() && m.DeliveryIndex < kStoneCount) DrawStoneIcon(m.DeliveryIndex);
}

// ---- The menu ---------------------------------------------------------------------------------

struct Rect {
    int32_t left, top, right, bottom;
};

static int PenIn(const Rect& r) { return CheckRectMouse(r.left, r.top, r.right, r.bottom); }

// One placement of the menu: its frames, rectangles and presentation.
struct MenuPlacement {
    const FrameImage* frames;
    int32_t x, y;
    uint32_t box, trainingOverlay, twoPlayerOverlay;
    // The pressed frames are drawn over the box while the pen is on an item; saved is shown for a
    // second after a successful save.
    uint32_t savePressed, replayPressed, quitPressed, continuePressed, saved;
    Rect save, replay, quit, resume;
    int overPowerPanels;
};

// The values are matched to the fields by position only, so a field added or moved in
// MenuPlacement must be changed in both tables. The frame numbers here are those of the power
// panel's table plus 37.
static const MenuPlacement kShotPanelMenu = {&Assets.ShotPanelFrames,
                                             120,
                                             240,
                                             47,
                                             53,
                                             52,
                                             48,
                                             54,
                                             49,
                                             50,
                                             51,
                                             {103, 187, 135, 195},
                                             {93, 187, 145, 195},
                                             {104, 197, 133, 205},
                                             {94, 210, 144, 220},
                                             0};

// Save and replay share one rectangle here; they never compete, because FirstItem offers only one
// of them for a mode.
static const MenuPlacement kPowerPanelMenu = {&Assets.PowerPanelFrames,
                                              66,
                                              64,
                                              10,
                                              16,
                                              15,
                                              11,
                                              17,
                                              12,
                                              13,
                                              14,
                                              {50, 99, 83, 108},
                                              {50, 99, 83, 108},
                                              {52, 109, 81, 118},
                                              {41, 123, 92, 132},
                                              1};

// Every step repaints from the bare panel upwards, which is what removes the last step's pressed
// image. Later images cover earlier ones, so the order of the calls counts.
static void DrawMenuStep(const MenuPlacement& p) {
    const MatchStateRecord& m = MatchState;
    if (p.overPowerPanels) {
        uint8_t team = m.TeamToDeliver != 0 ? 1 : 0;
        // Frame 4 for team 0 and 9 for team 1.
        DrawBackFrameImage(&Assets.PowerPanelFrames, 66, 64, (uint32_t)(team * 5 + 4));
        DrawBackFrameImage(&Assets.PowerPanel2Frames, 120, 127, 4);
    } else {
        DrawBackFrameImage(&Assets.ShotPanelFrames, 120, 240, 4);
    }
    DrawBackFrameImage(p.frames, p.x, p.y, p.box);
    if (m.GameMode == Training) DrawBackFrameImage(p.frames, p.x, p.y, p.trainingOverlay);
    if (m.GameMode == TwoPlayer) DrawBackFrameImage(p.frames, p.x, p.y, p.twoPlayerOverlay);
    if (!p.overPowerPanels) {
        // The setting serves directly as a frame number, so it is held within the spin frames 5 to
        // 23.
        int32_t spin = TruncToInt(m.SpinSetting);
        if (spin < 5) spin = 5;
        if (spin > 23) spin = 23;
        DrawFrameImage(&Assets.ShotPanelFrames, 120, 240, (uint32_t)spin);
        if (m.ScoreBoardState != 0) {
            // A nonzero state is itself the number of the score board's frame.
            DrawBackFrameImage(&Assets.ShotPanelFrames, 120, 240, m.ScoreBoardState);
            DrawScoreBoard();
        }
    }
}

static void PresentMenu(const MenuPlacement& p) {
    uint16_t* screen = BeginRain();
    // Only the bands that this placement draws on are sent to the screen, with the palette of
    // their panel. The shot panel's lower band starts at row 185, where the upper one stops.
    if (p.overPowerPanels) {
        RainPartPal(screen, &Assets.PowerPanelPalette, 0, 16, 132, 96);
        RainPartPal(screen, &Assets.PowerPanelPalette, 0, 111, 240, 32);
    } else {
        RainPartNoPal(screen, 0, 0, 240, 185);
        RainPartPal(screen, &Assets.ShotPanelPalette, 0, 185, 240, 110);
    }
    EndRain();
}

// Item 1 of the mode, or nullptr for the two-player menu, which has none.
static const Rect* FirstItem(const MenuPlacement& p) {
    switch (MatchState.GameMode) {
        case VersusComputer:
            return &p.save;
        case Training:
            return &p.replay;
        default:
            return nullptr;
    }
}

// One 40 ms step of the menu; 1 when the player has left it.
static int MenuStep(void* context) {
    // Each step draws the menu, adds the pressed image, handles a finished tap and presents last.
    // The context is the placement, passed untyped through AnimationLoop.
    const MenuPlacement& p = *(const MenuPlacement*)context;
    MatchStateRecord& m = MatchState;
    DrawMenuStep(p);
    const Rect* first = FirstItem(p);
    if (CheckMouse()) {
        if (first && PenIn(*first)) {
            DrawBackFrameImage(p.frames, p.x, p.y, m.GameMode == Training ? p.replayPressed : p.savePressed);
        } else if (PenIn(p.quit)) {
            DrawBackFrameImage(p.frames, p.x, p.y, p.quitPressed);
        } else if (PenIn(p.resume)) {
            DrawBackFrameImage(p.frames, p.x, p.y, p.continuePressed);
        }
        SetClickMouse();
    }
    // A choice counts only once CheckMouse no longer answers, so holding the pen on an item shows
    // its pressed image and lifting it there acts. Sliding off an item before lifting chooses
    // nothing.
    if (CheckClick() && !CheckMouse()) {
        if (first && PenIn(*first)) {
            if (m.GameMode == VersusComputer) {
                // The saved frame is shown only for a save that reached the file; a failed one
                // has told the player in its box. The menu stays open either way. The write
                // takes no clock time, so a successful save looks exactly as it always did.
                if (WriteSavedMatch()) {
                    DrawBackFrameImage(p.frames, p.x, p.y, p.saved);
                    // Presented here because the one-second wait would otherwise pass before the
                    // normal present at the end of the step.
                    PresentMenu(p);
                    ZulSleep(1000);
                }
                SetUpMouse();
            } else {
                m.DemoDone = 0;
                SetUpLesson(m.CurrentLesson);
                // A lesson restarts at the shot panel, so from the power panels the view has to be
                // brought back there first.
                if (p.overPowerPanels) {
                    ClosePowerPanel();
                    PanView(70, 15);
                    OpenShotPanel();
                }
                return 1;
            }
        } else if (PenIn(p.quit)) {
            if (m.GameMode == Training) m.DemoDone = 0;
            // The log is closed as left before the title opens. Returning 1 skips the present
            // below, so the menu is not drawn over the title.
            EndMatchLogging(EndedLeft);
            RestoreTitleMusic();
            OpenTitle();
            return 1;
        } else if (PenIn(p.resume)) {
            return 1;
        } else {
            SetUpMouse();
        }
    }
    PresentMenu(p);
    return 0;
}

static void RunMenu(const MenuPlacement& placement) {
    // Modes above TwoPlayer have no menu, and the call returns at once.
    if (MatchState.GameMode > TwoPlayer) return;
    // Blocks until the player leaves the menu or a quit message arrives. The result is dropped, so
    // callers cannot tell the two apart.
    AnimationLoop(40, MenuStep, (void*)&placement);
}

void ShotPanelMenu() { RunMenu(kShotPanelMenu); }
// A single step, without RunMenu's mode check, for a caller that does its own timing; 1 means the
// menu was left.
int ShotPanelMenuStep() { return MenuStep((void*)&kShotPanelMenu); }
int PowerPanelMenuStep() { return MenuStep((void*)&kPowerPanelMenu); }
void PowerPanelMenu() { RunMenu(kPowerPanelMenu); }
