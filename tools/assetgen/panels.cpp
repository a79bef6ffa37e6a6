// The match's panels: the shot panel with the spin indicator, score board and in-match menu;
// the three power panels with the gauge; the sweeping controls, banners and scoring numerals;
// and the results board with its keyboard. Each is composed at screen size and cut.
#include <cmath>
#include <cstdio>

#include "assets.h"
#include "palette.h"
#include "ui.h"

namespace assetgen {

namespace {

constexpr float kPi = 3.14159265358979f;

Frame Cut(const Canvas& screen, Rect r, int drawX, int drawY) { return CutFrame(screen, r, drawX, drawY, true); }

// Cuts a frame whose transparent parts show the sheet's own indices (exactly the picture under
// an opening panel).
Frame CutOverSheet(const Canvas& layer, int viewY, Rect r, int drawX, int drawY) {
    Frame f = CutFrame(layer, r, drawX, drawY, false);
    const Strip& sheet = SheetStrip();
    for (int y = 0; y < r.H(); ++y)
        for (int x = 0; x < r.W(); ++x)
            if (f.image.At(x, y) == kKeyIndex) f.image.At(x, y) = sheet.image.At(r.l + x, viewY + r.t + y);
    return f;
}

// ---- Shot panel -------------------------------------------------------------------------------

const Rect kShotBand{0, 185, 239, 294};
const Rect kSpinIndicator{2, 195, 31, 233};
const Rect kSpinMinus{34, 195, 53, 233}, kSpinPlus{55, 195, 74, 233};
const Rect kNextButton{164, 218, 184, 238}, kMenuButton{191, 218, 211, 238};
const Rect kBoardOpen{114, 254, 125, 278}, kBoardClose{163, 254, 175, 277};
const Rect kBoard{45, 246, 195, 293};
// Wide enough to hide the whole hint under it ("TOUCH THE ICE" and "THEN NEXT").
const Rect kMenuBox{77, 185, 161, 232};
const Rect kMenuSave{103, 187, 135, 195}, kMenuQuit{104, 197, 133, 205}, kMenuContinue{94, 210, 144, 220};
const Rect kMenuReplay{93, 187, 145, 195};

struct ShotState {
    int pressed = -1;  // 0 next, 1 menu
};

Canvas SpinIndicator(int setting);

void ShotPanelBody(Canvas& c, Rect band, const ShotState& st) {
    Panel(c, band, kNavyTheme, 0);
    FillBox(c, band.l, band.t, band.r + 1, band.t + 2, Hex(0x5880c0));
    DrawText(c, LabelStyle(Hex(0xffd628)), "SPIN", band.l + 4, band.t + 3);
    // The spin well, showing no spin until a set-up tick draws the chosen setting over it, so the
    // panel never shows an empty well (the computer's turn draws nothing of its own).
    FillBox(c, 2, 195, 32, 234, Hex(0x080e26), 3);
    const Canvas neutral = SpinIndicator(14);
    for (int y = kSpinIndicator.t; y <= kSpinIndicator.b; ++y)
        for (int x = kSpinIndicator.l; x <= kSpinIndicator.r; ++x) c.At(x, y) = neutral.At(x, y);
    IconButton(c, kSpinMinus, Icon::Minus, kBlueTheme, false);
    IconButton(c, kSpinPlus, Icon::Plus, kBlueTheme, false);
    DrawText(c, SmallStyle(Hex(0x9cc0f0)), "CURL", 40, 236);
    // Hint in the middle.
    DrawTextCentred(c, LabelStyle(Hex(0xffffff)), "TOUCH THE ICE", 78, 160, 200);
    DrawTextCentred(c, LabelStyle(Hex(0xffffff)), "TO AIM", 78, 160, 209);
    DrawTextCentred(c, SmallStyle(Hex(0x9cc0f0)), "THEN NEXT", 78, 160, 224);
    IconButton(c, kNextButton, Icon::Next, kGreenTheme, st.pressed == 0);
    IconButton(c, kMenuButton, Icon::Menu, kGoldTheme, st.pressed == 1);
    DrawTextCentred(c, SmallStyle(Hex(0x9cc0f0)), "NEXT", 160, 188, 240);
    DrawTextCentred(c, SmallStyle(Hex(0x9cc0f0)), "MENU", 187, 215, 240);
    // The closed score board: a lid with its open tab.
    Panel(c, kBoard, kGreyTheme, 4);
    FillBoxLinear(c, 47, 248, 195, 293, 3, Hex(0x3a4a6a), Hex(0x1c2640));
    DrawText(c, LabelStyle(Hex(0xc4d4ee)), "SCORE", 66, 263);
    DrawText(c, LabelStyle(Hex(0xc4d4ee)), "BOARD", 136, 263);
    IconButton(c, kBoardOpen, Icon::Up, kGoldTheme, false);
}

Canvas ShotScreen(const ShotState& st) {
    Canvas c(240, 320);
    ShotPanelBody(c, kShotBand, st);
    return c;
}

// The open score board (frame 33): end grid, stone-icon strips, close button.
void OpenBoard(Canvas& c, float open) {
    Rect b = kBoard;
    int h = (int)std::lround(b.H() * open);
    if (h <= 0) return;
    Rect r{b.l, b.b - h + 1, b.r, b.b};
    Panel(c, r, kIceTheme, 4);
    if (open < 1.0f) return;
    // Stone-icon strips on rows 248-255.
    FillBox(c, 88, 247, 152, 257, Hex(0x12224e), 2);
    Line(c, 120, 247, 120, 257, 1, Hex(0x5880c0));
    DrawText(c, SmallStyle(Hex(0x22407c)), "SCORE", 50, 249);
    // End numbers 1-10 over the grid, rows 257-263.
    TextStyle tiny{&kFixed4x6, Hex(0x22407c), 0};
    for (int e = 0; e < 10; ++e) {
        int x = 83 + 7 * e;
        if (e < 9) DrawText(c, tiny, std::to_string(e + 1), x + 2, 258);
        else DrawText(c, tiny, "1", x, 258), DrawText(c, tiny, "0", x + 3, 258);
    }
    // Row labels and cells.
    FillCircle(c, 52.5f, 269.5f, 3.5f, Hex(0x2060e0));
    DrawText(c, SmallStyle(Hex(0x1d5ad0)), "BLUE", 58, 266);
    FillCircle(c, 52.5f, 286.5f, 3.5f, Hex(0xe02838));
    DrawText(c, SmallStyle(Hex(0xc01c2a)), "RED", 58, 283);
    for (int row = 0; row < 2; ++row) {
        int top = row ? 282 : 265;
        FillBox(c, 82, top - 1, 153, top + 10, Hex(0x22407c));
        for (int e = 0; e < 10; ++e) FillBox(c, 83 + 7 * e, top, 89 + 7 * e, top + 9, Hex(0xfdfeff));
    }
    Line(c, 48, 278, 158, 278, 1, Hex(0x9fb8d0));
    IconButton(c, kBoardClose, Icon::Down, kRedTheme, false);
}

// The in-match menu box and its items.
void MenuBox(Canvas& c, Rect box, Rect save, Rect quit, Rect cont, int pressed, bool saved) {
    Panel(c, box, kGoldTheme, 5);
    if (saved) {
        TextStyle s = MediumStyle(Hex(0xffffff));
        s.shadow = Hex(0x5a3c00);
        DrawTextCentred(c, s, "SAVED", box.l, box.r, (box.t + box.b) / 2 - 5);
        return;
    }
    auto item = [&](Rect r, const char* label, bool isPressed) {
        if (isPressed) {
            FillBox(c, r.l, r.t, r.r + 1, r.b + 1, Hex(0x5a3c00), 2);
            FillBox(c, r.l + 1, r.t + 1, r.r, r.b, Hex(0x101c4a), 1.5f);
        } else {
            FillBox(c, r.l, r.t, r.r + 1, r.b + 1, Hex(0xfff4b0, 0.55f), 2);
        }
        TextStyle s = SmallStyle(isPressed ? Hex(0xffd628) : Hex(0x3c2800));
        DrawText(c, s, label, r.l + (r.W() - TextWidth(s, label)) / 2, r.t + (r.H() - 7) / 2);
    };
    item(save, "SAVE", pressed == 0);
    item(quit, "QUIT", pressed == 1);
    item(cont, "CONTINUE", pressed == 2);
}

void ReplayItem(Canvas& c, Rect r, bool replay, bool pressed) {
    // Covers the save item with the box's own colour first.
    FillBoxLinear(c, r.l, r.t, r.r + 1, r.b + 1, 0, Mix(kGoldTheme.top, kGoldTheme.bottom, 0.05f),
                  Mix(kGoldTheme.top, kGoldTheme.bottom, 0.3f));
    if (!replay) return;
    if (pressed) {
        FillBox(c, r.l, r.t, r.r + 1, r.b + 1, Hex(0x5a3c00), 2);
        FillBox(c, r.l + 1, r.t + 1, r.r, r.b, Hex(0x101c4a), 1.5f);
    } else {
        FillBox(c, r.l, r.t, r.r + 1, r.b + 1, Hex(0xfff4b0, 0.55f), 2);
    }
    TextStyle s = SmallStyle(pressed ? Hex(0xffd628) : Hex(0x3c2800));
    if (TextWidth(s, "REPLAY") > r.W() - 2) s.spacing = 0;  // the power menu's item is 34 wide
    DrawText(c, s, "REPLAY", r.l + (r.W() - TextWidth(s, "REPLAY")) / 2, r.t + 1);
}

// The spin indicator for a setting 5..23: a stone and its curving path.
Canvas SpinIndicator(int setting) {
    Canvas c(240, 320);
    Rect r = kSpinIndicator;
    FillBox(c, r.l, r.t, r.r + 1, r.b + 1, Hex(0x080e26), 3);
    FillBox(c, r.l + 1, r.t + 1, r.r, r.b, Hex(0xdbe8f3), 2);
    int v = setting - 14;
    float cx = (r.l + r.r + 1) * 0.5f;
    // The path: straight down, bending toward the curl side.
    Vec prev{cx, (float)r.t + 9};
    Colour pathCol = v == 0 ? Hex(0x5880c0) : (v < 0 ? Hex(0xe6aa14) : Hex(0x28aa3c));
    for (int i = 1; i <= 16; ++i) {
        float t = i / 16.0f;
        float x = cx + v * 1.25f * t * t, y = r.t + 9 + t * 19;
        Line(c, prev.x, prev.y, x, y, 2.0f, pathCol);
        prev = {x, y};
    }
    // Arrow head.
    float ex = prev.x, ey = prev.y + 2;
    FillPolygon(c, {{ex - 3.5f, ey - 3}, {ex + 3.5f, ey - 3}, {ex + v * 0.25f, ey + 2}}, pathCol);
    Blit(c, StoneCanvas(0, v * 0.2f, 11, 1.0f), (int)cx - 5, r.t + 2);
    char text[8];
    if (v == 0) std::snprintf(text, sizeof text, "0");
    else std::snprintf(text, sizeof text, v < 0 ? "<%d" : "%d>", std::abs(v));
    DrawTextCentred(c, SmallStyle(Hex(0x101c4a)), text, r.l, r.r, r.b - 7);
    return c;
}

}  // namespace

FrameSet BuildShotPanel() {
    FrameSet set{"cl_sp.msf", {}};
    // 0-3: the panel rising over the ice behind the house (the set-up view).
    for (int k = 0; k < 4; ++k) {
        int top = 185 + (int)std::lround((1 - (k + 1) / 5.0f) * 110);
        Canvas shifted(240, 320);
        Canvas full(240, 320);
        ShotPanelBody(full, kShotBand, ShotState{});
        for (int y = 185; y <= 294; ++y)
            for (int x = 0; x < 240; ++x)
                if (y - (top - 185) >= 185) shifted.At(x, y) = full.At(x, y - (top - 185));
        FillBox(shifted, 0, top - 3, 240, top, Hex(0x080e26, 0.4f));
        set.frames.push_back(CutOverSheet(shifted, 1655, kShotBand, 120, 240));
    }
    set.frames.push_back(Cut(ShotScreen({}), kShotBand, 120, 240));
    for (int s = 5; s <= 23; ++s) set.frames.push_back(Cut(SpinIndicator(s), kSpinIndicator, 120, 240));
    ShotState next, menu;
    next.pressed = 0, menu.pressed = 1;
    set.frames.push_back(Cut(ShotScreen(next), kNextButton, 120, 240));
    set.frames.push_back(Cut(ShotScreen(menu), kMenuButton, 120, 240));
    // 26-33: the score board unfolding, 26 closed (the panel's own pixels), 33 open.
    for (int k = 0; k <= 7; ++k) {
        Canvas c = ShotScreen({});
        OpenBoard(c, k / 7.0f);
        set.frames.push_back(Cut(c, kBoard, 120, 240));
    }
    // 34-42: end points 0-8, cut from the open board so that each keeps its cell's right-hand
    // divider (a frame of the cell's colour alone merged the cell with the next).
    Canvas openBoard = ShotScreen({});
    OpenBoard(openBoard, 1.0f);
    for (int p = 0; p <= 8; ++p) {
        Canvas c = openBoard;
        TextStyle s = SmallStyle(Hex(0x101c4a));
        s.bold = 0;
        DrawText(c, s, std::to_string(p), 84, 266);
        set.frames.push_back(Cut(c, {83, 265, 89, 273}, 120, 240));
    }
    // 43, 44: stone icons for the strips, Blue left of its x, Red right of it.
    for (int team = 0; team < 2; ++team) {
        Canvas c(240, 320, Hex(0x12224e));
        Canvas big(20, 16);
        FillEllipse(big, 10, 8, 9.5f, 7.5f, Hex(0x2c2a30));
        FillEllipse(big, 10, 8, 7.0f, 5.0f, Hex(0xb0b0b4));
        FillEllipse(big, 10, 8, 4.0f, 3.0f, team ? Hex(0xe02838) : Hex(0x2060e0));
        Blit(c, Downsample(big, 4), 50, 50);
        set.frames.push_back(Cut(c, {50, 50, 54, 53}, team ? 50 : 55, 42));
    }
    set.frames.push_back(HandFrame(false));
    set.frames.push_back(HandFrame(true));
    // 47-54: the in-match menu.
    auto menuScreen = [&](int pressed, bool saved, int replay) {
        Canvas c = ShotScreen({});
        MenuBox(c, kMenuBox, kMenuSave, kMenuQuit, kMenuContinue, pressed, saved);
        if (replay >= 0) ReplayItem(c, kMenuReplay, replay > 0, replay == 2);
        return c;
    };
    set.frames.push_back(Cut(menuScreen(-1, false, -1), kMenuBox, 120, 240));
    set.frames.push_back(Cut(menuScreen(0, false, -1), kMenuSave, 120, 240));
    set.frames.push_back(Cut(menuScreen(1, false, -1), kMenuQuit, 120, 240));
    set.frames.push_back(Cut(menuScreen(2, false, -1), kMenuContinue, 120, 240));
    set.frames.push_back(Cut(menuScreen(-1, true, -1), kMenuBox, 120, 240));
    set.frames.push_back(Cut(menuScreen(-1, false, 0), kMenuReplay, 120, 240));
    set.frames.push_back(Cut(menuScreen(-1, false, 1), kMenuReplay, 120, 240));
    set.frames.push_back(Cut(menuScreen(-1, false, 2), kMenuReplay, 120, 240));
    return set;
}

// ---- Power panels -------------------------------------------------------------------------------

namespace {

const Rect kPower1{0, 16, 131, 111};
const Rect kPower2{0, 111, 239, 142};
const Rect kPower3{0, 182, 179, 287};
const Rect kGaugeRect{74, 182, 179, 287};
const Rect kPowerButton{109, 222, 136, 246};
const Rect kPowerBack{162, 113, 181, 131}, kPowerMenu{188, 112, 207, 132};
const Rect kPowerMenuBox{36, 95, 97, 136};
const Rect kPowerSave{50, 99, 83, 108}, kPowerQuit{52, 109, 81, 118}, kPowerContinue{41, 123, 92, 132};

void PowerPanel1(Canvas& c, int team, int shift) {
    const Theme& t = team ? kRedTheme : kBlueTheme;
    Rect r{kPower1.l - shift, kPower1.t, kPower1.r - shift, kPower1.b};
    Panel(c, r, t, 6);
    TextStyle h = HeadingStyle(Hex(0xffffff));
    h.outline = t.border;
    DrawText(c, h, "POWER", r.l + 8, r.t + 5);
    TextStyle s = LabelStyle(Hex(0xffffff));
    s.shadow = t.border;
    DrawText(c, s, team ? "RED TEAM" : "BLUE TEAM", r.l + 8, r.t + 24);
    Blit(c, StoneCanvas(team, 0.6f, 22, 1.0f), r.l + 100, r.t + 5);
    // The gauge starts full and falls while PUSH is held: a quick tap throws hardest.
    const char* lines[] = {"DIAL STARTS FULL,", "FALLS WHILE HELD.", "LIFT TO THROW."};
    for (int i = 0; i < 3; ++i) DrawText(c, SmallStyle(t.highlight), lines[i], r.l + 8, r.t + 38 + i * 9);
    Line(c, r.l + 8, r.t + 66.5f, r.r - 8, r.t + 66.5f, 1, WithAlpha(t.highlight, 0.6f));
    DrawText(c, SmallStyle(Hex(0xffffff)), "SOFT = DRAW", r.l + 8, r.t + 71);
    DrawText(c, SmallStyle(Hex(0xffd628)), "HARD = TAKEOUT", r.l + 8, r.t + 81);
}

void PowerPanel2(Canvas& c, int shift, int pressed) {
    Rect r{kPower2.l + shift, kPower2.t, kPower2.r + shift, kPower2.b};
    Panel(c, r, kNavyTheme, 5);
    DrawText(c, LabelStyle(Hex(0xffd628)), "GAUGE FALLS", r.l + 8, r.t + 6);
    DrawText(c, LabelStyle(Hex(0xffffff)), "WHILE YOU HOLD", r.l + 8, r.t + 17);
    IconButton(c, {kPowerBack.l + shift, kPowerBack.t, kPowerBack.r + shift, kPowerBack.b}, Icon::Back, kBlueTheme, pressed == 0);
    IconButton(c, {kPowerMenu.l + shift, kPowerMenu.t, kPowerMenu.r + shift, kPowerMenu.b}, Icon::Menu, kGoldTheme, pressed == 1);
    DrawText(c, SmallStyle(Hex(0x9cc0f0)), "AIM", r.l + 135, r.t + 12);
    DrawText(c, SmallStyle(Hex(0x9cc0f0)), "MENU", r.l + 212, r.t + 12);
}

// The gauge dial around the power button: 19 segments lit up to level (0 = none).
void Dial(Canvas& c, int level, bool pressed) {
    float cx = 122.5f, cy = 234.5f;
    FillCircle(c, cx, cy, 50, Hex(0x080e26));
    FillCircle(c, cx, cy, 48.5f, Hex(0x12224e));
    for (int i = 0; i < 19; ++i) {
        float a0 = kPi * 0.75f + i * (kPi * 1.5f / 19) + 0.02f, a1 = a0 + kPi * 1.5f / 19 - 0.06f;
        float t = i / 18.0f;
        Colour on = t < 0.5f ? Mix(Hex(0x28aa3c), Hex(0xffd628), t * 2) : Mix(Hex(0xffd628), Hex(0xe02838), (t - 0.5f) * 2);
        Colour col = i < level ? on : Mix(on, Hex(0x12224e), 0.78f);
        float r0 = 33, r1 = 45 + (i < level ? 1.0f : 0.0f);
        std::vector<Vec> seg;
        for (int k = 0; k <= 4; ++k) {
            float a = a0 + (a1 - a0) * k / 4;
            seg.push_back({cx + std::cos(a) * r1, cy + std::sin(a) * r1});
        }
        for (int k = 4; k >= 0; --k) {
            float a = a0 + (a1 - a0) * k / 4;
            seg.push_back({cx + std::cos(a) * r0, cy + std::sin(a) * r0});
        }
        FillPolygon(c, seg, col);
    }
    // The power button in the middle.
    FillCircle(c, cx, cy + (pressed ? 1 : 0), 14.5f, Hex(0x3c0508));
    FillSdf(c, cx - 14, cy - 14, cx + 14, cy + 14,
            [&](float x, float y) { return SdCircle(x, y, cx, cy + (pressed ? 1 : 0), 13.3f); },
            Linear{cx, cy - 13, cx, cy + 13, pressed ? Hex(0xc01c2a) : Hex(0xff6070), pressed ? Hex(0xff6070) : Hex(0xa01422)});
    TextStyle s = SmallStyle(Hex(0xffffff));
    s.shadow = Hex(0x3c0508);
    DrawTextCentred(c, s, "PUSH", 109, 137, (int)cy - 3 + (pressed ? 1 : 0));
    // Frame 4 + level shows the reading whose power (reading - 5) is level - 1: label that power.
    if (level > 0) {
        char n[16];
        std::snprintf(n, sizeof n, "%d", level - 1);
        DrawTextCentred(c, SmallStyle(Hex(0xffd628)), n, 110, 136, 264);
    }
}

void PowerPanel3(Canvas& c, int shift) {
    Rect r{kPower3.l, kPower3.t + shift, kPower3.r, kPower3.b + shift};
    Panel(c, r, kNavyTheme, 6);
    DrawText(c, HeadingStyle(), "POWER", r.l + 6, r.t + 6);
    const char* lines[] = {"TAP: HARD", "HOLD: SOFT", "FROM 0 IT", "RISES BACK.", "LIFT TO", "THROW!"};
    for (int i = 0; i < 6; ++i)
        DrawText(c, SmallStyle(i == 5 ? Hex(0xffd628) : Hex(0xc4d4ee)), lines[i], r.l + 6, r.t + 26 + i * 10);
    Canvas dial(240, 320);
    Dial(dial, 0, false);
    for (int y = 182; y <= 287; ++y)
        for (int x = 74; x <= 179; ++x)
            if (c.Inside(x, y + shift)) Blend(c.At(x, y + shift), dial.At(x, y), 1.0f);
}

Canvas PowerScreen(int team, int openStep, int pressed2) {
    // openStep 0..4 for the opening frames: the panels slide in from their sides.
    Canvas c(240, 320);
    float f = Smooth01((openStep + 1) / 5.0f);
    PowerPanel1(c, team, (int)std::lround((1 - f) * 132));
    PowerPanel2(c, (int)std::lround((1 - f) * 240), pressed2);
    PowerPanel3(c, (int)std::lround((1 - f) * 106));
    return c;
}

}  // namespace

FrameSet BuildPowerPanel1() {
    FrameSet set{"cl_dv_1.msf", {}};
    for (int team = 0; team < 2; ++team)
        for (int k = 0; k <= 4; ++k) set.frames.push_back(CutOverSheet(PowerScreen(team, k, -1), 0, kPower1, 66, 64));
    auto menu = [&](int pressed, bool saved, int replay) {
        Canvas c = PowerScreen(0, 4, -1);
        MenuBox(c, kPowerMenuBox, kPowerSave, kPowerQuit, kPowerContinue, pressed, saved);
        if (replay >= 0) ReplayItem(c, kPowerSave, replay > 0, replay == 2);
        return c;
    };
    set.frames.push_back(Cut(menu(-1, false, -1), kPowerMenuBox, 66, 64));
    set.frames.push_back(Cut(menu(0, false, -1), kPowerSave, 66, 64));
    set.frames.push_back(Cut(menu(1, false, -1), kPowerQuit, 66, 64));
    set.frames.push_back(Cut(menu(2, false, -1), kPowerContinue, 66, 64));
    set.frames.push_back(Cut(menu(-1, true, -1), kPowerMenuBox, 66, 64));
    set.frames.push_back(Cut(menu(-1, false, 0), kPowerSave, 66, 64));
    set.frames.push_back(Cut(menu(-1, false, 1), kPowerSave, 66, 64));
    set.frames.push_back(Cut(menu(-1, false, 2), kPowerSave, 66, 64));
    return set;
}

FrameSet BuildPowerPanel2() {
    FrameSet set{"cl_dv_2.msf", {}};
    for (int k = 0; k <= 4; ++k) set.frames.push_back(CutOverSheet(PowerScreen(0, k, -1), 0, kPower2, 120, 127));
    set.frames.push_back(Cut(PowerScreen(0, 4, 0), kPowerBack, 120, 127));
    set.frames.push_back(Cut(PowerScreen(0, 4, 1), kPowerMenu, 120, 127));
    return set;
}

FrameSet BuildGaugePanel() {
    FrameSet set{"cl_dv_3.msf", {}};
    for (int k = 0; k <= 4; ++k) set.frames.push_back(CutOverSheet(PowerScreen(0, k, -1), 0, kPower3, 90, 235));
    for (int level = 1; level <= 19; ++level) {
        Canvas c = PowerScreen(0, 4, -1);
        Dial(c, level, true);
        set.frames.push_back(Cut(c, kGaugeRect, 90, 235));
    }
    set.frames.push_back(HandFrame(false));
    set.frames.push_back(HandFrame(true));
    return set;
}

// ---- Sweeping controls, banners, numerals ----------------------------------------------------

namespace {

const Rect kSweepPad{38, 67, 97, 121};
const Rect kPadButtons[4] = {{56, 67, 82, 93}, {38, 80, 52, 118}, {57, 96, 81, 121}, {87, 80, 97, 116}};

Canvas SweepPad(int pressed) {
    Canvas c(240, 320);
    Rect p = kSweepPad;
    FillBox(c, p.l, p.t, p.r + 1, p.b + 1, Hex(0x080e26), 6);
    FillBox(c, p.l + 1, p.t + 1, p.r, p.b, Hex(0x22407c), 5);
    // The four buttons: stop at the top, left, straight, right.
    const Theme* themes[4] = {&kRedTheme, &kBlueTheme, &kGreenTheme, &kBlueTheme};
    const Icon icons[4] = {Icon::Stop, Icon::Left, Icon::Down, Icon::Right};
    for (int i = 0; i < 4; ++i) {
        const Rect& r = kPadButtons[i];
        Button(c, r, "", *themes[i], pressed == i, nullptr, 4);
        Rect ir{r.l + 3, r.t + 3 + (pressed == i), r.r - 3, r.b - 3 + (pressed == i)};
        if (i == 1 || i == 3) ir = {r.l + 2, (r.t + r.b) / 2 - 5 + (pressed == i), r.r - 2, (r.t + r.b) / 2 + 5 + (pressed == i)};
        if (i == 0) {  // no sweeping
            TextStyle stop = SmallStyle(pressed == i ? Hex(0xffe890) : Hex(0xffffff));
            stop.shadow = Hex(0x3c0508);
            DrawTextCentred(c, stop, "STOP", r.l, r.r, r.t + 10 + (pressed == i));
            continue;
        }
        DrawIcon(c, ir, icons[i], Hex(0xffffff));
    }
    return c;
}

Frame Banner(const std::string& text, const Theme& t) {
    Canvas c(78, 14);
    FillBox(c, 0, 0, 78, 14, t.border);
    FillBoxLinear(c, 1, 1, 77, 13, 0, t.top, t.bottom);
    TextStyle s = LabelStyle(Hex(0xffffff));
    s.shadow = t.border;
    DrawText(c, s, text, (78 - TextWidth(s, text)) / 2, 4);
    Frame f;
    f.image = QuantiseOpaque(c);
    f.ax = 39, f.ay = 7;
    return f;
}

}  // namespace

FrameSet BuildSweepFrames() {
    FrameSet set{"cl_rk_mn.msf", {}};
    // 0: distance bar, the sheet in miniature (sheet row r at bar row trunc(r * 0.0728745)).
    {
        Canvas c(8, 145, Hex(0x22407c));
        constexpr double kScale = 0.0728745;
        for (int y = 1; y < 144; ++y)
            for (int x = 1; x < 7; ++x) c.At(x, y) = Hex(0xeef5fb);
        auto row = [&](double sheetRow) { return (int)(sheetRow * kScale); };
        for (int dy = -6; dy <= 6; ++dy) {
            int y = row(1742) + dy;
            Colour col = std::abs(dy) <= 2 ? Hex(0xd42436) : std::abs(dy) <= 4 ? Hex(0xeef5fb) : Hex(0x2a66d4);
            for (int x = 1; x < 7; ++x) c.At(x, y) = col;
        }
        for (int x = 1; x < 7; ++x) {
            c.At(x, row(1473)) = Hex(0xc81c2e);
            c.At(x, row(467)) = Hex(0xc81c2e);
            c.At(x, row(1833)) = Hex(0x5a6e96);
            c.At(x, row(198)) = Hex(0x2a66d4);
        }
        Frame f;
        f.image = QuantiseOpaque(c);
        f.ax = 4, f.ay = 0;
        set.frames.push_back(f);
    }
    // 1: distance marker, a solid pointer.
    {
        Canvas c(12, 5, Hex(0x5a3c00));
        FillBoxLinear(c, 1, 1, 11, 4, 0, Hex(0xfff09a), Hex(0xe6aa14));
        Frame f;
        f.image = QuantiseOpaque(c);
        f.ax = 6, f.ay = 2;
        set.frames.push_back(f);
    }
    // 2: information panel, light for the navy text.
    {
        Canvas c(92, 50, Hex(0x22407c));
        FillBoxLinear(c, 1, 1, 91, 49, 3, Hex(0xfdfeff), Hex(0xdbe8f3));
        FillBox(c, 1, 1, 4, 49, Hex(0xffd628));
        Frame f;
        f.image = QuantiseOpaque(c);
        f.ax = 0, f.ay = 25;
        set.frames.push_back(f);
    }
    // 3-7: the sweep pad and its pressed buttons.
    set.frames.push_back(Cut(SweepPad(-1), kSweepPad, 69, 99));
    for (int i = 0; i < 4; ++i) set.frames.push_back(Cut(SweepPad(i), kPadButtons[i], 69, 99));
    // 8: slider track; 9: the knob, lifted 35 rows so it sits under the pen.
    {
        Canvas c(9, 86, Hex(0x080e26));
        FillBoxLinear(c, 1, 1, 8, 85, 2, Hex(0xe02838), Hex(0x28aa3c));
        for (int y = 8; y < 86; y += 8) Line(c, 2, y + 0.5f, 7, y + 0.5f, 1, Hex(0xffffff, 0.5f));
        Frame f;
        f.image = QuantiseOpaque(c);
        f.ax = 4, f.ay = 43;
        set.frames.push_back(f);
    }
    {
        Canvas c(15, 7, Hex(0x101c4a));
        FillBoxLinear(c, 1, 1, 14, 6, 1, Hex(0xffffff), Hex(0xb0b0b4));
        Line(c, 4, 3.5f, 11, 3.5f, 1, Hex(0x5a5a60));
        Frame f;
        f.image = QuantiseOpaque(c);
        f.ax = 7, f.ay = 38;
        set.frames.push_back(f);
    }
    for (Frame& f : BuildSweepers()) set.frames.push_back(f);
    set.frames.push_back(Banner("HOG LINE", kRedTheme));
    set.frames.push_back(Banner("SIDE OUT", kRedTheme));
    set.frames.push_back(Banner("BACK LINE", kRedTheme));
    // 21-28: scoring numerals 1-8, square gold badges. They sit above and right of the counted
    // stone (radius 7.5), clear of its handle, so the stone's team colour stays in sight.
    for (int n = 1; n <= 8; ++n) {
        Canvas c(9, 11, Hex(0x5a3c00));
        FillBoxLinear(c, 1, 1, 8, 10, 0, Hex(0xfff09a), Hex(0xe6aa14));
        DrawText(c, SmallStyle(Hex(0x101c4a)), std::to_string(n), 2, 2);
        Frame f;
        f.image = QuantiseOpaque(c);
        f.ax = -4, f.ay = 16;
        set.frames.push_back(f);
    }
    // 29: the free-guard-zone banner.
    {
        Canvas c(180, 30, Hex(0x5a3c00));
        FillBoxLinear(c, 1, 1, 179, 29, 0, Hex(0xffe060), Hex(0xd89810));
        TextStyle h = MediumStyle(Hex(0xffffff));
        h.shadow = Hex(0x5a3c00);
        h.bold = 1;
        DrawTextCentred(c, h, "FREE GUARD ZONE", 0, 179, 3);
        DrawTextCentred(c, SmallStyle(Hex(0x3c2800)), "GUARD PUT BACK, STONE OUT", 0, 179, 19);
        Frame f;
        f.image = QuantiseOpaque(c);
        f.ax = 90, f.ay = 15;
        set.frames.push_back(f);
    }
    set.frames.push_back(HandFrame(false));
    set.frames.push_back(HandFrame(true));
    return set;
}

// ---- Results board ------------------------------------------------------------------------------

namespace {

const Rect kOkButton{41, 261, 64, 285};
const Rect kKeyboard{74, 227, 200, 268};
// With no place to enter a name, the name field and the keyboard below it dimmed as one: the
// field holds the program's "next time..." as a message, no longer highlighted for input.
const Rect kNoNameEntry{69, 190, 203, 268};
const char* const kKeyRows[3] = {"ABCDEFGHI", "JKLMNOPQR", "STUVWXYZ."};

// The name keyboard: 27 letter keys, the space bar and the delete key; dimmed when no name
// can be entered.
void Keyboard(Canvas& c, bool active) {
    TextStyle key = SmallStyle(active ? Hex(0x101c4a) : Hex(0x7c8cac));
    Colour top = active ? Hex(0xfdfeff) : Hex(0x34466e), bottom = active ? Hex(0xb0c4dc) : Hex(0x243458);
    Colour barTop = active ? Hex(0xfff09a) : Hex(0x4a4a4e), barBottom = active ? Hex(0xe6aa14) : Hex(0x34343a);
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 9; ++i) {
            Rect k{75 + 14 * i, 228 + 10 * j, 87 + 14 * i, 236 + 10 * j};
            FillBox(c, k.l, k.t, k.r + 1, k.b + 1, Hex(0x080e26), 2);
            FillBoxLinear(c, k.l + 0.5f, k.t + 0.5f, k.r + 0.5f, k.b + 0.5f, 1.5f, top, bottom);
            DrawText(c, key, std::string(1, kKeyRows[j][i]), k.l + 4, k.t + 1);
        }
    for (Rect k : {Rect{75, 258, 143, 266}, Rect{145, 258, 171, 266}}) {
        FillBox(c, k.l, k.t, k.r + 1, k.b + 1, Hex(0x080e26), 2);
        FillBoxLinear(c, k.l + 0.5f, k.t + 0.5f, k.r + 0.5f, k.b + 0.5f, 1.5f, barTop, barBottom);
    }
    if (!active) key.colour = Hex(0x8c8c94);
    DrawTextCentred(c, key, "SPACE", 75, 143, 259);
    DrawTextCentred(c, key, "DEL", 145, 171, 259);
}

Canvas ResultsScreen(bool okPressed, int bluePoints, bool keyboard = true) {
    Canvas c(240, 320);
    FillSdf(c, 0, 0, 240, 320, [](float, float) { return -1.0f; }, Linear{0, 0, 0, 320, Hex(0x22407c), Hex(0x080e26)});
    Random rng(5);
    for (int i = 0; i < 40; ++i) {
        // One draw a statement, row then column: the compiler picks the order of a call's arguments.
        int y = (int)rng.Range(0, 320);
        int x = (int)rng.Range(0, 240);
        Plot(c, x, y, Hex(0x5880c0), 0.6f);
    }
    Panel(c, {6, 6, 233, 313}, kNavyTheme, 10);
    TextStyle title{&kFixed10x20, Hex(0xffd628), 1, 1, 1};
    title.outline = Hex(0x080e26);
    DrawTextCentred(c, title, "MATCH OVER", 0, 239, 16);
    Line(c, 20, 40.5f, 220, 40.5f, 1, Hex(0xe6aa14, 0.7f));
    // A house between a Blue and a Red stone: the board serves either result, so it crowns no one.
    FillCircle(c, 120, 56, 10.5f, Hex(0x080e26));
    FillCircle(c, 120, 56, 9.5f, Hex(0x2a66d4));
    FillCircle(c, 120, 56, 6.5f, Hex(0xeef5fb));
    FillCircle(c, 120, 56, 3.8f, Hex(0xd42436));
    FillCircle(c, 120, 56, 1.3f, Hex(0xeef5fb));
    Blit(c, StoneCanvas(0, 0.3f, 18, 1.0f), 82, 48);
    Blit(c, StoneCanvas(1, -0.3f, 18, 1.0f), 140, 48);
    DrawText(c, LabelStyle(Hex(0xc4d4ee)), "POINTS BY END", 20, 74);
    // End table: header 1-10, Blue and Red rows of 8-pixel cells.
    TextStyle tiny{&kFixed4x6, Hex(0xc4d4ee), 0};
    for (int i = 0; i < 10; ++i) {
        int x = 80 + 8 * i;
        if (i < 9) DrawText(c, tiny, std::to_string(i + 1), x + 2, 88);
        else DrawText(c, tiny, "10", x, 88);
    }
    // Each end its own cell: 7 columns of cell and a light divider, the digit in the middle five.
    for (int row = 0; row < 2; ++row) {
        int top = row ? 112 : 96;
        FillBox(c, 79, top - 1, 161, top + 11, Hex(0x080e26));
        for (int i = 0; i <= 10; ++i) FillBox(c, 79 + 8 * i, top, 80 + 8 * i, top + 10, Hex(0x4a6aa8));
        for (int i = 0; i < 10; ++i) FillBox(c, 80 + 8 * i, top, 80 + 8 * i + 7, top + 10, Hex(0x1c2a52));
    }
    FillCircle(c, 22.5f, 101, 4, Hex(0x2060e0));
    DrawText(c, MediumStyle(Hex(0x8cb8ff)), "BLUE", 30, 96);
    FillCircle(c, 22.5f, 117, 4, Hex(0xe02838));
    DrawText(c, MediumStyle(Hex(0xff8c98)), "RED", 30, 112);
    if (bluePoints > 0) {
        TextStyle d = SmallStyle(Hex(0xffffff));
        d.bold = 0;
        DrawText(c, d, std::to_string(bluePoints), 82, 98);
    }
    // Totals: the program writes B and R; the separator sits at x 111-118.
    DrawText(c, LabelStyle(Hex(0xc4d4ee)), "TOTAL", 20, 139);
    Field(c, {86, 134, 139, 148}, Hex(0x12224e), Hex(0x5880c0));
    FillBox(c, 112, 140, 118, 142, Hex(0xffd628));
    // Single-player block (x 70 and right, hidden by the two-player cover).
    DrawText(c, LabelStyle(Hex(0xc4d4ee)), "SCORE", 108, 165);
    Field(c, {144, 160, 204, 174}, Hex(0x12224e), Hex(0x5880c0));
    // The label before the place text, which is "best", "amateur", "try again" or the number of
    // better scores in the table: it reads on into each of them.
    const char* place[] = {"RESULT, OR", "SCORES AHEAD", "OF YOURS:"};
    TextStyle small{&kFixed4x6, Hex(0x9cc0f0), 0};
    for (int i = 0; i < 3; ++i) DrawText(c, small, place[i], 84 - TextWidth(small, place[i]), 169 + 7 * i);
    if (keyboard) {
        Field(c, {70, 191, 202, 205}, Hex(0x0c1636), Hex(0xe6aa14));
        DrawText(c, TextStyle{&kFixed4x6, Hex(0x9cc0f0), 0}, "YOUR NAME", 72, 208);
    } else {
        Field(c, {70, 191, 202, 205}, Hex(0x12224e), Hex(0x34466e));
    }
    Keyboard(c, keyboard);
    Button(c, kOkButton, "OK", kGreenTheme, okPressed, &kFixed6x10, 5);
    DrawText(c, SmallStyle(Hex(0x9cc0f0)), "TO MENU", 20, 290);
    return c;
}

}  // namespace

FrameSet BuildResultsBoard() {
    FrameSet set{"cl_gmov.msf", {}};
    Canvas board = ResultsScreen(false, 0);
    set.frames.push_back(Cut(board, {0, 0, 239, 319}, 120, 160));
    for (int p = 1; p <= 8; ++p) set.frames.push_back(Cut(ResultsScreen(false, p), {80, 96, 87, 105}, 120, 160));
    set.frames.push_back(Cut(ResultsScreen(true, 0), kOkButton, 120, 160));
    // 10: the two-player cover, plain board where the win and tie messages are written; it hides
    // the score, the place label and the keyboard, and shows the OK button as the board has it.
    Canvas cover = board;
    Rect r{14, 148, 239, 268};
    Canvas plain(240, 320);
    FillSdf(plain, 0, 0, 240, 320, [](float, float) { return -1.0f; }, Linear{0, 0, 0, 320, Hex(0x22407c), Hex(0x080e26)});
    Panel(plain, {6, 6, 233, 313}, kNavyTheme, 10);
    for (int y = r.t; y <= r.b; ++y)
        for (int x = r.l; x <= r.r; ++x)
            if (!(x >= kOkButton.l - 1 && x <= kOkButton.r + 1 && y >= kOkButton.t - 1)) cover.At(x, y) = plain.At(x, y);
    Blit(cover, StoneCanvas(0, 0.4f, 26, 1.0f), 96, 214);
    Blit(cover, StoneCanvas(1, -0.4f, 26, 1.0f), 130, 214);
    DrawTextCentred(cover, LabelStyle(Hex(0xffd628)), "GOOD GAME!", 96, 156, 246);
    set.frames.push_back(Cut(cover, r, 120, 160));
    // 11: the name field and the keyboard dimmed, over them when the score earns no place.
    set.frames.push_back(Cut(ResultsScreen(false, 0, false), kNoNameEntry, 120, 160));
    return set;
}

}  // namespace assetgen
