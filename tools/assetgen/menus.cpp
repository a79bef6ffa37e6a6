// The screens outside the match: logo intro and loading indicator, title bars and title
// menu, the large panel (training list, ranking table) and the small panel (information page,
// saved-match background, versus set-up). Each screen is composed whole at 240 x 320 and its
// frames are cut from it, so pressed pieces and overlays match the picture under them.
#include <cmath>
#include <cstdio>

#include "assets.h"
#include "palette.h"
#include "ui.h"

namespace assetgen {

namespace {

constexpr float kPi = 3.14159265358979f;

Frame Cut(const Canvas& screen, Rect r, int drawX, int drawY) { return CutFrame(screen, r, drawX, drawY, true); }

// ---- Logo intro --------------------------------------------------------------------------

const Colour kLoadingPlate = Hex(0x12224e);

void Sparkle(Canvas& c, float x, float y, float size, Colour col) {
    Line(c, x - size, y, x + size, y, 1.0f, col);
    Line(c, x, y - size, x, y + size, 1.0f, col);
    FillCircle(c, x, y, std::max(0.8f, size * 0.3f), Hex(0xffffff));
}

Canvas LogoScene(int k) {
    Canvas c(240, 320);
    FillSdf(c, 0, 0, 240, 320, [](float, float) { return -1.0f; },
            Linear{0, 0, 0, 320, Hex(0x050b24), Hex(0x1d4ab0)});
    Random rng(1234);
    for (int i = 0; i < 60; ++i) {
        float x = rng.Range(0, 240), y = rng.Range(0, 250), s = rng.Range(0.5f, 1.6f);
        Plot(c, (int)x, (int)y, Hex(0xc8dcff), s * 0.6f);
    }
    // An ice rink in the lower part, with a glimpse of the house.
    FillSdf(c, 0, 196, 240, 286, [](float, float y) { return 196.0f - y; },
            Linear{0, 196, 0, 286, Hex(0xcfe0ee), Hex(0xf4f8fc)});
    FillEllipse(c, 120, 226, 70, 17, Hex(0x2a66d4));
    FillEllipse(c, 120, 226, 47, 11.4f, Hex(0xeef5fb));
    FillEllipse(c, 120, 226, 23, 5.6f, Hex(0xd42436));
    FillEllipse(c, 120, 226, 6, 1.5f, Hex(0xeef5fb));
    Line(c, 0, 226, 240, 226, 1, Hex(0x5a6e96, 0.6f));
    // Emblem: a big stone on a halo, the handle turning with k.
    FillCircle(c, 120, 110, 29, Hex(0x3a6cd8, 0.35f));
    FillCircle(c, 120, 110, 26.5f, Hex(0x6fa6ff, 0.35f));
    float angle = k * (2 * kPi / 11);
    Canvas stone = StoneCanvas(0, angle, 50, 1.0f);
    Blit(c, stone, 95, 85);
    for (int i = 0; i < 4; ++i) {
        float a = angle * 1.0f + i * (kPi / 2);
        Sparkle(c, 120 + std::cos(a) * 45, 110 + std::sin(a) * 20, 2.5f + (i & 1), Hex(0xd8e8ff));
    }
    // The title.
    TextStyle title{&kFixed10x20, Hex(0xffffff), 1, 1, 2};
    title.outline = Hex(0x081850);
    title.shadow = Hex(0x050b24);
    DrawTextCentred(c, title, "GLISSARA", 0, 239, 146);
    TextStyle sub = MediumStyle(Hex(0xffd628));
    DrawTextCentred(c, sub, "CURLING ON ICE", 0, 239, 184);
    // No plate of its own for the loading indicator: the indicator brings its plate while the
    // game loads, and the intro before it shows the ice whole.
    // Bottom strip.
    FillSdf(c, 0, 286, 240, 320, [](float, float y) { return 286.0f - y; },
            Linear{0, 286, 0, 320, Hex(0x22407c), Hex(0x080e26)});
    Line(c, 0, 286.5f, 240, 286.5f, 1, Hex(0x6fa6ff));
    DrawTextCentred(c, LabelStyle(Hex(0xc4d4ee)), "A GLISSARA TEAM GAME", 0, 239, 300);
    return c;
}

}  // namespace

FrameSet BuildLogoFrames() {
    FrameSet set{"qv_int1.msf", {}};
    Canvas rest = LogoScene(0);
    set.frames.push_back(Cut(rest, {0, 0, 239, 285}, 120, 111));
    for (int k = 1; k <= 10; ++k) set.frames.push_back(Cut(LogoScene(k), {60, 81, 179, 140}, 120, 111));
    set.frames.push_back(Cut(rest, {0, 286, 239, 319}, 120, 303));
    return set;
}

Strip BuildLoadingPicture() {
    // Drawn at (86, 259) over the logo's ice: a rounded plate on the ice it covers.
    Canvas scene = LogoScene(0);
    Canvas c(148, 14);
    for (int cell = 0; cell < 2; ++cell) {
        for (int y = 0; y < 14; ++y)
            for (int x = 0; x < 74; ++x) c.At(cell * 74 + x, y) = scene.At(86 + x, 259 + y);
        FillBox(c, cell * 74, 0, cell * 74 + 74, 14, Hex(0x081850), 4);
        FillBox(c, cell * 74 + 1, 1, cell * 74 + 73, 13, kLoadingPlate, 3.5f);
    }
    for (int cell = 0; cell < 2; ++cell) {
        TextStyle s = SmallStyle(cell == 0 ? Hex(0xffffff) : Hex(0x7898d0));
        s.spacing = 0;  // the words end at x 57, clear of the dots from x 61
        DrawText(c, s, "NOW LOADING", cell * 74 + 3, 4);
        for (int d = 0; d < 3; ++d)
            FillCircle(c, cell * 74 + 62.5f + d * 4, 8.5f, 1.2f, (d + cell) % 2 ? Hex(0xffd628) : Hex(0x5880c0));
    }
    Strip s{"qv_int1_ld.mif", QuantiseOpaque(c), 74};
    return s;
}

// ---- Title ---------------------------------------------------------------------------------

namespace {

const Rect kModeButtons[4] = {{185, 92, 237, 102}, {175, 109, 236, 119}, {174, 130, 238, 140}, {181, 148, 229, 159}};
const char* const kModeLabels[4] = {"TRAINING", "VERSUS CPU", "LOAD GAME", "RANKING"};
const Rect kEffectsSwitch{77, 117, 139, 141};
const Rect kMusicSwitch[4] = {{51, 135, 75, 154}, {42, 144, 64, 164}, {36, 161, 54, 175}, {29, 172, 48, 196}};
const Rect kInfoButton{205, 194, 233, 212};
const Rect kQuitButton{0, 236, 33, 270};

void TitleBackdrop(Canvas& c) {
    // Ice under a soft light, the house drawn in perspective at the lower left.
    FillSdf(c, 0, 68, 240, 292, [](float, float) { return -1.0f; },
            Linear{0, 68, 0, 292, Hex(0xd8e8f6), Hex(0xfdfeff)});
    for (int y = 68; y < 292; y += 2)
        for (int x = (y / 2) % 7; x < 240; x += 7) Plot(c, x, y, Hex(0xc4d6ea), 0.5f);
    float cx = 96, cy = 236;
    FillEllipse(c, cx, cy, 96, 40, Hex(0x2a66d4));
    FillEllipse(c, cx, cy, 64, 27, Hex(0xf4f8fc));
    FillEllipse(c, cx, cy, 32, 13.5f, Hex(0xd42436));
    FillEllipse(c, cx, cy, 9, 3.8f, Hex(0xf4f8fc));
    Line(c, 0, cy, 240, cy, 1, Hex(0x5a6e96, 0.7f));
    Line(c, cx, 190, cx, 292, 1, Hex(0x5a6e96, 0.7f));
    // Two stones resting in the house, with soft shadows.
    FillEllipse(c, 132, 246, 13, 5, Hex(0x22407c, 0.25f));
    Blit(c, StoneCanvas(1, 0.7f, 24, 1.0f), 119, 229);
    FillEllipse(c, 80, 228, 11, 4, Hex(0x22407c, 0.25f));
    Blit(c, StoneCanvas(0, -0.4f, 20, 1.0f), 69, 214);
}

void MusicBand(Canvas& c, bool off) {
    // A staircase of plates over exactly the four switch rectangles, so that the off mark can
    // change all of it without touching a pixel outside them.
    const Theme& t = off ? kGreyTheme : kGoldTheme;
    Canvas layer(240, 320);
    auto union_ = [&](float x, float y, float inset) {
        float d = 1e9f;
        for (const Rect& r : kMusicSwitch) d = std::min(d, SdBox(x, y, r.l + inset, r.t + inset, r.r + 1 - inset, r.b + 1 - inset, 4));
        return d;
    };
    FillSdf(layer, 28, 134, 77, 198, [&](float x, float y) { return union_(x, y, 0.5f); }, Solid{t.border});
    FillSdf(layer, 28, 134, 77, 198, [&](float x, float y) { return union_(x, y, 1.6f); },
            Linear{72, 136, 32, 196, t.top, t.bottom});
    Colour ink = off ? Hex(0x4a4a52) : Hex(0x5a3c00);
    for (Vec n : {Vec{66, 140}, Vec{37, 182}}) {
        FillEllipse(layer, n.x - 1, n.y + 5, 2.8f, 2.1f, ink);
        Line(layer, n.x + 1.4f, n.y + 5, n.x + 1.4f, n.y - 3, 1.2f, ink);
        Line(layer, n.x + 1.4f, n.y - 3, n.x + 4.5f, n.y - 0.5f, 1.2f, ink);
    }
    TextStyle s = SmallStyle(ink);
    const char* word = "MUSIC";
    const int letters[5][2] = {{55, 143}, {51, 151}, {47, 159}, {43, 167}, {38, 175}};
    for (int i = 0; i < 5; ++i) DrawText(layer, s, std::string(1, word[i]), letters[i][0], letters[i][1]);
    if (off) Line(layer, 31, 193, 73, 138, 2.2f, Hex(0xd42436));
    for (int y = 130; y < 200; ++y)
        for (int x = 25; x < 80; ++x)
            if (union_(x + 0.5f, y + 0.5f, 0.0f) < 0.0f) Blend(c.At(x, y), layer.At(x, y), 1.0f);
}

void EffectsSwitch(Canvas& c, bool off) {
    const Theme& t = off ? kGreyTheme : kGoldTheme;
    Rect r = kEffectsSwitch;
    Panel(c, r, t, 5);
    Colour ink = off ? Hex(0x4a4a52) : Hex(0x5a3c00);
    // A speaker with its sound waves, or crossed out.
    float x = r.l + 8, y = (r.t + r.b + 1) * 0.5f;
    FillBox(c, x - 2, y - 3, x + 2, y + 3, ink);
    FillPolygon(c, {{x + 1, y - 3}, {x + 7, y - 8}, {x + 7, y + 8}, {x + 1, y + 3}}, ink);
    if (!off) {
        for (float rr : {5.0f, 8.5f})
            for (int k = 0; k < 6; ++k) {
                float a0 = -0.9f + k * 0.3f, a1 = a0 + 0.3f;
                Line(c, x + 7 + std::cos(a0) * rr, y + std::sin(a0) * rr, x + 7 + std::cos(a1) * rr, y + std::sin(a1) * rr,
                     1.4f, ink);
            }
    } else {
        Line(c, x + 10, y - 4, x + 17, y + 4, 1.8f, Hex(0xd42436));
        Line(c, x + 17, y - 4, x + 10, y + 4, 1.8f, Hex(0xd42436));
    }
    DrawText(c, SmallStyle(ink), off ? "SOUND" : "SOUND", r.l + 30, r.t + 5);
    DrawText(c, SmallStyle(off ? Hex(0xd42436) : ink), off ? "OFF" : "ON", r.l + 30, r.t + 14);
}

void TitleBars(Canvas& c) {
    // Top bar: the name over a night-blue band with ice sparkle.
    FillSdf(c, 0, 0, 240, 68, [](float, float) { return -1.0f; }, Linear{0, 0, 0, 68, Hex(0x050b24), Hex(0x1d4ab0)});
    Random rng(99);
    for (int i = 0; i < 26; ++i) {
        // One draw a statement, strength, row, then column: the compiler picks the order of a call's arguments.
        float cover = rng.Range(0.3f, 0.9f);
        int y = (int)rng.Range(0, 60);
        int x = (int)rng.Range(0, 240);
        Plot(c, x, y, Hex(0xd8e8ff), cover);
    }
    TextStyle title{&kFixed10x20, Hex(0xffffff), 1, 1, 2};
    title.outline = Hex(0x081850);
    title.shadow = Hex(0x050b24);
    DrawTextCentred(c, title, "GLISSARA", 0, 239, 10);
    Line(c, 40, 50.5f, 200, 50.5f, 1, Hex(0x6fa6ff, 0.8f));
    DrawTextCentred(c, LabelStyle(Hex(0xffd628)), "CURLING ON ICE", 0, 239, 55);
    FillBox(c, 0, 66, 240, 68, Hex(0x5880c0));
    // Bottom bar.
    FillSdf(c, 0, 292, 240, 320, [](float, float) { return -1.0f; }, Linear{0, 292, 0, 320, Hex(0x22407c), Hex(0x080e26)});
    FillBox(c, 0, 292, 240, 294, Hex(0x5880c0));
    DrawTextCentred(c, LabelStyle(Hex(0xc4d4ee)), "TAP A BUTTON TO PLAY", 0, 239, 303);
}

}  // namespace

Canvas TitleScreen(const TitleState& st) {
    Canvas c(240, 320);
    TitleBars(c);
    TitleBackdrop(c);
    float t = std::clamp(st.open, 0.0f, 1.0f);
    if (t <= 0) {
        // The closed title: a large emblem in the middle of the ice.
        TextStyle big{&kFixed9x15B, Hex(0xffffff), 1, 0, 2};
        big.outline = Hex(0x22407c);
        DrawTextCentred(c, big, "PLAY", 0, 239, 108);
        return c;
    }
    // Mode buttons slide in from the right edge.
    for (int i = 0; i < 4; ++i) {
        float f = std::clamp(t * 1.6f - i * 0.2f, 0.0f, 1.0f);
        int shift = (int)std::lround((1 - Smooth01(f)) * 80);
        Rect r = kModeButtons[i];
        r.l += shift, r.r += shift;
        Button(c, r, kModeLabels[i], i == 0 ? kGreenTheme : i == 3 ? kGoldTheme : kBlueTheme, st.pressed == i);
    }
    // Switches, information and quit buttons drop in.
    float g = Smooth01(std::clamp(t * 1.4f - 0.3f, 0.0f, 1.0f));
    if (g > 0) {
        Canvas layer(240, 320);
        EffectsSwitch(layer, st.effectsOff);
        MusicBand(layer, st.musicOff);
        IconButton(layer, kInfoButton, Icon::Info, kBlueTheme, false);
        Button(layer, kQuitButton, "", kRedTheme, st.pressed == 4, nullptr, 5);
        Rect q = kQuitButton;
        DrawIcon(layer, {q.l + 5, q.t + 4 + (st.pressed == 4), q.r - 5, q.b - 10 + (st.pressed == 4)}, Icon::Quit, Hex(0xffffff));
        DrawTextCentred(layer, SmallStyle(Hex(0xffffff)), "QUIT", q.l, q.r, q.b - 9 + (st.pressed == 4));
        int dy = (int)std::lround((1 - g) * -30);
        for (Colour& p : layer.px) p.a *= g;
        Blit(c, layer, 0, dy);
    }
    return c;
}

FrameSet BuildTitleBars() {
    Canvas c(240, 320);
    TitleBars(c);
    FrameSet set{"cl_int_tb.msf", {}};
    set.frames.push_back(Cut(c, {0, 0, 239, 67}, 120, 34));
    set.frames.push_back(Cut(c, {0, 292, 239, 319}, 120, 306));
    return set;
}

FrameSet BuildTitleMenu() {
    FrameSet set{"cl_int_m.msf", {}};
    const Rect middle{0, 68, 239, 291};
    for (int k = 0; k <= 9; ++k) {
        TitleState st;
        st.open = k / 9.0f;
        set.frames.push_back(Cut(TitleScreen(st), middle, 120, 180));
    }
    for (int i = 0; i < 4; ++i) {
        TitleState st;
        st.pressed = i;
        set.frames.push_back(Cut(TitleScreen(st), kModeButtons[i], 120, 180));
    }
    TitleState off;
    off.effectsOff = true;
    set.frames.push_back(Cut(TitleScreen(off), kEffectsSwitch, 120, 180));
    // The music-off mark: the band's bounding box, repeating the open menu outside the four
    // switch rectangles.
    TitleState musicOff;
    musicOff.musicOff = true;
    Canvas on = TitleScreen(TitleState{}), offScreen = TitleScreen(musicOff);
    for (int y = 0; y < 320; ++y)
        for (int x = 0; x < 240; ++x) {
            bool inSwitch = false;
            for (const Rect& r : kMusicSwitch) inSwitch |= x >= r.l && x <= r.r && y >= r.t && y <= r.b;
            if (!inSwitch) offScreen.At(x, y) = on.At(x, y);
        }
    set.frames.push_back(Cut(offScreen, {29, 135, 75, 196}, 120, 180));
    TitleState quit;
    quit.pressed = 4;
    set.frames.push_back(Cut(TitleScreen(quit), kQuitButton, 120, 180));
    return set;
}

// ---- Large panel: training list and ranking -----------------------------------------------

namespace {

const Rect kLargeRegion{0, 68, 239, 291};

// The panel over the closed title, grown to the fraction f of its height.
Canvas LargePanelScreen(float f) {
    TitleState closed;
    closed.open = 0;
    Canvas c = TitleScreen(closed);
    if (f <= 0) return c;
    float h = 224 * f, cy = 180;
    Rect r{2, (int)std::lround(cy - h / 2), 237, (int)std::lround(cy + h / 2) - 1};
    if (r.b - r.t < 8) r.b = r.t + 8;
    FillBox(c, 4, r.t + 3, 240, r.b + 4, Hex(0x080e26, 0.35f), 8);
    // The two columns either side of the panel in its own colour of border, so no sliver of the
    // title's house shows beside it.
    FillBox(c, 0, r.t, 2, r.b + 1, kNavyTheme.border);
    FillBox(c, 238, r.t, 240, r.b + 1, kNavyTheme.border);
    Panel(c, r, kNavyTheme, 8);
    return c;
}

Canvas OpenLargePanel() {
    Canvas c = LargePanelScreen(1.0f);
    // A thin gold rule under the heading area.
    Line(c, 10, 96.5f, 230, 96.5f, 1, Hex(0xe6aa14, 0.8f));
    return c;
}

}  // namespace

FrameSet BuildLargePanel() {
    FrameSet set{"cl_sc.msf", {}};
    for (int k = 0; k <= 6; ++k) set.frames.push_back(Cut(LargePanelScreen(k / 7.0f), kLargeRegion, 120, 180));
    set.frames.push_back(Cut(OpenLargePanel(), kLargeRegion, 120, 180));
    // Frame 8: the ranking table. The program writes the names, ends, points and scores.
    Canvas c = LargePanelScreen(1.0f);
    DrawText(c, HeadingStyle(), "RANKING", 10, 73);
    TextStyle head = SmallStyle(Hex(0x9cc0f0));
    // Each row holds the name on its first line and the ends on its second: the heading says so
    // in two small lines over that column.
    TextStyle headTiny{&kFixed4x6, Hex(0x9cc0f0), 0};
    DrawText(c, headTiny, "NAME", 64, 90);
    DrawText(c, headTiny, "ENDS", 64, 97);
    DrawText(c, head, "POINTS", 103, 96);
    DrawText(c, head, "SCORE", 160, 96);
    Line(c, 10, 104.5f, 230, 104.5f, 1, Hex(0x5880c0));
    const char* places[10] = {"1ST", "2ND", "3RD", "4TH", "5TH", "6TH", "7TH", "8TH", "9TH", "10TH"};
    const Colour medal[3] = {Hex(0xffd628), Hex(0xd0d4dc), Hex(0xd08a40)};
    for (int i = 0; i < 10; ++i) {
        int top = 106 + 18 * i;
        if (i % 2 == 0) FillBox(c, 8, top, 232, top + 16, Hex(0x2c4c8c, 0.45f), 3);
        if (i < 3) {
            FillCircle(c, 19.5f, top + 8.5f, 6, Shade(medal[i], 0.6f));
            FillCircle(c, 19.5f, top + 8.5f, 5, medal[i]);
            DrawTextCentred(c, SmallStyle(Hex(0x3a2a00)), std::to_string(i + 1), 15, 24, top + 5);
        }
        TextStyle pl = MediumStyle(i < 3 ? medal[i] : Hex(0xc4d4ee));
        DrawText(c, pl, places[i], 28, top + 4);
    }
    set.frames.push_back(Cut(c, kLargeRegion, 120, 180));
    return set;
}

namespace {

const Rect kTrainingRows[11] = {{50, 106, 104, 116}, {50, 119, 99, 130},  {50, 133, 169, 146}, {50, 147, 151, 160},
                                {50, 162, 108, 175}, {50, 176, 92, 189},  {50, 190, 116, 203}, {50, 205, 94, 217},
                                {50, 220, 169, 232}, {50, 234, 136, 246}, {50, 248, 114, 260}};
const Rect kTrainingBack{150, 267, 188, 278};
const Rect kPreview{176, 106, 235, 165};

// A 60 x 60 picture of a lesson: the house, its stones and the demonstrated aim.
void LessonPreview(Canvas& c, int row) {
    Rect r = kPreview;
    FillBox(c, r.l, r.t, r.r + 1, r.b + 1, Hex(0x080e26), 4);
    FillBox(c, r.l + 1, r.t + 1, r.r, r.b, Hex(0xeef5fb), 3);
    FillBox(c, r.l + 1, r.t + 1, r.r, r.t + 10, Hex(0x22407c), 3);
    FillBox(c, r.l + 1, r.t + 6, r.r, r.t + 10, Hex(0x22407c));
    char title[16];
    std::snprintf(title, sizeof title, row == 10 ? "PLAYERS" : "LESSON %d", row + 1);
    DrawTextCentred(c, SmallStyle(Hex(0xffffff)), title, r.l, r.r, r.t + 2);
    if (row == 10) {
        // Two players: a Blue and a Red stone side by side.
        Blit(c, StoneCanvas(0, 0.5f, 22, 1.0f), r.l + 6, r.t + 20);
        Blit(c, StoneCanvas(1, -0.5f, 22, 1.0f), r.l + 32, r.t + 20);
        DrawTextCentred(c, SmallStyle(Hex(0x22407c)), "1 VS 1", r.l, r.r, r.t + 47);
        return;
    }
    const Lesson& l = kLessons[row];
    // Sheet rows 1560 to 1800 across 48 preview rows.
    float s = 0.2f, cx = r.l + 30.0f, cy = r.t + 12 + (1742 - 1560) * s;
    auto px = [&](float x) { return cx + (x - 119) * s; };
    auto py = [&](float y) { return cy + (y - 1742) * s; };
    FillCircle(c, cx, cy, 88 * s, Hex(0x2a66d4));
    FillCircle(c, cx, cy, 59 * s, Hex(0xeef5fb));
    FillCircle(c, cx, cy, 29 * s, Hex(0xd42436));
    FillCircle(c, cx, cy, 7 * s, Hex(0xeef5fb));
    Line(c, r.l + 2, py(1473) < r.t + 11 ? r.t + 11.5f : py(1473), r.r - 1, py(1473) < r.t + 11 ? r.t + 11.5f : py(1473), 1,
         Hex(0xc81c2e));
    // The line of delivery, from the thrower's end toward the aim point.
    float ex = px(l.aimX), ey = py(l.aimY), sx = cx, sy = r.t + 12.0f;
    for (int i = 0; i < 8; ++i) {
        float t0 = i / 8.0f, t1 = (i + 0.55f) / 8.0f;
        Line(c, sx + (ex - sx) * t0, sy + (ey - sy) * t0, sx + (ex - sx) * t1, sy + (ey - sy) * t1, 1.2f, Hex(0xe6aa14));
    }
    auto stone = [&](float x, float y, int team) {
        FillCircle(c, px(x), py(y), 3.0f, Hex(0x2c2a30));
        FillCircle(c, px(x), py(y), 2.0f, team ? Hex(0xe02838) : Hex(0x2060e0));
    };
    stone(l.x1, l.y1, l.firstRed ? 1 : 0);
    if (l.x2 != 0.0f) stone(l.x2, l.y2, l.secondRed ? 1 : 0);
    FillRing(c, ex, ey, 2.4f, 1.2f, Hex(0x101c4a));
    // Which team delivers, and the spin.
    FillCircle(c, r.l + 6.5f, r.b - 5.5f, 3.2f, l.team ? Hex(0xe02838) : Hex(0x2060e0));
    if (l.spin != 0.0f) DrawText(c, SmallStyle(Hex(0x22407c)), l.spin < 0 ? "<" : ">", r.r - 7, r.b - 9);
}

Canvas TrainingScreen(int highlighted, bool backPressed) {
    Canvas c = OpenLargePanel();
    DrawText(c, HeadingStyle(), "TRAINING", 10, 73);
    DrawText(c, SmallStyle(Hex(0x9cc0f0)), "PICK A SHOT", 96, 80);
    // Each row holds its number badge (x 50-57) and its label from x 59, so a tap on the badge
    // is a tap on the row: the labels use the 5-pixel font to fit the rows beside their badges.
    for (int k = 0; k < 11; ++k) {
        const Rect& r = kTrainingRows[k];
        std::string label = k < 10 ? kLessons[k].label : "TWO PLAYERS";
        char num[4];
        std::snprintf(num, sizeof num, "%d", k + 1);
        int cy = (r.t + r.b) / 2;
        TextStyle s = LabelStyle(Hex(0xffffff));
        s.spacing = 0;
        if (k == highlighted) {
            FillBox(c, r.l, r.t, r.r + 1, r.b + 1, Hex(0x5a3c00), 2);
            FillBoxLinear(c, r.l + 1, r.t + 1, r.r, r.b, 2, Hex(0xfff09a), Hex(0xe6aa14));
            s.colour = Hex(0x101c4a);
            s.shadow = Colour{};
        }
        FillBox(c, r.l, cy - 4, r.l + 8, cy + 5, k == 10 ? Hex(0xe6aa14) : Hex(0x1d5ad0), 2.5f);
        TextStyle numberStyle = SmallStyle(Hex(0xffffff));
        if (k >= 9) numberStyle.font = &kFixed4x6, numberStyle.spacing = 0;
        DrawTextCentred(c, numberStyle, num, r.l, r.l + 7, cy - (k >= 9 ? 2 : 3));
        DrawText(c, s, label, r.l + 9, cy - 3);
    }
    if (highlighted >= 0) {
        LessonPreview(c, highlighted);
    } else {
        Rect p = kPreview;
        FillBox(c, p.l, p.t, p.r + 1, p.b + 1, Hex(0x5880c0, 0.6f), 4);
        FillBox(c, p.l + 1, p.t + 1, p.r, p.b, Hex(0x12224e), 3);
        FillRing(c, p.l + 30, p.t + 28, 14, 2, Hex(0x2a66d4));
        FillRing(c, p.l + 30, p.t + 28, 7, 2, Hex(0xd42436));
        DrawTextCentred(c, SmallStyle(Hex(0x9cc0f0)), "TOUCH A", p.l, p.r, p.t + 45);
        DrawTextCentred(c, SmallStyle(Hex(0x9cc0f0)), "LESSON", p.l, p.r, p.t + 52);
    }
    Button(c, kTrainingBack, "BACK", kRedTheme, backPressed);
    return c;
}

}  // namespace

FrameSet BuildTrainingMenu() {
    FrameSet set{"cl_trn.msf", {}};
    set.frames.push_back(Cut(TrainingScreen(-1, false), kLargeRegion, 120, 180));
    for (int k = 0; k < 11; ++k) set.frames.push_back(Cut(TrainingScreen(k, false), kTrainingRows[k], 120, 180));
    set.frames.push_back(Cut(TrainingScreen(-1, true), kTrainingBack, 120, 180));
    for (int k = 0; k < 11; ++k) set.frames.push_back(Cut(TrainingScreen(k, false), kPreview, 120, 180));
    return set;
}

// ---- Small panel: information page, saved-match background, versus set-up ---------------------

namespace {

const Rect kSmallRegion{0, 78, 239, 169};

Canvas SmallPanelScreen(float f, const Theme& theme) {
    TitleState closed;
    closed.open = 0;
    Canvas c = TitleScreen(closed);
    if (f <= 0) return c;
    float w = 236 * f, cx = 120;
    Rect r{(int)std::lround(cx - w / 2), 79, (int)std::lround(cx + w / 2) - 1, 168};
    if (r.r - r.l < 8) r.r = r.l + 8;
    FillBox(c, r.l + 2, r.t + 3, r.r + 3, r.b + 2, Hex(0x080e26, 0.35f), 7);
    Panel(c, r, theme, 7);
    return c;
}

}  // namespace

FrameSet BuildSmallPanel() {
    FrameSet set{"cl_cd.msf", {}};
    for (int k = 0; k <= 2; ++k) set.frames.push_back(Cut(SmallPanelScreen(k / 3.0f, kIceTheme), kSmallRegion, 120, 124));
    // Frame 3: the open panel, plain: the saved-match summary and its BACK and OK are the
    // program's text, and "There is no data." is shown on it too, so it carries no button plates.
    Canvas open = SmallPanelScreen(1.0f, kIceTheme);
    set.frames.push_back(Cut(open, kSmallRegion, 120, 124));
    // Frame 4: the information page.
    Canvas info = SmallPanelScreen(1.0f, kNavyTheme);
    DrawText(info, HeadingStyle(), "HOW TO PLAY", 8, 81);
    DrawText(info, SmallStyle(Hex(0x9cc0f0)), "TAP TO RETURN", 150, 85);
    const char* lines[] = {
        "1 SET THE SPIN WITH - AND +",
        "2 TOUCH THE ICE, DRAG THE AIM",
        "3 NEXT; PUSH: TAP HARD, HOLD SOFT",
        "4 SWEEP: PICK A SIDE AND A SPEED",
        "STONES NEAREST THE BUTTON SCORE",
    };
    for (int i = 0; i < 5; ++i)
        DrawText(info, LabelStyle(i == 4 ? Hex(0xffd628) : Hex(0xffffff)), lines[i], 10, 100 + i * 11);
    DrawText(info, SmallStyle(Hex(0x7898d0)), "GLISSARA - MADE WITH CARE ON ICE", 10, 157);
    set.frames.push_back(Cut(info, kSmallRegion, 120, 124));
    return set;
}

namespace {

const Rect kEndsBox{68, 84, 94, 98};
const Rect kEndsUp{97, 84, 108, 91}, kEndsDown{97, 92, 108, 98};
const Rect kTeamBox{150, 104, 202, 118};
const Rect kTeamUp{205, 104, 216, 111}, kTeamDown{205, 112, 216, 118};
const Rect kFirstBox{90, 126, 160, 140};
const Rect kSetupBack{138, 148, 176, 157}, kSetupOk{189, 147, 213, 157};
// The LEVEL row in the free corner below FIRST; its frames come after the original eighteen.
const Rect kLevelRow{8, 145, 110, 159};
const Rect kLevelBox{40, 145, 96, 159};
const Rect kLevelUp{99, 145, 110, 152}, kLevelDown{99, 153, 110, 159};

struct SetupState {
    int ends = 0;        // 0: empty box
    int team = 0;        // team in the team box
    int first = -1;      // -1: empty first-team box
    int pressed = -1;    // 0..3 arrows, 4 BACK, 5 OK, 6..7 level arrows
    bool levelRow = false;  // the LEVEL row drawn (not on the dialog frame itself)
    int level = -1;      // -1: empty level box; 0 EASY, 1 NORMAL, 2 HARD
};

void ArrowButton(Canvas& c, Rect r, bool up, bool pressed) {
    Button(c, r, "", kBlueTheme, pressed, nullptr, 2);
    Rect ir{r.l + 2, r.t + 1 + pressed, r.r - 2, r.b - 1 + pressed};
    DrawIcon(c, ir, up ? Icon::Up : Icon::Down, Hex(0xffffff));
}

void TeamValue(Canvas& c, Rect r, int team, const std::string& word) {
    FillBox(c, r.l, r.t, r.r + 1, r.b + 1, team ? Hex(0x3c0508) : Hex(0x081850), 3);
    FillBoxLinear(c, r.l + 1, r.t + 1, r.r, r.b, 2, team ? Hex(0xff6070) : Hex(0x6fa6ff),
                  team ? Hex(0xc01c2a) : Hex(0x1d5ad0));
    FillCircle(c, r.l + 8.5f, (r.t + r.b + 1) * 0.5f, 4.5f, Hex(0x2c2a30));
    FillCircle(c, r.l + 8.5f, (r.t + r.b + 1) * 0.5f, 3.2f, Hex(0xb0b0b4));
    FillCircle(c, r.l + 8.5f, (r.t + r.b + 1) * 0.5f, 1.6f, team ? Hex(0xe02838) : Hex(0x2060e0));
    TextStyle s = MediumStyle(Hex(0xffffff));
    DrawTextCentred(c, s, word, r.l + 14, r.r, r.t + (r.H() - 9) / 2);
}

Canvas SetupScreen(const SetupState& st) {
    Canvas c = SmallPanelScreen(1.0f, kIceTheme);
    TextStyle label = SmallStyle(Hex(0x22407c));
    DrawText(c, label, "ENDS", 36, 88);
    DrawText(c, label, "YOUR TEAM", 88, 108);
    DrawText(c, label, "FIRST", 54, 130);
    TextStyle head = MediumStyle(Hex(0xffffff));
    head.shadow = Colour{};
    head.outline = Hex(0x22407c);
    DrawText(c, head, "VS COMPUTER", 124, 85);
    Field(c, kEndsBox, Hex(0xfdfeff), Hex(0x22407c));
    Field(c, kFirstBox, Hex(0xfdfeff), Hex(0x22407c));
    ArrowButton(c, kEndsUp, true, st.pressed == 0);
    ArrowButton(c, kEndsDown, false, st.pressed == 1);
    ArrowButton(c, kTeamUp, true, st.pressed == 2);
    ArrowButton(c, kTeamDown, false, st.pressed == 3);
    TeamValue(c, kTeamBox, st.team, st.team ? "Red" : "Blue");
    Button(c, kSetupBack, "BACK", kRedTheme, st.pressed == 4);
    Button(c, kSetupOk, "OK", kGreenTheme, st.pressed == 5);
    if (st.ends > 0) {
        TextStyle n = MediumStyle(Hex(0x101c4a));
        n.shadow = Colour{};
        n.bold = 1;
        DrawTextCentred(c, n, std::to_string(st.ends), kEndsBox.l, kEndsBox.r, kEndsBox.t + 3);
    }
    if (st.first >= 0) TeamValue(c, kFirstBox, st.first, st.first ? "RED" : "BLUE");
    DrawText(c, SmallStyle(Hex(0x5880c0)), "DRAW", 164, 130);
    if (st.levelRow) {
        DrawText(c, label, "LEVEL", 9, 149);
        Field(c, kLevelBox, Hex(0xfdfeff), Hex(0x22407c));
        ArrowButton(c, kLevelUp, true, st.pressed == 6);
        ArrowButton(c, kLevelDown, false, st.pressed == 7);
        if (st.level >= 0) {
            static const char* const kNames[3] = {"EASY", "NORMAL", "HARD"};
            TextStyle n = MediumStyle(Hex(0x101c4a));
            n.shadow = Colour{};
            n.bold = 1;
            DrawTextCentred(c, n, kNames[st.level], kLevelBox.l, kLevelBox.r, kLevelBox.t + 3);
        }
    }
    return c;
}

}  // namespace

FrameSet BuildVersusSetup() {
    FrameSet set{"cl_end.msf", {}};
    set.frames.push_back(Cut(SetupScreen({}), kSmallRegion, 120, 124));
    for (int ends = 3; ends <= 10; ++ends) {
        SetupState st;
        st.ends = ends;
        set.frames.push_back(Cut(SetupScreen(st), kEndsBox, 120, 124));
    }
    const Rect pressedRects[4] = {kEndsUp, kEndsDown, kTeamUp, kTeamDown};
    for (int i = 0; i < 4; ++i) {
        SetupState st;
        st.pressed = i;
        set.frames.push_back(Cut(SetupScreen(st), pressedRects[i], 120, 124));
    }
    SetupState red;
    red.team = 1;
    set.frames.push_back(Cut(SetupScreen(red), kTeamBox, 120, 124));
    for (int first = 0; first < 2; ++first) {
        SetupState st;
        st.first = first;
        set.frames.push_back(Cut(SetupScreen(st), kFirstBox, 120, 124));
    }
    for (int b = 4; b <= 5; ++b) {
        SetupState st;
        st.pressed = b;
        set.frames.push_back(Cut(SetupScreen(st), b == 4 ? kSetupBack : kSetupOk, 120, 124));
    }
    // 18-20 the level's name, 21-22 the pressed level arrows, 23 the row's label and arrows.
    for (int level = 0; level < 3; ++level) {
        SetupState st;
        st.levelRow = true;
        st.level = level;
        set.frames.push_back(Cut(SetupScreen(st), kLevelBox, 120, 124));
    }
    for (int b = 6; b <= 7; ++b) {
        SetupState st;
        st.levelRow = true;
        st.pressed = b;
        set.frames.push_back(Cut(SetupScreen(st), b == 6 ? kLevelUp : kLevelDown, 120, 124));
    }
    SetupState row;
    row.levelRow = true;
    set.frames.push_back(Cut(SetupScreen(row), kLevelRow, 120, 124));
    return set;
}

}  // namespace assetgen
