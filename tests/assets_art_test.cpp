// What the player reads off the generated art: the gauge's numbers are the powers they give,
// the in-match menu hides the hint under it, the training rows hold their number badges, the scoring badges leave the stones' handles in
// sight, the results board keeps each end's digit in its own cell, the ranking's names stay
// clear of the line below them, and the saved-match panel carries no empty plates; the score
// board's digits keep their cells, a board without a place dims the name field, the ranking
// heads its column of ends, and the logo shows no empty plate.
#include <cstdlib>
#include <vector>

#include "assets_support.h"

namespace {

using assettest::Decode;
using assettest::Decoded;
using assettest::GameFolder;

// A glyph run of a label: the inked mask cropped to its columns and rows.
struct Mask {
    int w = 0, h = 0;
    std::vector<bool> on;
    bool operator==(const Mask& o) const { return w == o.w && h == o.h && on == o.on; }
};

// The label of gauge frame f: where it differs from the open panel (frame 4) in the box under
// the power button, split into glyphs at empty columns.
std::vector<Mask> GaugeLabel(const Decoded& frame, const Decoded& open) {
    // Screen box below the button and between the ends of the dial's arc.
    const int l = 104, t = 256, r = 141, b = 276;
    auto ink = [&](int sx, int sy) {
        int fx = sx - 90 + frame.ax, fy = sy - 235 + frame.ay;
        int ox = sx - 90 + open.ax, oy = sy - 235 + open.ay;
        return frame.At(fx, fy) != open.At(ox, oy);
    };
    int top = b + 1, bottom = t - 1;
    for (int y = t; y <= b; ++y)
        for (int x = l; x <= r; ++x)
            if (ink(x, y)) top = std::min(top, y), bottom = std::max(bottom, y);
    std::vector<Mask> glyphs;
    int x = l;
    while (x <= r) {
        auto column = [&](int cx) {
            for (int y = t; y <= b; ++y)
                if (ink(cx, y)) return true;
            return false;
        };
        if (!column(x)) {
            ++x;
            continue;
        }
        int x0 = x;
        while (x <= r && column(x)) ++x;
        Mask m;
        m.w = x - x0, m.h = bottom - top + 1;
        for (int y = top; y <= bottom; ++y)
            for (int cx = x0; cx < x; ++cx) m.on.push_back(ink(cx, y));
        glyphs.push_back(m);
    }
    return glyphs;
}

TEST_F(GameFolder, GaugeFramesShowThePowerTheyGive) {
    LoadEverything();
    if (HasFatalFailure()) return;
    const FrameImage& s = sets_["cl_dv_3.msf"];
    Decoded open = Decode(s, 4);
    // Frame f is shown while the reading's integer part is f; the power is the reading less 5,
    // so frame 5 + p carries the number p: one digit for 0 to 9, two for 10 to 18.
    std::vector<std::vector<Mask>> labels(24);
    for (uint32_t f = 5; f <= 23; ++f) labels[f] = GaugeLabel(Decode(s, f), open);
    for (uint32_t p = 0; p <= 9; ++p) {
        ASSERT_EQ(labels[5 + p].size(), 1u) << "frame " << 5 + p << " should show the single digit " << p;
        for (uint32_t q = 0; q < p; ++q) EXPECT_FALSE(labels[5 + p][0] == labels[5 + q][0]) << p << " looks like " << q;
    }
    // 10 to 18: the digit of power 1 followed by the digit of power p - 10, so frame 5 is the 0.
    for (uint32_t p = 10; p <= 18; ++p) {
        ASSERT_EQ(labels[5 + p].size(), 2u) << "frame " << 5 + p << " should show two digits";
        EXPECT_TRUE(labels[5 + p][0] == labels[6][0]) << "frame " << 5 + p << " does not start with 1";
        EXPECT_TRUE(labels[5 + p][1] == labels[5 + p - 10][0]) << "frame " << 5 + p << " does not end in " << p - 10;
    }
}

TEST_F(GameFolder, TrainingBadgesLieInsideTheirRows) {
    LoadEverything();
    if (HasFatalFailure()) return;
    // The training list is drawn on the open large panel: outside the rows (left of the preview)
    // it must be that panel unchanged, and each row must hold its badge at its left end.
    const int rows[11][4] = {{50, 106, 104, 116}, {50, 119, 99, 130},  {50, 133, 169, 146}, {50, 147, 151, 160},
                             {50, 162, 108, 175}, {50, 176, 92, 189},  {50, 190, 116, 203}, {50, 205, 94, 217},
                             {50, 220, 169, 232}, {50, 234, 136, 246}, {50, 248, 114, 260}};
    Decoded list = Decode(sets_["cl_trn.msf"], 0), panel = Decode(sets_["cl_sc.msf"], 7);
    ASSERT_EQ(list.w, panel.w);
    ASSERT_EQ(list.h, panel.h);
    auto differs = [&](int sx, int sy) { return list.At(sx, sy - 68) != panel.At(sx, sy - 68); };
    for (int sy = 100; sy <= 264; ++sy)
        for (int sx = 0; sx <= 172; ++sx) {
            bool inRow = false;
            for (const auto& r : rows) inRow |= sx >= r[0] && sx <= r[2] && sy >= r[1] && sy <= r[3];
            if (!inRow && differs(sx, sy)) {
                ADD_FAILURE() << "the list draws at (" << sx << ", " << sy << "), outside every row";
                sy = 265, sx = 173;
            }
        }
    for (int k = 0; k < 11; ++k) {
        int drawn = 0;
        for (int sy = rows[k][1]; sy <= rows[k][3]; ++sy)
            for (int sx = rows[k][0]; sx <= rows[k][0] + 7; ++sx) drawn += differs(sx, sy);
        EXPECT_GE(drawn, 40) << "no badge at the left end of row " << k + 1;
    }
}

TEST_F(GameFolder, InMatchMenuHidesTheWholeHintUnderIt) {
    LoadEverything();
    if (HasFatalFailure()) return;
    // The open shot panel (frame 4) writes its hint in light letters between the spin buttons and
    // NEXT; the menu box (frame 47, drawn opaque at the same place) must cover every one of them.
    const FrameImage& s = sets_["cl_sp.msf"];
    const Palette& pal = palettes_["cl_sp.mpf"];
    Decoded panel = Decode(s, 4), box = Decode(s, 47);
    int l = 120 - box.ax, t = 240 - box.ay, r = l + box.w - 1, b = t + box.h - 1;
    int letters = 0;
    for (int sy = 185; sy <= 245; ++sy)
        for (int sx = 76; sx <= 162; ++sx) {
            const PaletteRGB& c = pal.rgb[panel.At(sx - 120 + panel.ax, sy - 240 + panel.ay)];
            if (299 * c.r + 587 * c.g + 114 * c.b < 150000) continue;
            ++letters;
            EXPECT_TRUE(sx >= l && sx <= r && sy >= t && sy <= b) << "hint pixel (" << sx << ", " << sy << ") shows beside the menu";
        }
    EXPECT_GT(letters, 100) << "no hint found on the panel";
}

TEST_F(GameFolder, ScoringBadgesLeaveTheStoneHandleInSight) {
    LoadEverything();
    if (HasFatalFailure()) return;
    // Badge 21 + n is drawn at the counted stone's centre; the handle and the team colour around
    // it lie within 5 pixels of that centre.
    const FrameImage& s = sets_["cl_rk_mn.msf"];
    for (uint32_t f = 21; f <= 28; ++f) {
        Decoded d = Decode(s, f);
        for (int y = 0; y < d.h; ++y)
            for (int x = 0; x < d.w; ++x) {
                int dx = x - d.ax, dy = y - d.ay;
                if (d.Opaque(x, y) && dx * dx + dy * dy <= 25) {
                    ADD_FAILURE() << "badge " << f << " covers (" << dx << ", " << dy << ") of the stone";
                    x = d.w, y = d.h;
                }
            }
    }
}

TEST_F(GameFolder, ResultsEndDigitsSitInTheirOwnCells) {
    LoadEverything();
    if (HasFatalFailure()) return;
    const FrameImage& s = sets_["cl_gmov.msf"];
    const Palette& pal = palettes_["cl_gmov.mpf"];
    auto light = [&](uint8_t i) { return 299 * pal.rgb[i].r + 587 * pal.rgb[i].g + 114 * pal.rgb[i].b; };
    Decoded board = Decode(s, 0);
    for (uint32_t p = 1; p <= 8; ++p) {
        Decoded d = Decode(s, p);
        // Drawn at (8 (i + 15), 160) for end i: the frame's column 0 is the cell's first column.
        int left = d.w, right = -1;
        for (int y = 0; y < d.h; ++y)
            for (int x = 0; x < d.w; ++x) {
                int sx = 120 - d.ax + x, sy = 160 - d.ay + y;
                if (d.At(x, y) != board.At(sx, sy)) left = std::min(left, x), right = std::max(right, x);
            }
        ASSERT_LE(left, right) << "digit " << p << " draws nothing";
        // A blank column either side of the digit and the next cell's divider between them.
        EXPECT_GE(left, 1) << "digit " << p;
        EXPECT_LE(right, d.w - 3) << "digit " << p;
        for (int y = 0; y < d.h; ++y)
            EXPECT_GE(light(d.At(d.w - 1, y)), light(d.At(d.w - 2, y)) + 30000)
                << "no light divider after digit " << p << " in row " << y;
    }
}

TEST_F(GameFolder, RankingNamesStayClearOfTheLineBelow) {
    LoadEverything();
    if (HasFatalFailure()) return;
    // A name is printed 7 rows above its ends and points: capitals and digits keep to five rows
    // and everything else to six, so at least one empty row separates the two lines.
    const Image& f = pictures_["cl_rk_ft.mff"];
    ASSERT_EQ(f.cellWidth, 5u);
    ASSERT_EQ(f.height, 7u);
    for (int g = 0; g < 94; ++g) {
        char c = (char)(33 + g);
        int lowest = -1;
        for (uint32_t y = 0; y < f.height; ++y)
            for (uint32_t x = 0; x < f.cellWidth; ++x)
                if (f.pixels[(size_t)(f.height - 1 - y) * f.width + g * f.cellWidth + x] != f.key) lowest = (int)y;
        bool tall = (c >= 'A' && c <= 'Z' && c != 'Q') || (c >= '0' && c <= '9');
        EXPECT_LE(lowest, tall ? 4 : 5) << "'" << c << "' reaches row " << lowest;
    }
}

TEST_F(GameFolder, SavedMatchPanelHasNoEmptyPlates) {
    LoadEverything();
    if (HasFatalFailure()) return;
    // Frame 3 is the background of the saved-match summary and of "There is no data.": on every
    // row of BACK (135, 147)-(173, 163) and OK (177, 147)-(201, 163) it is as light as the plain
    // panel to their left (the panel's shading runs top to bottom).
    Decoded open = Decode(sets_["cl_cd.msf"], 3);
    const Palette& pal = palettes_["cl_cd.mpf"];
    auto mean = [&](int l, int r, int sy) {
        double sum = 0;
        for (int sx = l; sx <= r; ++sx) {
            const PaletteRGB& c = pal.rgb[open.At(sx, sy - 78)];
            sum += 0.299 * c.r + 0.587 * c.g + 0.114 * c.b;
        }
        return sum / (r - l + 1);
    };
    for (int sy = 147; sy <= 163; ++sy) {
        double plain = mean(60, 120, sy);
        EXPECT_NEAR(mean(135, 173, sy), plain, 4.0) << "a plate behind BACK in row " << sy;
        EXPECT_NEAR(mean(177, 201, sy), plain, 4.0) << "a plate behind OK in row " << sy;
    }
}

// A digit is drawn at (120 + 7 end, 240): its last column is the next cell's divider, as on the
// open board (frame 33), never the cell's white running into the next cell.
TEST_F(GameFolder, ScoreBoardDigitsKeepTheirCellsDividers) {
    LoadEverything();
    if (HasFatalFailure()) return;
    const FrameImage& s = sets_["cl_sp.msf"];
    Decoded board = Decode(s, 33);
    for (uint32_t f = 35; f <= 42; ++f) {
        Decoded d = Decode(s, f);
        for (int y = 0; y < d.h; ++y) {
            int bx = (120 - d.ax + d.w - 1) - (120 - board.ax), by = (240 - d.ay + y) - (240 - board.ay);
            ASSERT_TRUE(bx >= 0 && by >= 0 && bx < board.w && by < board.h);
            EXPECT_EQ(d.At(d.w - 1, y), board.At(bx, by)) << "digit " << f - 34 << " row " << y;
        }
    }
}

// With no place to enter a name, frame 11 covers the name field (70, 191)-(202, 205) as well as
// the keyboard, and the field no longer shows its highlighted border.
TEST_F(GameFolder, ABoardWithoutAPlaceDimsTheNameField) {
    LoadEverything();
    if (HasFatalFailure()) return;
    const FrameImage& s = sets_["cl_gmov.msf"];
    Decoded board = Decode(s, 0), dim = Decode(s, 11);
    const int left = 120 - dim.ax, top = 160 - dim.ay;
    ASSERT_LE(left, 70);
    ASSERT_LE(top, 191);
    ASSERT_GE(left + dim.w - 1, 202);
    ASSERT_GE(top + dim.h - 1, 268);
    int changed = 0;
    for (int x = 72; x <= 200; ++x) changed += dim.At(x - left, 191 - top) != board.At(x, 191);
    EXPECT_GT(changed, 100) << "the field's top border is still the board's";
}

// The ranking's rows hold a name over its ends: the heading over that column has two lines too,
// ink above row 96 as well as below it.
TEST_F(GameFolder, TheRankingHeadsItsColumnOfEnds) {
    LoadEverything();
    if (HasFatalFailure()) return;
    const FrameImage& s = sets_["cl_sc.msf"];
    Decoded open = Decode(s, 7), table = Decode(s, 8);
    auto inked = [&](int y0, int y1) {
        int n = 0;
        for (int sy = y0; sy <= y1; ++sy)
            for (int sx = 64; sx <= 84; ++sx)
                n += table.At(sx - 120 + table.ax, sy - 180 + table.ay) !=
                     open.At(sx - 120 + open.ax, sy - 180 + open.ay);
        return n;
    };
    EXPECT_GT(inked(88, 95), 10) << "no heading line above the names' row";
    EXPECT_GT(inked(97, 103), 10) << "no heading line over the ends";
}

// The loading indicator is drawn at (86, 259)-(159, 272) only while the game loads: around it the
// logo shows the ice, as light as the ice left of it, not a dark plate waiting for it.
TEST_F(GameFolder, TheLogoShowsNoEmptyPlate) {
    LoadEverything();
    if (HasFatalFailure()) return;
    Decoded logo = Decode(sets_["qv_int1.msf"], 0);
    const Palette& pal = palettes_["qv_int1.mpf"];
    auto light = [&](int sx, int sy) {
        const PaletteRGB& c = pal.rgb[logo.At(sx - 120 + logo.ax, sy - 111 + logo.ay)];
        return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b;
    };
    for (int sy = 255; sy <= 277; ++sy)
        for (int sx : {82, 84, 100, 120, 140, 162, 164})
            EXPECT_NEAR(light(sx, sy), light(60, sy), 12.0) << sx << ", " << sy;
}

}  // namespace
