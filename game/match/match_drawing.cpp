// Match drawing: every position is truncated only here, through the conversion that is defined
// for any float, and every frame index is kept within its frame set's range of use.
#include "match/match_drawing.h"

#include "match/delivery.h"
#include "match/sweeping.h"
#include "ravlib.h"
#include "rules/running_phase.h"
#include "rules/sheet_math.h"
#include "rules/stone_motion.h"
#include "stage/assets.h"
#include "stage/match_state.h"

// Draws the match by turning sheet positions into screen rows relative to viewY, and links the
// sweeping panel to the stylus. The release and running scenes take their positions from the
// records the rules ticks fill, while the aim marker and DrawStonesInPlay read MatchState
// directly. Pictures are laid over each other in call order: the sheet first, since it covers the
// window, then stones and thrower, and the panel last. PresentFullScreen is a separate step after
// the drawing.
constexpr int32_t kScreenWidth = 240;
constexpr int32_t kScreenHeight = 320;

void DrawSheetPart(int32_t destY, int32_t rows, float viewY) {
    if (destY < 0 || destY >= kScreenHeight || rows <= 0) return;
    // Rows past the bottom of the screen are cut off: destY 300 with 50 rows draws 20.
    if (rows > kScreenHeight - destY) rows = kScreenHeight - destY;
    int32_t source = TruncToInt(viewY);
    // The lower bound of the sheet is applied first and 0 last, so the source row is never
    // negative, even if more rows are asked for than the sheet has.
    if (source > kSheetHeight - rows) source = kSheetHeight - rows;
    if (source < 0) source = 0;
    DrawBackPartImage(&Assets.SheetImage, 0, destY, kScreenWidth, rows, 0, source);
}

void DrawSheetWindow(float viewY) { DrawSheetPart(0, kScreenHeight, viewY); }

// Subtracts before truncating, so the fractions count together: y 100.6 and viewY 50.9 give 49,
// where truncating each first would give 50.
static int32_t ScreenRow(float y, float viewY) { return TruncToInt(y - viewY); }

void DrawStonePicture(uint8_t team, float spinFrame, float x, float y, float viewY) {
    int32_t turn = TruncToInt(spinFrame);
    // Each team has 60 consecutive frames, and the clamp keeps a stray value from reaching the
    // other team's. Team 1 at 12.7 draws frame 72.
    if (turn < 0) turn = 0;
    if (turn > 59) turn = 59;
    DrawFrameImage(&Assets.StoneFrames, TruncToInt(x), ScreenRow(y, viewY), (uint32_t)(team * 60 + turn));
}

void DrawStonesInPlay(float viewY) {
    for (int i = 0; i < kStoneCount; i++) {
        const Stone& s = MatchState.Stones[i];
        if (s.inPlay) DrawStonePicture(s.team, s.spinFrame, s.x, s.y, viewY);
    }
}

void DrawThrower(uint32_t frame, float throwerY, float viewY) {
    DrawFrameImage(&Assets.ThrowerFrames, (int32_t)kThrowerX, ScreenRow(throwerY, viewY), frame);
}

void DrawRemovalBanner(float x, float y, uint16_t timer, float viewY) {
    int32_t bx;
    // The banner's x is held between 39 and 199, while its row follows the stone.
    if (x < 39.0f) {
        bx = 39;
    } else if (x > 199.0f) {
        bx = 199;
    } else {
        bx = TruncToInt(x);
    }
    // The picture changes every 20 counts of the timer: 19 gives frame 0, 45 gives frame 2.
    DrawBackFrameImage(&Assets.SweepFrames, bx, ScreenRow(y, viewY), (uint32_t)(timer / 20));
}

void DrawAimMarker(float viewY) {
    DrawFrameImage(&Assets.AimMarkerFrames, TruncToInt(MatchState.AimX), ScreenRow(MatchState.AimY, viewY),
                   MatchState.MarkerFrame);
}

void DrawReleaseScene() {
    const ReleaseSceneRecord& r = LiveMatch.ReleaseScene;
    DrawSheetWindow(r.viewY);
    if (r.stoneInPlay)
        DrawStonePicture(MatchState.TeamToDeliver, r.stoneSpinFrame, r.stoneX, r.stoneY, r.viewY);
    // Drawn after the stone, so the thrower covers it where they overlap.
    DrawThrower(r.throwerFrame, r.throwerY, r.viewY);
    DrawSweepPanel();
}

void DrawRunningScene() {
    const RunningSceneRecord& r = LiveMatch.RunningScene;
    DrawSheetWindow(r.viewY);
    // Each team has 21 thrower frames and this is the last of them: 20 for team 0, 41 for team 1.
    if (r.zone == ZoneA) DrawThrower((uint32_t)(r.teamToDeliver * 21 + 20), r.throwerY, r.viewY);
    for (int i = 0; i < kStoneCount; i++) {
        const SceneStone& s = r.stones[i];
        // In ZoneA and ZoneB only the delivered stone is considered; in other zones every stone in
        // play is drawn.
        bool shown = r.zone == ZoneA || r.zone == ZoneB ? i == r.deliveryIndex : true;
        if (shown && s.inPlay) DrawStonePicture(s.team, s.spinFrame, s.x, s.y, r.viewY);
    }
    // A second pass puts the banners above all stones. The timer alone decides here, so a stone no
    // longer in play can still show one.
    for (int i = 0; i < kStoneCount; i++) {
        const SceneStone& s = r.stones[i];
        if (s.removalTimer != 0) DrawRemovalBanner(s.x, s.y, s.removalTimer, r.viewY);
    }
    DrawSweepPanel();
}

void PresentFullScreen() {
    uint16_t* screen = BeginRain();
    RainFullNoPal(screen, 0, 0);
    EndRain();
}

// ---- The sweeping panel --------------------------------------------------------------------

SweepInput ReadSweepInput() {
    return SweepInput{CheckMouse(), CheckClick(), (int)GetMouseXpos(), (int)GetMouseYpos()};
}

void ApplySweepLatch() {
    if (LiveMatch.SweepScene.latchAction == LatchSet) SetClickMouse();
    if (LiveMatch.SweepScene.latchAction == LatchCleared) SetUpMouse();
    // Resetting the action makes each latch change reach the mouse state once, however often
    // frames are drawn.
    LiveMatch.SweepScene.latchAction = LatchUntouched;
}

static void DrawReadout(const char16_t* format, float value, uint32_t characters, int32_t y) {
    WCHAR text[48] = {};
    int length = swprintf16(text, 48, format, (double)value);
    if (length < 0) return;
    // Cuts the text to the room of its line: with a limit of 10, "POWER:12.34" is drawn as
    // "POWER:12.3".
    uint32_t shown = (uint32_t)length < characters ? (uint32_t)length : characters;
    DrawFontImage(&Assets.MatchFont, text, shown, 35, y, 1, 1);
}

void DrawSweepPanel() {
    const SweepPanelSceneRecord& p = LiveMatch.SweepScene;
    if (!p.shown) return;
    int32_t view = TruncToInt(p.viewY);
    for (int n = 0; n < 2; n++) {
        if (p.sweeperDrawn[n]) {
            // The subtraction is done in 64 bits because two extreme 32-bit rows could overflow.
            DrawFrameImage(&Assets.SweepFrames, p.sweeperX[n], (int32_t)((int64_t)p.sweeperY[n] - view),
                           p.sweeperFrame[n]);
        }
    }
    DrawFrameImage(&Assets.SweepFrames, 30, 31, 2);
    DrawReadout(u"POWER:%2.2f", p.power, 10, 10);
    DrawReadout(u"SPIN:%2.2f", p.spin, 10, 19);
    DrawReadout(u"DISTANCE:%2.2f", p.distance, 14, 28);
    DrawReadout(u"VELOCITY:%2.2f", p.velocity, 14, 37);
    DrawReadout(u"TIME:%2.2f", p.time, 10, 46);
    DrawFrameImage(&Assets.SweepFrames, 210, 80, 0);
    // Moves the marker down from row 80 in proportion to the view: viewY -162 gives 80, and 1000
    // gives 80 + 84 = 164.
    DrawFrameImage(&Assets.SweepFrames, 210, 80 + TruncToInt((p.viewY + 162.0f) * 0.0728745f), 1);
    DrawFrameImage(&Assets.SweepFrames, 69, 99, 3);
    DrawFrameImage(&Assets.SweepFrames, 192, 98, 8);
    DrawFontImage(&Assets.MatchFont, u"MAX", 3, 170, 61, 1, 1);
    DrawFontImage(&Assets.MatchFont, u"MIN", 3, 170, 130, 1, 1);
    DrawFrameImage(&Assets.SweepFrames, 192, p.knobStrength + 98, 9);
    // Frames 4 to 7 are laid over frame 3 at the same spot; any other value leaves frame 3
    // visible.
    if (p.pressedFrame >= 4 && p.pressedFrame <= 7)
        DrawFrameImage(&Assets.SweepFrames, 69, 99, (uint32_t)p.pressedFrame);
}
