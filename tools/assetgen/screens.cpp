// Composition of every screen from the generated files, following the program's drawing
// order, with the button rectangles each screen tests.
#include "screens.h"

#include <cstdio>

#include "palette.h"

namespace assetgen {

namespace {

// Composes sample pictures of the program's screens from the generated frames, fonts and sheet,
// and returns them with the rectangles of their buttons. Back is a 240 x 320 buffer of palette
// indices whose Put discards anything off screen, so the drawing helpers can place images partly
// outside. ComposeScreens builds each group of screens in its own block, in drawing order, since
// later frames cover earlier ones. View records the buffer at that moment; further drawing on the
// same Back, or on a copy of it, then produces the next variant.
struct Back {
    std::vector<uint8_t> px = std::vector<uint8_t>(240 * 320, 0);
    void Put(int x, int y, uint8_t v) {
        if (x >= 0 && y >= 0 && x < 240 && y < 320) px[y * 240 + x] = v;
    }
};

// Finds the first set of that name. An unknown name gives a static empty set, so the reference
// stays valid and DrawFrame, which checks the frame number, draws nothing.
const FrameSet& Set(const GameData& d, const std::string& name) {
    for (const FrameSet& s : d.frameSets)
        if (s.name == name) return s;
    static FrameSet none;
    return none;
}

const Strip& Font(const GameData& d, const std::string& name) {
    for (const Strip& s : d.fonts)
        if (s.name == name) return s;
    // Pictures share the Strip type with fonts and are searched second, so this also finds the
    // sheet and the loading picture; a font wins if both lists hold the name.
    for (const Strip& s : d.pictures)
        if (s.name == name) return s;
    static Strip none;
    return none;
}

// DrawFrameImage (opaque = false: key pixels skipped) or DrawBackFrameImage.
void DrawFrame(Back& b, const GameData& d, const std::string& set, int n, int x, int y, bool opaque = false) {
    const FrameSet& s = Set(d, set);
    // A frame number outside the set is ignored without any report, so a wrong number shows up
    // only as a missing part of the picture.
    if (n < 0 || n >= (int)s.frames.size()) return;
    const Frame& f = s.frames[n];
    for (int j = 0; j < f.image.h; ++j)
        for (int i = 0; i < f.image.w; ++i) {
            uint8_t v = f.image.At(i, j);
            // (ax, ay) is the frame's anchor: that pixel of the image lands on (x, y), so frames
            // of different sizes can share one position. With opaque set, key pixels are written
            // as well and replace what lies below.
            if (v != kKeyIndex || opaque) b.Put(x - f.ax + i, y - f.ay + j, v);
        }
}

void DrawSheet(Back& b, const GameData& d, int viewY, int rows = 320) {
    const Strip& sheet = Font(d, "cl_rk.mif");
    // viewY is the sheet row shown at the top of the screen and must not be negative. Past the end
    // of the sheet its last row is repeated.
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < 240; ++x) b.Put(x, y, sheet.image.At(x, std::min(viewY + y, sheet.image.h - 1)));
}

// DrawFontImage (colour >= 0) or DrawCrispFontImage (colour < 0), with half-width spaces.
void Text(Back& b, const GameData& d, const std::string& font, const std::string& text, int x, int y, int colour,
          int spacing) {
    const Strip& f = Font(d, font);
    int c = f.cellWidth, shift = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char ch = (unsigned char)text[i];
        if (ch == ' ') {
            // The position comes from the index i, which counts a space as a full cell; shift
            // takes half of it back for all that follows. With cells of 6 and spacing 1, the B of
            // "A B" starts at 2 * 7 - 3 = 11.
            shift += c / 2;
            continue;
        }
        // The font strip starts at '!' (33), hence the ch - 33 below. A character outside the
        // strip draws nothing but still takes up a full cell, because i moves on.
        if (ch < 33 || ch > 126) continue;
        int gx = x + (int)i * (c + spacing) - shift;
        for (int row = 0; row < f.image.h; ++row)
            for (int col = 0; col < c; ++col) {
                uint8_t v = f.image.At((ch - 33) * c + col, row);
                // A colour of 0 or more replaces each non-key pixel of the glyph; a negative one
                // keeps the glyph's own indices.
                if (v != kKeyIndex) b.Put(gx + col, y + row, colour >= 0 ? (uint8_t)colour : v);
            }
    }
}

// The buffer is taken as const, so the caller can go on drawing on it for the next view.
ScreenView View(const std::string& name, const Back& b, std::vector<Rect> buttons = {}) {
    return ScreenView{name, b.px, std::move(buttons)};
}

void Stones(Back& b, const GameData& d, const Lesson& l, int viewY) {
    DrawFrame(b, d, "cl_stn.msf", l.firstRed ? 60 + 7 : 3, (int)l.x1, (int)l.y1 - viewY);
    // An x2 of 0 means the lesson has no second stone. Stone positions are sheet coordinates, so
    // viewY must be the value the sheet was drawn with or the stones slide off their marks.
    if (l.x2 != 0) DrawFrame(b, d, "cl_stn.msf", l.secondRed ? 60 + 31 : 40, (int)l.x2, (int)l.y2 - viewY);
}

}  // namespace

std::vector<ScreenView> ComposeScreens(const GameData& d) {
    std::vector<ScreenView> v;
    {
        Back b;
        DrawFrame(b, d, "qv_int1.msf", 0, 120, 111, true);
        DrawFrame(b, d, "qv_int1.msf", 5, 120, 111, true);
        DrawFrame(b, d, "qv_int1.msf", 11, 120, 303, true);
        const Strip& ld = Font(d, "qv_int1_ld.mif");
        // Copied straight from the strip, with key pixels included. At 74 x 14 from (86, 259) it
        // covers 86..159 by 259..272, the same inclusive bounds as the button rectangle below.
        for (int y = 0; y < 14; ++y)
            for (int x = 0; x < 74; ++x) b.Put(86 + x, 259 + y, ld.image.At(x, y));
        v.push_back(View("logo", b, {{86, 259, 159, 272}}));
    }
    // Each rectangle is left, top, right, bottom. Both open title views use this list.
    const std::vector<Rect> titleButtons = {{185, 92, 237, 102}, {175, 109, 236, 119}, {174, 130, 238, 140},
                                            {181, 148, 229, 159}, {77, 117, 139, 141},  {51, 135, 75, 154},
                                            {42, 144, 64, 164},   {36, 161, 54, 175},   {29, 172, 48, 196},
                                            {205, 194, 233, 212}, {0, 236, 33, 270}};
    {
        Back b;
        DrawFrame(b, d, "cl_int_tb.msf", 0, 120, 34);
        DrawFrame(b, d, "cl_int_tb.msf", 1, 120, 306);
        DrawFrame(b, d, "cl_int_m.msf", 9, 120, 180);
        v.push_back(View("title", b, titleButtons));
        // These go on top of the title already recorded, so the second view shows all seven at
        // once.
        for (int f : {10, 11, 12, 13, 14, 15, 16}) DrawFrame(b, d, "cl_int_m.msf", f, 120, 180);
        v.push_back(View("title_pressed_and_off", b, titleButtons));
        // Works on a copy, and the opaque frames 0 and 4 are then laid over it in turn, so
        // title_opening_4 still has frame 0 beneath it.
        Back c = b;
        DrawFrame(c, d, "cl_int_m.msf", 0, 120, 180, true);
        v.push_back(View("title_closed", c));
        DrawFrame(c, d, "cl_int_m.msf", 4, 120, 180, true);
        v.push_back(View("title_opening_4", c));
    }
    {
        Back b;
        DrawFrame(b, d, "cl_int_tb.msf", 0, 120, 34);
        DrawFrame(b, d, "cl_int_tb.msf", 1, 120, 306);
        DrawFrame(b, d, "cl_trn.msf", 0, 120, 180);
        // Eleven rows of the list from top to bottom, then one button at the lower right.
        std::vector<Rect> rows = {{50, 106, 104, 116}, {50, 119, 99, 130},  {50, 133, 169, 146}, {50, 147, 151, 160},
                                  {50, 162, 108, 175}, {50, 176, 92, 189},  {50, 190, 116, 203}, {50, 205, 94, 217},
                                  {50, 220, 169, 232}, {50, 234, 136, 246}, {50, 248, 114, 260}, {150, 267, 188, 278}};
        v.push_back(View("training", b, rows));
        // Row n is shown with frames n and 12 + n: 3 and 15 here, 11 and 23 for row 11 below.
        DrawFrame(b, d, "cl_trn.msf", 3, 120, 180);
        DrawFrame(b, d, "cl_trn.msf", 15, 120, 180);
        DrawFrame(b, d, "cl_trn.msf", 12, 120, 180);
        v.push_back(View("training_row3", b, rows));
        Back e = b;
        // The copy still carries the marks of row 3, so frame 0 is drawn again before those of row
        // 11.
        DrawFrame(e, d, "cl_trn.msf", 0, 120, 180);
        DrawFrame(e, d, "cl_trn.msf", 11, 120, 180);
        DrawFrame(e, d, "cl_trn.msf", 23, 120, 180);
        v.push_back(View("training_row11", e, rows));
        // Drawn on b rather than e, so the panel opens over the row 3 picture.
        DrawFrame(b, d, "cl_sc.msf", 3, 120, 180, true);
        v.push_back(View("large_panel_opening_3", b));
    }
    {
        Back b;
        DrawFrame(b, d, "cl_int_tb.msf", 0, 120, 34);
        DrawFrame(b, d, "cl_int_tb.msf", 1, 120, 306);
        DrawFrame(b, d, "cl_sc.msf", 8, 120, 180);
        Text(b, d, "cl_rk_ft.mff", "Click screen to menu.", 105, 84, kTextYellow, 1);
        const char* names[10] = {"maxglissara", "HAMMER", "BUTTON", "TAKEOUT", "SWEEPER",
                                 "GUARD",       "CURLER", "PEBBLE", "SKIP",    "ROOKIE"};
        const int scores[10] = {110000, 72000, 55000, 40000, 28000, 19000, 14000, 9000, 5000, 2000};
        for (int i = 0; i < 10; ++i) {
            int col = i % 2 ? kTextCyan : kTextWhite;
            Text(b, d, "cl_rk_ft.mff", names[i], 64, 107 + 18 * i, col, 1);
            Text(b, d, "cl_rk_ft.mff", "10", 64, 114 + 18 * i, col, 1);
            Text(b, d, "cl_rk_ft.mff", "14 : 5", 103, 114 + 18 * i, col, 1);
            Text(b, d, "cl_rk_ft.mff", std::to_string(scores[i]), 160, 114 + 18 * i, col, 1);
        }
        v.push_back(View("ranking", b));
    }
    {
        Back b;
        DrawFrame(b, d, "cl_int_tb.msf", 0, 120, 34);
        DrawFrame(b, d, "cl_int_tb.msf", 1, 120, 306);
        // This closed background is the common base of the four dialogs below. Each works on its
        // own copy, so b must stay as it is until the last copy is taken.
        DrawFrame(b, d, "cl_int_m.msf", 0, 120, 180, true);
        Back info = b;
        DrawFrame(info, d, "cl_cd.msf", 4, 120, 124);
        v.push_back(View("information", info));
        Back saved = b;
        DrawFrame(saved, d, "cl_cd.msf", 3, 120, 124, true);
        // Colour -1 keeps the colours of the font itself.
        Text(saved, d, "cl_int_ft.mff", "12/31/2025  23:59:59", 30, 90, -1, 0);
        Text(saved, d, "cl_int_ft.mff", "Your Team : Blue team", 30, 105, -1, 0);
        Text(saved, d, "cl_int_ft.mff", "Now End:10   Last End:10", 30, 120, -1, 0);
        Text(saved, d, "cl_int_ft.mff", "Delivery:15", 30, 135, -1, 0);
        Text(saved, d, "cl_int_ft.mff", "BACK  OK", 140, 152, -1, 0);
        v.push_back(View("saved_match", saved, {{135, 147, 173, 163}, {177, 147, 201, 163}}));
        Back none = b;
        DrawFrame(none, d, "cl_cd.msf", 3, 120, 124, true);
        Text(none, d, "cl_int_ft.mff", "There is no data.", 55, 115, -1, 0);
        v.push_back(View("no_saved_match", none));
        Back setup = b;
        DrawFrame(setup, d, "cl_end.msf", 0, 120, 124);
        std::vector<Rect> buttons = {{97, 84, 108, 91},   {97, 92, 108, 98},   {205, 104, 216, 111},
                                     {205, 112, 216, 118}, {138, 148, 176, 157}, {189, 147, 213, 157},
                                     {99, 145, 110, 152},  {99, 153, 110, 159}};
        // These frames select the state of the first view. The loop further down adds its frames
        // to the same buffer, so the second view shows both sets, with the later frames on top
        // where they overlap.
        DrawFrame(setup, d, "cl_end.msf", 5, 120, 124);
        DrawFrame(setup, d, "cl_end.msf", 23, 120, 124);
        DrawFrame(setup, d, "cl_end.msf", 19, 120, 124);
        v.push_back(View("versus_setup", setup, buttons));
        for (int f : {9, 10, 11, 12, 16, 17, 21, 22}) DrawFrame(setup, d, "cl_end.msf", f, 120, 124);
        DrawFrame(setup, d, "cl_end.msf", 20, 120, 124);
        DrawFrame(setup, d, "cl_end.msf", 8, 120, 124);
        DrawFrame(setup, d, "cl_end.msf", 13, 120, 124);
        DrawFrame(setup, d, "cl_end.msf", 15, 120, 124);
        v.push_back(View("versus_setup_pressed_red_first", setup, buttons));
    }
    // The match: set-up view with the shot panel and the open score board.
    std::vector<Rect> shotButtons = {{34, 195, 53, 233},   {55, 195, 74, 233},   {164, 218, 184, 238},
                                     {191, 218, 211, 238}, {114, 254, 125, 278}};
    {
        Back b;
        DrawSheet(b, d, 1655);
        // Gets the same 1655 as DrawSheet, which turns the lesson's sheet rows into screen rows.
        Stones(b, d, kLessons[3], 1655);
        // The sum comes to 82; the last two terms cancel out.
        DrawFrame(b, d, "cl_pnt.msf", 3, 103, 1650 - 1655 + 87 + 1655 - 1655);
        DrawFrame(b, d, "cl_sp.msf", 4, 120, 240, true);
        DrawFrame(b, d, "cl_sp.msf", 17, 120, 240);
        DrawFrame(b, d, "cl_sp.msf", 45, 100, 227);
        v.push_back(View("shot_panel", b, shotButtons));
        // Both the score board and the menu below start from a copy of the shot panel, so the menu
        // shows nothing of the board.
        Back board = b;
        DrawFrame(board, d, "cl_sp.msf", 33, 120, 240, true);
        const int blue[10] = {2, 0, 1, 0, 3, 0, 0, 0, 0, 0}, red[10] = {0, 1, 0, 2, 0, 0, 0, 0, 0, 0};
        for (int e = 0; e < 10; ++e) {
            // Frame 34 + n shows a score of n, so 3 points take frame 37. Ends are 7 pixels apart,
            // which puts the fifth at 148; an end without points is left blank, with blue on the
            // upper line and red on the lower.
            if (blue[e]) DrawFrame(board, d, "cl_sp.msf", 34 + blue[e], 120 + 7 * e, 240, true);
            if (red[e]) DrawFrame(board, d, "cl_sp.msf", 34 + red[e], 120 + 7 * e, 257, true);
        }
        for (int h = 0; h < 8; ++h) {
            int y = h < 2 ? 240 : 244;
            // The first two passes use row 240 and the other six row 244, each row counting hh
            // from 0 again. Frame 43 steps left from x = 120 and frame 44 right, 5 pixels at a
            // time, so the last pass lands on 95 and 145.
            int hh = h < 2 ? h : h - 2;
            int bx = h < 2 ? 5 * (24 - hh) : 5 * (24 - hh);
            DrawFrame(board, d, "cl_sp.msf", 43, h < 2 ? 5 * (24 - hh) : 5 * (24 - hh), y, true);
            DrawFrame(board, d, "cl_sp.msf", 44, h < 2 ? 5 * (24 + hh) : 5 * (24 + hh), y, true);
            (void)bx;
        }
        v.push_back(View("score_board", board, {{163, 254, 175, 277}}));
        Back menu = b;
        DrawFrame(menu, d, "cl_sp.msf", 47, 120, 240, true);
        DrawFrame(menu, d, "cl_sp.msf", 53, 120, 240, true);
        DrawFrame(menu, d, "cl_sp.msf", 17, 120, 240);
        DrawFrame(menu, d, "cl_sp.msf", 49, 120, 240);
        v.push_back(View("shot_menu_training", menu, {{93, 187, 145, 195}, {104, 197, 133, 205}, {94, 210, 144, 220}}));
    }
    // The power phase.
    std::vector<Rect> powerButtons = {{109, 222, 136, 246}, {162, 113, 181, 131}, {188, 112, 207, 132}};
    {
        Back b;
        DrawSheet(b, d, 0);
        DrawFrame(b, d, "cl_pl.msf", 0, 134, 60);
        DrawFrame(b, d, "cl_dv_1.msf", 4, 66, 64, true);
        DrawFrame(b, d, "cl_dv_2.msf", 4, 120, 127, true);
        DrawFrame(b, d, "cl_dv_3.msf", 4, 90, 235, true);
        v.push_back(View("power", b, powerButtons));
        // Drawn at the same anchor as frame 4 of this set and opaque, so it covers what that frame
        // left there. The gauge view and the menu copied from it keep everything drawn before.
        DrawFrame(b, d, "cl_dv_3.msf", 17, 90, 235, true);
        DrawFrame(b, d, "cl_dv_3.msf", 25, 122, 234);
        v.push_back(View("power_gauge", b, powerButtons));
        Back m = b;
        DrawFrame(m, d, "cl_dv_1.msf", 10, 66, 64, true);
        DrawFrame(m, d, "cl_dv_1.msf", 16, 66, 64, true);
        DrawFrame(m, d, "cl_dv_1.msf", 12, 66, 64);
        v.push_back(View("power_menu_training", m, {{50, 99, 83, 108}, {52, 109, 81, 118}, {41, 123, 92, 132}}));
        // Starts from an empty buffer instead of a copy, because the red side uses other frames
        // for the thrower and the three panels.
        Back red;
        DrawSheet(red, d, 0);
        DrawFrame(red, d, "cl_pl.msf", 21, 134, 60);
        DrawFrame(red, d, "cl_dv_1.msf", 7, 66, 64, true);
        DrawFrame(red, d, "cl_dv_2.msf", 2, 120, 127, true);
        DrawFrame(red, d, "cl_dv_3.msf", 2, 90, 235, true);
        v.push_back(View("power_opening_red", red));
    }
    // The delivery: thrower poses on the sheet at the start of the slide.
    for (int k : {0, 5, 10, 15, 19, 20}) {
        Back b;
        // The view moves 8 rows down the sheet for each pose, so pose 20 is seen from row 160,
        // while the thrower stays at the same place on the screen.
        DrawSheet(b, d, k * 8);
        DrawFrame(b, d, "cl_pl.msf", k, 134, 60);
        // Only the last pose gets a stone of its own.
        if (k == 20) DrawFrame(b, d, "cl_stn.msf", 0, 119, 162);
        char name[32];
        std::snprintf(name, sizeof name, "delivery_%02d", k);
        v.push_back(View(name, b));
    }
    // The middle of the sheet, with the lettering in the ice.
    {
        Back b;
        DrawSheet(b, d, 800);
        v.push_back(View("sheet_800", b));
    }
    // Running: sweepers, the information panel, the distance bar and the sweep pad.
    {
        Back b;
        int viewY = 1100;
        DrawSheet(b, d, viewY);
        // sy is a sheet row, 1262 here; taking viewY off again puts the stone at screen row 162.
        int sx = 119, sy = viewY + 162;
        DrawFrame(b, d, "cl_stn.msf", 12, sx, sy - viewY);
        const FrameSet& sw = Set(d, "cl_rk_mn.msf");
        int phase = 6;
        // Reads the frame's offset for the chosen phase directly, without DrawFrame's range check,
        // so the set must be present with frames 10 and 13 and at least seven points in each.
        auto pt = [&](int f) { return sw.frames[f].points[phase]; };
        // Each sweeper is placed from the stone by its frame's own point for this phase, then
        // moved 8 pixels outward, one to the left and one to the right, with different drops of 15
        // and 30 rows.
        DrawFrame(b, d, "cl_rk_mn.msf", 10, sx + pt(10).x - 8, pt(10).y + sy + 15 - viewY);
        DrawFrame(b, d, "cl_rk_mn.msf", 13, sx + pt(13).x + 8, pt(13).y + sy + 30 - viewY);
        DrawFrame(b, d, "cl_rk_mn.msf", 2, 30, 31);
        const char* lines[5] = {"POWER:12.3", "SPIN:0.40", "DISTANCE:27.64", "VELOCITY:4.12", "TIME:6.35"};
        for (int i = 0; i < 5; ++i) Text(b, d, "cl_rk_ft.mff", lines[i], 35, 10 + 9 * i, kTextNavy, 1);
        DrawFrame(b, d, "cl_rk_mn.msf", 0, 210, 80);
        // Scales the stone's sheet row down to the distance bar: 1262 * 0.0728745 is 91.97, cut to
        // 91, so the marker sits at 171.
        DrawFrame(b, d, "cl_rk_mn.msf", 1, 210, 80 + (int)((viewY + 162) * 0.0728745));
        DrawFrame(b, d, "cl_rk_mn.msf", 3, 69, 99);
        DrawFrame(b, d, "cl_rk_mn.msf", 8, 192, 98);
        Text(b, d, "cl_rk_ft.mff", "MAX", 170, 61, kTextNavy, 1);
        Text(b, d, "cl_rk_ft.mff", "MIN", 170, 130, kTextNavy, 1);
        DrawFrame(b, d, "cl_rk_mn.msf", 9, 192, 30 + 98);
        DrawFrame(b, d, "cl_rk_mn.msf", 6, 69, 99);
        v.push_back(View("running", b, {{56, 67, 82, 93}, {38, 80, 52, 118}, {57, 96, 81, 121}, {87, 80, 97, 116}, {182, 55, 202, 140}}));
        Back s = b;
        // Fills all 240 x 320 pixels, so nothing of the copied running view remains; the frames
        // that follow are laid out side by side to be looked at.
        DrawSheet(s, d, 1400);
        DrawFrame(s, d, "cl_rk_mn.msf", 14, 100, 150);
        DrawFrame(s, d, "cl_rk_mn.msf", 15, 70, 200);
        DrawFrame(s, d, "cl_rk_mn.msf", 16, 150, 150);
        DrawFrame(s, d, "cl_rk_mn.msf", 17, 180, 200);
        DrawFrame(s, d, "cl_rk_mn.msf", 11, 60, 100);
        DrawFrame(s, d, "cl_rk_mn.msf", 12, 160, 100);
        DrawFrame(s, d, "cl_rk_mn.msf", 18, 80, 40, true);
        DrawFrame(s, d, "cl_rk_mn.msf", 19, 160, 40, true);
        DrawFrame(s, d, "cl_rk_mn.msf", 20, 120, 270, true);
        DrawFrame(s, d, "cl_rk_mn.msf", 29, 119, 162);
        DrawFrame(s, d, "cl_rk_mn.msf", 30, 179, 87);
        v.push_back(View("sweepers_and_banners", s));
    }
    // End scoring at view 1582.
    {
        Back b;
        int viewY = 1582;
        DrawSheet(b, d, viewY);
        const int xs[4] = {119, 135, 100, 150}, ys[4] = {1750, 1725, 1770, 1800};
        for (int i = 0; i < 4; ++i) {
            // The first three stones use frames 5, 14 and 23 and carry the marks 21 to 23 on top;
            // the fourth has its own frame and no mark.
            DrawFrame(b, d, "cl_stn.msf", i == 3 ? 70 : 5 + i * 9, xs[i], ys[i] - viewY);
            if (i < 3) DrawFrame(b, d, "cl_rk_mn.msf", 21 + i, xs[i], ys[i] - viewY);
        }
        Text(b, d, "cl_rk_ft.mff", "Click screen to next process.", 40, 290, kTextRed, 1);
        v.push_back(View("scoring", b));
        Back a;
        DrawSheet(a, d, 1655);
        Stones(a, d, kLessons[9], 1655);
        // The anchor is 15 rows above the top of the screen; Put drops the rows that fall outside.
        DrawFrame(a, d, "cl_pnt.msf", 0, 130, 1640 - 1655 + 0);
        DrawFrame(a, d, "cl_rk_mn.msf", 31, 130, 1640 - 1655 + 1);
        v.push_back(View("aim", a));
    }
    // Results.
    {
        Back b;
        DrawFrame(b, d, "cl_gmov.msf", 0, 120, 160, true);
        // The sums must agree with the totals written below: blue 2 + 1 + 3 + 1 = 7 and red 1 + 2
        // + 1 = 4.
        const int blue[10] = {2, 0, 1, 0, 3, 0, 1, 0, 0, 0}, red[10] = {0, 1, 0, 2, 0, 1, 0, 0, 0, 0};
        for (int i = 0; i < 10; ++i) {
            if (blue[i]) DrawFrame(b, d, "cl_gmov.msf", blue[i], 8 * (i + 15), 160);
            else if (red[i]) DrawFrame(b, d, "cl_gmov.msf", red[i], 8 * (i + 15), 176);
        }
        // Taken before any text is written, so the two-player views start with the ends filled in
        // but without the single player's figures and name.
        Back two = b;
        Text(b, d, "cl_gmov_ft.mff", "7", 102, 137, -1, 0);
        Text(b, d, "cl_gmov_ft.mff", "4", 119, 137, -1, 0);
        // The digits are placed one by one at a pitch of 9, from 148 to 193, and read 124000.
        Text(b, d, "cl_gmov_ft.mff", "1", 148, 163, -1, 0);
        Text(b, d, "cl_gmov_ft.mff", "2", 157, 163, -1, 0);
        Text(b, d, "cl_gmov_ft.mff", "4", 166, 163, -1, 0);
        for (int x : {175, 184, 193}) Text(b, d, "cl_gmov_ft.mff", "0", x, 163, -1, 0);
        Text(b, d, "cl_gmov_ft.mff", "1", 88, 179, -1, 0);
        Text(b, d, "cl_gmov_ft.mff", "ANNA K.", 71, 194, -1, -1);
        // Follows the seven characters above at 8 pixels each, less 4 for the half-width space,
        // which gives x = 123. That matches Text's own advance for a 9-pixel cell with spacing -1.
        Text(b, d, "cl_gmov_ft.mff", "&", 71 + 8 * 7 - 4, 194, -1, 0);
        std::vector<Rect> keys;
        // Three rows of nine keys. A key is 13 pixels wide in steps of 14 and 9 high in steps of
        // 10, which leaves a one-pixel gap; the last one is 187..199 by 248..256. The three larger
        // buttons come after these 27 in the list.
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 9; ++i) keys.push_back({75 + 14 * i, 228 + 10 * j, 87 + 14 * i, 236 + 10 * j});
        keys.push_back({75, 258, 143, 266});
        keys.push_back({145, 258, 171, 266});
        keys.push_back({41, 261, 64, 285});
        v.push_back(View("results", b, keys));
        Back t = b;
        // The copy already holds the finished results, so the opaque background goes down again
        // before the new messages.
        DrawFrame(t, d, "cl_gmov.msf", 0, 120, 160, true);
        Text(t, d, "cl_gmov_ft.mff", "try again", 88, 179, -1, 0);
        // As the program draws it: the dimmed field and keyboard, then the message in the field.
        DrawFrame(t, d, "cl_gmov.msf", 11, 120, 160, true);
        Text(t, d, "cl_gmov_ft.mff", "next time...", 71, 194, -1, 0);
        DrawFrame(t, d, "cl_gmov.msf", 9, 120, 160);
        v.push_back(View("results_try_again", t, {{41, 261, 64, 285}}));
        DrawFrame(two, d, "cl_gmov.msf", 10, 120, 160);
        Text(two, d, "cl_gmov_ft.mff", "7", 102, 137, -1, 0);
        Text(two, d, "cl_gmov_ft.mff", "4", 119, 137, -1, 0);
        // Copied once the totals are in but before the winner's line, so the tie view shows the
        // same score with its own message.
        Back tie = two;
        Text(two, d, "cl_gmov_ft.mff", "blue team win.", 65, 167, -1, 0);
        v.push_back(View("results_two_players", two, {{41, 261, 64, 285}}));
        Text(tie, d, "cl_gmov_ft.mff", "This game ended", 56, 162, -1, 0);
        Text(tie, d, "cl_gmov_ft.mff", "in a tie.", 56, 172, -1, 0);
        v.push_back(View("results_tie", tie));
    }
    return v;
}

}  // namespace assetgen
