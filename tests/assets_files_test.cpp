// The generated game folder: exactly the files the program names, all loaded through the
// library's loaders into one heap of the announced budget; frame counts, sizes, anchors, point
// lists and the screen regions frames must keep; buttons drawn where they are tested; texts
// that fit; compressed blocks within the load buffer; sound levels with headroom.
#include <cmath>
#include <cstring>
#include <filesystem>
#include <set>

#include "assets_support.h"

namespace {

using assettest::Decode;
using assettest::Decoded;
using assettest::GameFolder;

// Checks the generated game folder on two levels: the first tests read raw file bytes from disk,
// and the fixture tests call LoadEverything and then inspect the frames, fonts, palettes and waves
// it leaves in the fixture's maps. The expected values sit mostly in tables whose rows name a set
// or font with its positions, and loops measure the loaded data against them. Regions and buttons
// share one mapping: a frame pixel appears on the screen at the draw position minus the anchor
// plus its offset in the frame. Raw readers check a file's size before taking fields from fixed
// offsets.
uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
    return (uint32_t)b[at] | (uint32_t)b[at + 1] << 8 | (uint32_t)b[at + 2] << 16 | (uint32_t)b[at + 3] << 24;
}

// Both sides are sets of relative paths, so a missing file and a surplus one fail alike, whatever
// order the directory is listed in.
TEST(GameFolderFiles, HoldsExactlyTheFilesTheProgramNames) {
    std::set<std::string> expected;
    for (const auto* list : {&assettest::kFrameSets, &assettest::kFonts, &assettest::kPictures, &assettest::kPalettes})
        for (const std::string& s : *list) expected.insert("picture/" + s);
    for (const std::string& s : assettest::kSounds) expected.insert("sound/" + s);
    // Added by hand because it is a RIFF WAVE file: kSounds must hold only files in the block
    // format, since LoadEverything hands that list to the block loader.
    expected.insert("sound/qv_int1.mwf");
    for (const char* s : {"cl_gm.cgd", "cl_score.csd", "cl_trai.ctd"}) expected.insert(std::string("data/") + s);
    // 16 frame sets, 3 fonts, 2 pictures and 9 palettes make 30, the sounds with the logo sound
    // 21, and the data files 3. A name listed twice would collapse in the set and lower this
    // count; a new file in a list needs the number raised.
    EXPECT_EQ(expected.size(), 54u);
    std::set<std::string> found;
    for (const char* sub : {"picture", "sound", "data"})
        for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(GLISSARA_GAMEDIR) / sub))
            found.insert(std::string(sub) + "/" + e.path().filename().string());
    EXPECT_EQ(found, expected);  // in particular no "save.csd"
}

// The limit is the size LoadEverything passes to CreateLoadMemory, so the two numbers have to
// change together. Block sizes come straight from the file headers, which is why this test needs
// neither window nor heap.
TEST(GameFolderFiles, EveryCompressedBlockFitsTheLoadBuffer) {
    const std::string pic = std::string(GLISSARA_GAMEDIR) + "/picture/";
    for (const std::string& name : assettest::kFrameSets) {
        std::vector<uint8_t> f = assettest::ReadFile(pic + name);
        ASSERT_GE(f.size(), 13u) << name;
        uint32_t n = U32(f, 4);
        // The block sizes start at byte 9, four bytes a frame, so the loop's reads end at 9 + 4n,
        // well inside the required 13 + 28n. With n = 2 the file needs at least 69 bytes and the
        // reads stop before byte 17. Widening n first keeps a huge count from wrapping the product
        // where size_t has 64 bits.
        ASSERT_GE(f.size(), 13 + 28 * (size_t)n) << name;
        for (uint32_t i = 0; i < n; ++i) EXPECT_LE(U32(f, 9 + 4 * i), 204800u) << name << " frame " << i;
    }
    // These files state one block size at byte 4, the place where a frame set keeps its frame
    // count.
    for (const auto* list : {&assettest::kPictures, &assettest::kFonts})
        for (const std::string& name : *list) {
            std::vector<uint8_t> f = assettest::ReadFile(pic + name);
            ASSERT_GE(f.size(), 32u) << name;
            EXPECT_LE(U32(f, 4), 204800u) << name;
        }
    for (const std::string& name : assettest::kSounds) {
        std::vector<uint8_t> f = assettest::ReadFile(std::string(GLISSARA_GAMEDIR) + "/sound/" + name);
        ASSERT_GE(f.size(), 12u) << name;
        EXPECT_LE(U32(f, 4), 204800u) << name;
        // The block must end exactly at the end of the file, after the 12 header bytes, so both a
        // truncated file and trailing bytes fail.
        EXPECT_EQ(f.size(), 12 + (size_t)U32(f, 4)) << name;
    }
}

TEST_F(GameFolder, EverythingLoadsIntoOneHeapOfTheAnnouncedBudget) {
    LoadEverything();
    // A failed ASSERT inside LoadEverything leaves only that function. Without this return the
    // test would go on with images that were never loaded.
    if (HasFatalFailure()) return;
    // The counts the program's frame arithmetic relies on.
    const std::map<std::string, uint32_t> counts = {
        {"qv_int1.msf", 12},  {"cl_int_tb.msf", 2}, {"cl_int_m.msf", 17}, {"cl_sc.msf", 9},   {"cl_trn.msf", 24},
        {"cl_cd.msf", 5},     {"cl_end.msf", 24},   {"cl_pl.msf", 42},    {"cl_stn.msf", 120}, {"cl_sp.msf", 55},
        {"cl_dv_1.msf", 18},  {"cl_dv_2.msf", 7},   {"cl_dv_3.msf", 26},  {"cl_pnt.msf", 20}, {"cl_rk_mn.msf", 32},
        {"cl_gmov.msf", 12}};
    // The sum guards the table itself: dropping or changing a row of counts no longer gives 425,
    // even when the remaining rows match.
    uint32_t total = 0;
    for (const auto& [name, n] : counts) {
        EXPECT_EQ(sets_[name].frameCount, n) << name;
        total += sets_[name].frameCount;
        EXPECT_EQ(sets_[name].key, 0) << name;
    }
    EXPECT_EQ(total, 425u);
    struct StripSize {
        const char* name;
        uint32_t width, height, cell;
    };
    // The font strips hold 94 cells side by side, so width is 94 times the cell: 94 * 5 = 470, 94
    // * 8 = 752 and 94 * 9 = 846. The loading strip has two cells of 74, and the rink picture is a
    // single cell as wide as the screen.
    for (const StripSize& s : {StripSize{"cl_rk.mif", 240, 1975, 240}, StripSize{"qv_int1_ld.mif", 148, 14, 74},
                               StripSize{"cl_rk_ft.mff", 470, 7, 5}, StripSize{"cl_int_ft.mff", 752, 12, 8},
                               StripSize{"cl_gmov_ft.mff", 846, 10, 9}}) {
        const Image& im = pictures_[s.name];
        EXPECT_EQ(im.width, s.width) << s.name;
        EXPECT_EQ(im.height, s.height) << s.name;
        EXPECT_EQ(im.cellWidth, s.cell) << s.name;
    }
    // The same font file was loaded twice into separate images; equal pixels show that the later
    // loads left the first copy intact.
    EXPECT_EQ(std::memcmp(matchFont_.pixels, pictures_["cl_rk_ft.mff"].pixels, 470 * 7), 0);
    // One master palette everywhere: key entry black, the reserved text colours as chosen.
    for (const std::string& p : assettest::kPalettes) {
        // Comparing each palette with one reference makes them all equal to each other. The 768
        // bytes are 256 entries of three colour bytes.
        EXPECT_EQ(std::memcmp(palettes_[p].rgb, palettes_["cl_rk.mpf"].rgb, 768), 0) << p;
        EXPECT_EQ(palettes_[p].rgb[0].r + palettes_[p].rgb[0].g + palettes_[p].rgb[0].b, 0) << p;
    }
}

// Frame geometry: size and anchor of every frame the program places by a fixed rectangle.
struct Geometry {
    const char* set;
    // Both ends are included, so a row for one frame repeats its number.
    uint32_t first, last;
    // The anchor is the draw position measured from the frame's top left corner. It may lie
    // outside the frame or be negative, which puts the picture right of or below the draw
    // position.
    int w, h, ax, ay;
    bool opaque;  // no key pixels
};

// Example: frame 1 of cl_trn.msf is 55 by 11 with anchor (70, 74). Drawn at (120, 180) it starts
// at (120 - 70, 180 - 74) = (50, 106) and ends at (104, 116), which is exactly its rectangle in
// kButtons. A changed size or anchor here therefore has to be matched there. Frames that move or
// vary in shape, such as the hand, have no row here and are held by kRegions instead.
const Geometry kGeometry[] = {
    {"qv_int1.msf", 0, 0, 240, 286, 120, 111, true},   {"qv_int1.msf", 1, 10, 120, 60, 60, 30, true},
    {"qv_int1.msf", 11, 11, 240, 34, 120, 17, true},   {"cl_int_tb.msf", 0, 0, 240, 68, 120, 34, true},
    {"cl_int_tb.msf", 1, 1, 240, 28, 120, 14, true},   {"cl_int_m.msf", 0, 9, 240, 224, 120, 112, true},
    {"cl_int_m.msf", 10, 10, 53, 11, -65, 88, true},   {"cl_int_m.msf", 11, 11, 62, 11, -55, 71, true},
    {"cl_int_m.msf", 12, 12, 65, 11, -54, 50, true},   {"cl_int_m.msf", 13, 13, 49, 12, -61, 32, true},
    {"cl_int_m.msf", 14, 14, 63, 25, 43, 63, true},    {"cl_int_m.msf", 15, 15, 47, 62, 91, 45, true},
    {"cl_int_m.msf", 16, 16, 34, 35, 120, -56, true},  {"cl_sc.msf", 0, 8, 240, 224, 120, 112, true},
    {"cl_trn.msf", 0, 0, 240, 224, 120, 112, true},    {"cl_trn.msf", 1, 1, 55, 11, 70, 74, true},
    {"cl_trn.msf", 2, 2, 50, 12, 70, 61, true},        {"cl_trn.msf", 3, 3, 120, 14, 70, 47, true},
    {"cl_trn.msf", 4, 4, 102, 14, 70, 33, true},       {"cl_trn.msf", 5, 5, 59, 14, 70, 18, true},
    {"cl_trn.msf", 6, 6, 43, 14, 70, 4, true},         {"cl_trn.msf", 7, 7, 67, 14, 70, -10, true},
    {"cl_trn.msf", 8, 8, 45, 13, 70, -25, true},       {"cl_trn.msf", 9, 9, 120, 13, 70, -40, true},
    {"cl_trn.msf", 10, 10, 87, 13, 70, -54, true},     {"cl_trn.msf", 11, 11, 65, 13, 70, -68, true},
    {"cl_trn.msf", 12, 12, 39, 12, -30, -87, true},    {"cl_trn.msf", 13, 23, 60, 60, -56, 74, true},
    {"cl_cd.msf", 0, 4, 240, 92, 120, 46, true},       {"cl_end.msf", 0, 0, 240, 92, 120, 46, true},
    {"cl_end.msf", 1, 8, 27, 15, 52, 40, true},        {"cl_end.msf", 9, 9, 12, 8, 23, 40, true},
    {"cl_end.msf", 10, 10, 12, 7, 23, 32, true},       {"cl_end.msf", 11, 11, 12, 8, -85, 20, true},
    {"cl_end.msf", 12, 12, 12, 7, -85, 12, true},      {"cl_end.msf", 13, 13, 53, 15, -30, 20, true},
    {"cl_end.msf", 14, 15, 71, 15, 30, -2, true},      {"cl_end.msf", 16, 16, 39, 10, -18, -24, true},
    {"cl_end.msf", 17, 17, 25, 11, -69, -23, true},    {"cl_end.msf", 18, 20, 57, 15, 80, -21, true},
    {"cl_end.msf", 21, 21, 12, 8, 21, -21, true},      {"cl_end.msf", 22, 22, 12, 7, 21, -29, true},
    {"cl_end.msf", 23, 23, 103, 15, 112, -21, true},   {"cl_stn.msf", 0, 119, 15, 15, 7, 7, false},
    {"cl_sp.msf", 0, 4, 240, 110, 120, 55, true},      {"cl_sp.msf", 24, 24, 21, 21, -44, 22, true},
    {"cl_sp.msf", 25, 25, 21, 21, -71, 22, true},      {"cl_sp.msf", 26, 33, 151, 48, 75, -6, true},
    {"cl_sp.msf", 34, 42, 7, 9, 37, -25, true},        {"cl_sp.msf", 43, 43, 5, 4, 5, -8, true},
    {"cl_sp.msf", 44, 44, 5, 4, 0, -8, true},          {"cl_sp.msf", 47, 47, 85, 48, 43, 55, true},
    {"cl_sp.msf", 48, 48, 33, 9, 17, 53, true},        {"cl_sp.msf", 49, 49, 30, 9, 16, 43, true},
    {"cl_sp.msf", 50, 50, 51, 11, 26, 30, true},       {"cl_sp.msf", 51, 51, 85, 48, 43, 55, true},
    {"cl_sp.msf", 52, 54, 53, 9, 27, 53, true},        {"cl_dv_1.msf", 0, 9, 132, 96, 66, 48, true},
    {"cl_dv_1.msf", 10, 10, 62, 42, 30, -31, true},    {"cl_dv_1.msf", 11, 11, 34, 10, 16, -35, true},
    {"cl_dv_1.msf", 12, 12, 30, 10, 14, -45, true},    {"cl_dv_1.msf", 13, 13, 52, 10, 25, -59, true},
    {"cl_dv_1.msf", 14, 14, 62, 42, 30, -31, true},    {"cl_dv_1.msf", 15, 17, 34, 10, 16, -35, true},
    {"cl_dv_2.msf", 0, 4, 240, 32, 120, 16, true},     {"cl_dv_2.msf", 5, 5, 20, 19, -42, 14, true},
    {"cl_dv_2.msf", 6, 6, 20, 21, -68, 15, true},      {"cl_dv_3.msf", 0, 4, 180, 106, 90, 53, true},
    {"cl_dv_3.msf", 5, 23, 106, 106, 16, 53, true},    {"cl_pnt.msf", 0, 19, 21, 21, 10, 10, false},
    {"cl_rk_mn.msf", 0, 0, 8, 145, 4, 0, true},        {"cl_rk_mn.msf", 1, 1, 12, 5, 6, 2, true},
    {"cl_rk_mn.msf", 2, 2, 92, 50, 0, 25, true},       {"cl_rk_mn.msf", 3, 3, 60, 55, 31, 32, true},
    {"cl_rk_mn.msf", 4, 4, 27, 27, 13, 32, true},      {"cl_rk_mn.msf", 5, 5, 15, 39, 31, 19, true},
    {"cl_rk_mn.msf", 6, 6, 25, 26, 12, 3, true},       {"cl_rk_mn.msf", 7, 7, 11, 37, -18, 19, true},
    {"cl_rk_mn.msf", 8, 8, 9, 86, 4, 43, true},        {"cl_rk_mn.msf", 9, 9, 15, 7, 7, 38, true},
    {"cl_rk_mn.msf", 18, 20, 78, 14, 39, 7, true},     {"cl_rk_mn.msf", 21, 28, 9, 11, -4, 16, true},
    {"cl_rk_mn.msf", 29, 29, 180, 30, 90, 15, true},   {"cl_gmov.msf", 0, 0, 240, 320, 120, 160, true},
    {"cl_gmov.msf", 1, 8, 8, 10, 40, 64, true},        {"cl_gmov.msf", 9, 9, 24, 25, 79, -101, true},
    {"cl_gmov.msf", 10, 10, 226, 121, 106, 12, true},  {"cl_gmov.msf", 11, 11, 135, 79, 51, -30, true},
};

// Screen regions that frames drawn at a fixed position must not leave.
struct Region {
    const char* set;
    uint32_t first, last;
    int drawX, drawY;
    // Left, top, right and bottom are screen coordinates, and all four edges belong to the region.
    int l, t, r, b;
};

// A frame that travels is listed at both ends of its path. Regions are rectangles, so when the
// frame fits at both ends of a straight path it also fits everywhere between. Some rows leave no
// slack: frame 23 of cl_end.msf, 103 by 15 with anchor (112, -21), drawn at (120, 124) covers (8,
// 145) to (110, 159), the whole of its region.
const Region kRegions[] = {
    {"cl_pl.msf", 0, 0, 134, 60, 132, 16, 181, 95},      // the power phase's thrower window
    {"cl_pl.msf", 21, 21, 134, 60, 132, 16, 181, 95},
    {"cl_sp.msf", 0, 44, 120, 240, 0, 185, 239, 294},    // the shot panel's rows
    {"cl_sp.msf", 47, 54, 120, 240, 0, 185, 245, 245},   // the menu stays above the board
    {"cl_sp.msf", 5, 23, 120, 240, 0, 185, 85, 245},     // spin clear of the menu box and board
    {"cl_sp.msf", 45, 46, 43, 227, 0, 185, 239, 294},    // the hand at both ends of its path
    {"cl_sp.msf", 45, 46, 174, 227, 0, 185, 239, 294},
    {"cl_dv_1.msf", 0, 17, 66, 64, 0, 16, 131, 142},     // left of the thrower window
    {"cl_dv_3.msf", 24, 25, 52, 234, 0, 182, 179, 287},  // the hand inside the gauge panel
    {"cl_dv_3.msf", 24, 25, 122, 234, 0, 182, 179, 287},
    {"cl_pnt.msf", 0, 19, 120, 169, 0, 0, 239, 184},     // the lowest aim stays above the panel
    {"cl_end.msf", 1, 8, 120, 124, 68, 84, 96, 98},      // the ends box clear of its arrows
    {"cl_end.msf", 13, 13, 120, 124, 150, 104, 203, 118},
    {"cl_end.msf", 18, 20, 120, 124, 40, 145, 96, 159},  // the level's name clear of its arrows
    {"cl_end.msf", 23, 23, 120, 124, 8, 145, 110, 159},  // the LEVEL row clear of BACK
    {"cl_rk_mn.msf", 0, 0, 210, 80, 203, 80, 239, 224},  // the bar clear of the slider
    {"cl_rk_mn.msf", 18, 20, 39, 7, 0, 0, 239, 319},     // banners at their clamped extremes
    {"cl_rk_mn.msf", 18, 20, 199, 312, 0, 0, 239, 319},
};

// Works through the tables first and then checks relations between frames that no table row can
// express: point lists, the stone's release, the foot in the hack, shared silhouettes and the
// shared hand.
TEST_F(GameFolder, FramesHaveTheirSizesAnchorsPointsAndRegions) {
    LoadEverything();
    if (HasFatalFailure()) return;
    for (const Geometry& g : kGeometry) {
        const FrameImage& s = sets_[g.set];
        // The frameCount limit keeps Decode from reading past the set's arrays if a set is shorter
        // than its row says; the count itself is checked by the loading test.
        for (uint32_t i = g.first; i <= g.last && i < s.frameCount; ++i) {
            Decoded d = Decode(s, i);
            EXPECT_EQ(d.w, g.w) << g.set << " " << i;
            EXPECT_EQ(d.h, g.h) << g.set << " " << i;
            EXPECT_EQ(d.ax, g.ax) << g.set << " " << i;
            EXPECT_EQ(d.ay, g.ay) << g.set << " " << i;
            if (g.opaque) {
                EXPECT_EQ(std::count(d.opaque.begin(), d.opaque.end(), false), 0) << g.set << " " << i << " has key pixels";
            }
        }
    }
    for (const Region& r : kRegions) {
        const FrameImage& s = sets_[r.set];
        for (uint32_t i = r.first; i <= r.last; ++i) {
            Decoded d = Decode(s, i);
            for (int y = 0; y < d.h; ++y)
                for (int x = 0; x < d.w; ++x) {
                    // Key pixels are not drawn, so a frame's transparent margin may extend beyond
                    // the region.
                    if (!d.Opaque(x, y)) continue;
                    int sx = r.drawX - d.ax + x, sy = r.drawY - d.ay + y;
                    if (sx < r.l || sx > r.r || sy < r.t || sy > r.b) {
                        ADD_FAILURE() << r.set << " frame " << i << " reaches (" << sx << ", " << sy << ")";
                        // Pushing both counters to their ends leaves the two pixel loops, so a
                        // frame reports its first stray pixel and not hundreds of them.
                        x = d.w, y = d.h;
                    }
                }
        }
    }
    // Point lists: the release point on thrower frame 20, 31 brush phases on sweepers 10-13.
    const FrameImage& thrower = sets_["cl_pl.msf"];
    // Must be fatal, because the next lines read the first point of this list.
    ASSERT_GE(thrower.pointCounts[20], 1u);
    EXPECT_EQ(thrower.pointLists[20][0].x, -15);
    EXPECT_EQ(thrower.pointLists[20][0].y, 102);
    const FrameImage& sweep = sets_["cl_rk_mn.msf"];
    for (uint32_t f = 10; f <= 13; ++f) {
        // Also fatal: the loop below reads 31 points. Their x must stay within 4 columns of the
        // draw position in either direction.
        ASSERT_GE(sweep.pointCounts[f], 31u) << f;
        for (uint32_t i = 0; i < 31; ++i) EXPECT_LE(std::abs(sweep.pointLists[f][i].x), 4) << f;
    }
    // Frame 19 holds the stone where the real one appears at the release; frame 20 holds none.
    for (uint32_t base : {0u, 21u}) {
        // Counts opaque pixels in a window of 15 by 15, the size of a stone frame, centred on the
        // release point. Columns -22 to -8 are -15 plus or minus 7, and rows 95 to 109 are 102
        // plus or minus 7. Window pixels outside the frame count as empty, and the range tests
        // come before Opaque so that it is not called for them.
        auto stonePixels = [&](uint32_t frame) {
            Decoded d = Decode(thrower, frame);
            int n = 0;
            for (int y = d.ay + 95; y <= d.ay + 109; ++y)
                for (int x = d.ax - 22; x <= d.ax - 8; ++x) n += x >= 0 && y >= 0 && x < d.w && y < d.h && d.Opaque(x, y);
            return n;
        };
        // The window has 225 pixels. At least 150 must be filled while the thrower holds the
        // stone, and at most 20 once it is gone, which leaves room for a few pixels of the thrower
        // himself.
        EXPECT_GE(stonePixels(base + 19), 150) << "no stone at the release point in frame " << base + 19;
        EXPECT_LE(stonePixels(base + 20), 20) << "a stone is left in frame " << base + 20;
        // The trailing foot drives from the hack's right hold (sheet (167, 84)): the view follows
        // the thrower one row a tick, so in frame k the hold lies k rows higher in the frame.
        for (int k = 0; k <= 12; ++k) {
            // The thrower is drawn at (134, 60), so the hold at (167, 84) is 33 columns right of
            // and 24 rows below the anchor. For k = 0 the tested pixel is 24 rows below, for k =
            // 12 only 12 rows.
            Decoded d = Decode(thrower, base + (uint32_t)k);
            EXPECT_TRUE(d.Opaque(d.ax + 33, d.ay + 24 - k)) << "no foot in the hack in frame " << base + k;
        }
    }
    // One silhouette for all stones and for all marker frames.
    for (const char* name : {"cl_stn.msf", "cl_pnt.msf"}) {
        // Only the opaque masks are compared, so colours may differ from frame to frame.
        Decoded first = Decode(sets_[name], 0);
        for (uint32_t i = 1; i < sets_[name].frameCount; ++i) EXPECT_EQ(Decode(sets_[name], i).opaque, first.opaque) << name << i;
    }
    // The hand: same picture in its three sets, fingertip in reach of every place it is drawn.
    for (auto [set, a] : {std::pair{"cl_sp.msf", 45u}, {"cl_dv_3.msf", 24u}}) {
        // Transparent pixels decode to the set's key colour, so px can match between sets only
        // because they share the key 0, which the loading test requires. Anchors are not part of
        // the comparison.
        EXPECT_EQ(Decode(sets_[set], a).px, Decode(sets_["cl_rk_mn.msf"], 30).px) << set;
        EXPECT_EQ(Decode(sets_[set], a + 1).px, Decode(sets_["cl_rk_mn.msf"], 31).px) << set;
    }
}

// A button the program tests by rectangle, on the frame that shows it, and the frame that shows
// it pressed (-1 for none).
struct Button {
    const char* set;
    uint32_t frame;
    int drawX, drawY;
    // The tested screen rectangle, edges included.
    int l, t, r, b;
    // A frame of the same set, drawn at the same position as the unpressed one.
    int pressed;
};

// Several rows can share one frame because a menu picture shows many buttons. Rows with a pressed
// frame use the rectangle that frame covers: frame 10 of cl_int_m.msf has anchor (-65, 88), so at
// (120, 180) its corner is (185, 92).
const Button kButtons[] = {
    {"cl_int_m.msf", 9, 120, 180, 185, 92, 237, 102, 10},    {"cl_int_m.msf", 9, 120, 180, 175, 109, 236, 119, 11},
    {"cl_int_m.msf", 9, 120, 180, 174, 130, 238, 140, 12},   {"cl_int_m.msf", 9, 120, 180, 181, 148, 229, 159, 13},
    {"cl_int_m.msf", 9, 120, 180, 77, 117, 139, 141, 14},    {"cl_int_m.msf", 9, 120, 180, 51, 135, 75, 154, -1},
    {"cl_int_m.msf", 9, 120, 180, 42, 144, 64, 164, -1},     {"cl_int_m.msf", 9, 120, 180, 36, 161, 54, 175, -1},
    {"cl_int_m.msf", 9, 120, 180, 29, 172, 48, 196, -1},     {"cl_int_m.msf", 9, 120, 180, 205, 194, 233, 212, -1},
    {"cl_int_m.msf", 9, 120, 180, 0, 236, 33, 270, 16},      {"cl_trn.msf", 0, 120, 180, 50, 106, 104, 116, 1},
    {"cl_trn.msf", 0, 120, 180, 50, 119, 99, 130, 2},        {"cl_trn.msf", 0, 120, 180, 50, 133, 169, 146, 3},
    {"cl_trn.msf", 0, 120, 180, 50, 147, 151, 160, 4},       {"cl_trn.msf", 0, 120, 180, 50, 162, 108, 175, 5},
    {"cl_trn.msf", 0, 120, 180, 50, 176, 92, 189, 6},        {"cl_trn.msf", 0, 120, 180, 50, 190, 116, 203, 7},
    {"cl_trn.msf", 0, 120, 180, 50, 205, 94, 217, 8},        {"cl_trn.msf", 0, 120, 180, 50, 220, 169, 232, 9},
    {"cl_trn.msf", 0, 120, 180, 50, 234, 136, 246, 10},      {"cl_trn.msf", 0, 120, 180, 50, 248, 114, 260, 11},
    {"cl_trn.msf", 0, 120, 180, 150, 267, 188, 278, 12},     {"cl_end.msf", 0, 120, 124, 97, 84, 108, 91, 9},
    {"cl_end.msf", 0, 120, 124, 97, 92, 108, 98, 10},        {"cl_end.msf", 0, 120, 124, 205, 104, 216, 111, 11},
    {"cl_end.msf", 0, 120, 124, 205, 112, 216, 118, 12},     {"cl_end.msf", 0, 120, 124, 138, 148, 176, 157, 16},
    {"cl_end.msf", 0, 120, 124, 189, 147, 213, 157, 17},     {"cl_end.msf", 23, 120, 124, 99, 145, 110, 152, 21},
    {"cl_end.msf", 23, 120, 124, 99, 153, 110, 159, 22},     {"cl_sp.msf", 4, 120, 240, 34, 195, 53, 233, -1},
    {"cl_sp.msf", 4, 120, 240, 55, 195, 74, 233, -1},        {"cl_sp.msf", 4, 120, 240, 164, 218, 184, 238, 24},
    {"cl_sp.msf", 4, 120, 240, 191, 218, 211, 238, 25},      {"cl_sp.msf", 4, 120, 240, 114, 254, 125, 278, -1},
    {"cl_sp.msf", 33, 120, 240, 163, 254, 175, 277, -1},     {"cl_sp.msf", 47, 120, 240, 103, 187, 135, 195, 48},
    {"cl_sp.msf", 47, 120, 240, 104, 197, 133, 205, 49},     {"cl_sp.msf", 47, 120, 240, 94, 210, 144, 220, 50},
    {"cl_sp.msf", 53, 120, 240, 93, 187, 145, 195, 54},      {"cl_dv_1.msf", 10, 66, 64, 50, 99, 83, 108, 11},
    {"cl_dv_1.msf", 10, 66, 64, 52, 109, 81, 118, 12},       {"cl_dv_1.msf", 10, 66, 64, 41, 123, 92, 132, 13},
    {"cl_dv_1.msf", 16, 66, 64, 50, 99, 83, 108, 17},        {"cl_dv_2.msf", 4, 120, 127, 162, 113, 181, 131, 5},
    {"cl_dv_2.msf", 4, 120, 127, 188, 112, 207, 132, 6},     {"cl_dv_3.msf", 4, 90, 235, 109, 222, 136, 246, -1},
    {"cl_rk_mn.msf", 3, 69, 99, 56, 67, 82, 93, 4},          {"cl_rk_mn.msf", 3, 69, 99, 38, 80, 52, 118, 5},
    {"cl_rk_mn.msf", 3, 69, 99, 57, 96, 81, 121, 6},         {"cl_rk_mn.msf", 3, 69, 99, 87, 80, 97, 116, 7},
    {"cl_gmov.msf", 0, 120, 160, 41, 261, 64, 285, 9},
};

TEST_F(GameFolder, ButtonsAreDrawnWhereTheyAreTestedAndLookPressed) {
    LoadEverything();
    if (HasFatalFailure()) return;
    for (const Button& btn : kButtons) {
        const FrameImage& s = sets_[btn.set];
        Decoded d = Decode(s, btn.frame);
        // Collects the distinct colours inside the rectangle. A button with a face, an edge and a
        // label has at least three, while a flat area of background would have fewer.
        std::set<uint8_t> colours;
        bool covered = true;
        for (int y = btn.t; y <= btn.b; ++y)
            for (int x = btn.l; x <= btn.r; ++x) {
                // The region mapping turned round, from screen to frame: with draw position (120,
                // 180) and anchor (120, 112), screen pixel (185, 92) is frame pixel (185, 24).
                int fx = x - btn.drawX + d.ax, fy = y - btn.drawY + d.ay;
                // The range tests come first so that Opaque is called only for pixels inside the
                // frame. A pixel outside it counts as not covered.
                bool on = fx >= 0 && fy >= 0 && fx < d.w && fy < d.h && d.Opaque(fx, fy);
                covered &= on;
                if (on) colours.insert(d.At(fx, fy));
            }
        EXPECT_TRUE(covered) << btn.set << " frame " << btn.frame << " leaves part of (" << btn.l << ", " << btn.t << ")";
        EXPECT_GE(colours.size(), 3u) << btn.set << " frame " << btn.frame << ": nothing drawn at (" << btn.l << ", " << btn.t << ")";
        // Without a pressed frame only the coverage and colour checks apply.
        if (btn.pressed < 0) continue;
        // The pressed frame shows something different over the same place.
        Decoded p = Decode(s, (uint32_t)btn.pressed);
        int differ = 0, total = 0;
        for (int y = 0; y < p.h; ++y)
            for (int x = 0; x < p.w; ++x) {
                // Goes from a pixel of the pressed frame to the screen and back into the unpressed
                // frame. The draw position cancels out, leaving x - p.ax + d.ax: for pressed frame
                // 10 on menu frame 9, column 0 meets column 65 + 120 = 185.
                int fx = btn.drawX - p.ax + x - btn.drawX + d.ax, fy = btn.drawY - p.ay + y - btn.drawY + d.ay;
                // Pixels with no counterpart are left out of total as well, so they do not shift
                // the ratio.
                if (fx < 0 || fy < 0 || fx >= d.w || fy >= d.h) continue;
                ++total;
                differ += d.At(fx, fy) != p.At(x, y);
            }
        // More than a fifth of the shared pixels must differ. A frame of 53 by 11 has 583 pixels,
        // so 117 is the least that passes. If the frames did not overlap at all, both sides would
        // be 0 and the check would fail too.
        EXPECT_GT(differ * 5, total) << btn.set << " frame " << btn.pressed << " hardly differs from frame " << btn.frame;
    }
    // The music-off mark repeats the menu outside the four switch rectangles.
    Decoded menu = Decode(sets_["cl_int_m.msf"], 9), off = Decode(sets_["cl_int_m.msf"], 15);
    // These are the four switch rectangles from kButtons; a change there must be repeated here.
    // Their common bounding box, (29, 135) to (75, 196), is exactly the area that frame 15 covers.
    const int sw[4][4] = {{51, 135, 75, 154}, {42, 144, 64, 164}, {36, 161, 54, 175}, {29, 172, 48, 196}};
    int outsideDiffer = 0, insideDiffer = 0;
    for (int y = 0; y < off.h; ++y)
        for (int x = 0; x < off.w; ++x) {
            // With anchor (91, 45) and draw position (120, 180), the mark's top left pixel falls
            // on screen pixel (29, 135).
            int sx = 120 - off.ax + x, sy = 180 - off.ay + y;
            bool inside = false;
            // Neighbouring rectangles overlap, so a pixel counts as inside when at least one of
            // them contains it.
            for (const auto& r : sw) inside |= sx >= r[0] && sx <= r[2] && sy >= r[1] && sy <= r[3];
            // The menu has anchor (120, 112), so its top left corner is at (0, 68): screen columns
            // are menu columns, and rows are 68 less.
            bool same = off.At(x, y) == menu.At(sx, sy - 68);
            (inside ? insideDiffer : outsideDiffer) += !same;
        }
    EXPECT_EQ(outsideDiffer, 0);
    // Without this bound a mark that merely copied the menu would pass, since it has no
    // differences outside either.
    EXPECT_GT(insideDiffer, 100);
    // The first-team marks flip in place: identical rectangles.
    Decoded blue = Decode(sets_["cl_end.msf"], 14), red = Decode(sets_["cl_end.msf"], 15);
    // The equal size and anchor are already held by the row that frames 14 and 15 share in
    // kGeometry; what is left to check is that the pictures differ.
    EXPECT_NE(blue.px, red.px);
}

// Where the program writes a text: x of the first character, the spacing, and the last column
// the text may reach. Extents follow the text call: every character advances by cell + spacing
// and each space pulls the rest back by half a cell.
struct Text {
    const char* font;
    const char* text;
    // The spacing is added to the cell width at each character and may be negative, which packs
    // the cells closer together.
    int x, spacing, lastColumn;
};

// The rows use long cases, such as two-digit ends or a name of fifteen W, so that shorter texts at
// the same place fit as well.
const Text kTexts[] = {
    {"cl_rk_ft.mff", "Click screen to menu.", 105, 1, 239},
    {"cl_rk_ft.mff", "Click screen to next process.", 40, 1, 239},
    {"cl_rk_ft.mff", "DISTANCE:27.64", 35, 1, 121},  // inside the information panel
    {"cl_rk_ft.mff", "VELOCITY:10.25", 35, 1, 121},
    {"cl_rk_ft.mff", "MAX", 170, 1, 187},            // clear of the slider track
    {"cl_rk_ft.mff", "WWWWWWWWWWWWWWW", 64, 1, 159}, // a full ranking name
    {"cl_rk_ft.mff", "440000", 160, 1, 239},
    {"cl_int_ft.mff", "Now End:10   Last End:10", 30, 0, 239},
    {"cl_int_ft.mff", "Your Team : Blue team", 30, 0, 239},
    {"cl_int_ft.mff", "There is no data.", 55, 0, 239},
    {"cl_int_ft.mff", "BACK", 140, 0, 173},          // inside the BACK rectangle
    {"cl_gmov_ft.mff", "WWWWWWWWWWWWWWW", 71, -1, 199},
    {"cl_gmov_ft.mff", "try again", 88, 0, 239},
    {"cl_gmov_ft.mff", "This game ended", 56, 0, 239},
    {"cl_gmov_ft.mff", "blue team win.", 65, 0, 239},
};

TEST_F(GameFolder, TextsFitTheirPlacesInTheirFonts) {
    LoadEverything();
    if (HasFatalFailure()) return;
    for (const Text& t : kTexts) {
        const Image& f = pictures_[t.font];
        // shift gathers the pull-back of the spaces met so far, and last the rightmost inked
        // column on the screen.
        int c = (int)f.cellWidth, shift = 0, last = -1;
        for (int i = 0; t.text[i]; ++i) {
            if (t.text[i] == ' ') {
                // Integer division: a cell of 9 gives 4, and a cell of 5 gives 2. In "try again"
                // at x = 88 the final n is character 8, so its cell starts at 88 + 8 * 9 - 4 =
                // 156.
                shift += c / 2;
                continue;
            }
            // The glyph's rightmost inked column.
            int ink = -1, g = t.text[i] - 33;
            for (uint32_t y = 0; y < f.height; ++y)
                for (int x = 0; x < c; ++x)
                    if (f.pixels[(size_t)y * f.width + g * c + x] != f.key) ink = std::max(ink, x);
            EXPECT_GE(ink, 0) << t.font << " has no glyph for '" << t.text[i] << "'";
            // Uses the inked column and not the full cell, so blank columns at a glyph's right
            // edge do not count against the limit.
            last = std::max(last, t.x + i * (c + t.spacing) - shift + ink);
        }
        EXPECT_LE(last, t.lastColumn) << t.font << ": \"" << t.text << "\"";
    }
    // "BACK  OK": OK starts inside its own rectangle (177, 147, 201, 163).
    EXPECT_GE(140 + 6 * 8 - 2 * 4, 177);
    EXPECT_EQ(pictures_["cl_int_ft.mff"].cellWidth, 8u);
    // Every glyph 33 to 126 of every font has ink.
    for (const std::string& name : assettest::kFonts) {
        const Image& f = pictures_[name];
        // 94 glyphs times the cell width is the whole strip, so these reads stay inside the image.
        for (int g = 0; g < 94; ++g) {
            int ink = 0;
            for (uint32_t y = 0; y < f.height; ++y)
                for (uint32_t x = 0; x < f.cellWidth; ++x) ink += f.pixels[(size_t)y * f.width + g * f.cellWidth + x] != f.key;
            EXPECT_GT(ink, 0) << name << " glyph " << (char)(33 + g);
        }
    }
}

// Measures every wave that LoadEverything put in the map. Named waves are looked up only after
// that loop, because indexing the map with a missing name would add an empty entry.
TEST_F(GameFolder, SoundsLeaveHeadroomAndLoopsFillWholeBlocks) {
    LoadEverything();
    if (HasFatalFailure()) return;
    int sumOfPeaks = 0, loudestMusic = 0, loudestEffect = 0;
    for (const auto& [name, w] : waves_) {
        // Fatal, since the loop below reads through this pointer.
        ASSERT_NE(w.samples, nullptr) << name;
        int peak = 0;
        double energy = 0;
        // A block is 1100 samples, so whole blocks are measured, including any silence at their
        // end.
        for (uint32_t i = 0; i < w.blockCount * 1100; ++i) {
            peak = std::max(peak, std::abs((int)w.samples[i]));
            // Summed as double because squares outgrow an int quickly: a single sample of 6553
            // gives about 43 million, so 51 of them would pass the 32-bit limit.
            energy += (double)w.samples[i] * w.samples[i];
        }
        EXPECT_LE(peak, 6553) << name;
        // The root of the mean square, which a single click in a silent file hardly raises. A wave
        // with no blocks gives 0 / 0, and the comparison then fails as it should.
        EXPECT_GT(std::sqrt(energy / (w.blockCount * 1100.0)), 150.0) << name << " is nearly silent";
        EXPECT_LE(w.blockCount, 92u) << name << " is longer than the load buffer allows";
        // These names count as background, the rest as effects. The conditional below selects
        // which of the two maxima is updated.
        bool music = name == "int_bk.mwf" || name == "gm_bk.mwf" || name == "gmov_bk.mwf" || name == "check_pnt.mwf";
        (music ? loudestMusic : loudestEffect) = std::max(music ? loudestMusic : loudestEffect, peak);
    }
    // The worst mix is the loudest background with the loudest effect playing four times at once.
    // With every peak at the limit of 6553 this gives 5 * 6553 = 32765, just under the 16-bit
    // maximum.
    sumOfPeaks = loudestMusic + 4 * loudestEffect;
    EXPECT_LE(sumOfPeaks, 32767);  // background plus four effects cannot wrap
    EXPECT_GE(waves_["int_bk.mwf"].blockCount, 60u);  // music loops of several seconds
    EXPECT_GE(waves_["gm_st_mv.mwf"].blockCount, 10u);
    EXPECT_LE(waves_["gm_st_coll.mwf"].blockCount, 3u);
    EXPECT_LE(waves_["gm_br_ps.mwf"].blockCount, 2u);
    EXPECT_LE(waves_["gm_br_pl.mwf"].blockCount, 2u);
    EXPECT_EQ(waves_["gmov_tj.mwf"].blockCount, 1u);
    for (const char* g : {"gm_gg_up.mwf", "gm_gg_down.mwf"}) {
        EXPECT_GE(waves_[g].blockCount, 7u) << g;
        EXPECT_LE(waves_[g].blockCount, 8u) << g;
    }
    // The logo sound is a RIFF WAVE file for the platform's player: PCM, 11025 Hz, mono, 16-bit.
    std::vector<uint8_t> wav = assettest::ReadFile(dir_ + "/sound/qv_int1.mwf");
    // A plain WAVE header takes 44 bytes; this must hold before the fixed offsets below are read.
    ASSERT_GE(wav.size(), 44u);
    EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
    EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 12), "WAVE");
    EXPECT_EQ(wav[20] | wav[21] << 8, 1);
    EXPECT_EQ(wav[22] | wav[23] << 8, 1);
    EXPECT_EQ(U32(wav, 24), 11025u);
    EXPECT_EQ(wav[34] | wav[35] << 8, 16);
    // Two bytes a sample after the header, so the limit of 3.8 seconds is about 41895 samples.
    EXPECT_LE((wav.size() - 44) / 2, (size_t)(3.8 * 11025));
}

}  // namespace
