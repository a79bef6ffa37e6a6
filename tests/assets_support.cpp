// Loading the generated game folder for the game-folder tests.
#include "assets_support.h"

#include <fstream>

namespace assettest {

namespace {
// Prepares what the game-folder tests work on: a headless window, the generated files loaded into
// the fixture's maps, and frames unpacked into plain pixel arrays. SetUp runs first and gives
// LoadEverything its window. LoadEverything then announces each file's size, creates the heap and
// load buffer from that, and only afterwards loads. Decode works on the loaded sets and reports
// malformed rows as test failures.
LRESULT QuietProc(HWND hwnd, UINT message, WPARAM w, LPARAM l) { return DefWindowProcW(hwnd, message, w, l); }
}  // namespace

// Widens byte by byte, which is right for the plain ASCII file names used here but would not
// decode UTF-8.
std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// A file that cannot be opened gives an empty vector, so callers check the size before indexing.
std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

Decoded Decode(const FrameImage& set, uint32_t i) {
    Decoded d;
    d.w = (int)set.frameWidths[i];
    d.h = (int)set.frameHeights[i];
    d.ax = set.anchors[i].x;
    d.ay = set.anchors[i].y;
    // Filled with the key colour first, so skipped runs need no writing.
    d.px.assign((size_t)d.w * d.h, set.key);
    d.opaque.assign((size_t)d.w * d.h, false);
    const uint8_t* p = set.frames[i];
    for (int row = 0; row < d.h; ++row) {
        int y = d.h - 1 - row;  // bottom row first
        int x = 0;
        while (x < d.w) {
            // The high bit marks a run of key pixels, and the low seven bits are its length;
            // otherwise that many pixel bytes follow. A row of 15 could be 0x84, 0x07 with seven
            // pixels, 0x84: 4 + 7 + 4.
            uint8_t c = *p++;
            int n = c & 0x7F;
            if (c & 0x80) {
                x += n;
            } else {
                for (int k = 0; k < n; ++k, ++x, ++p) {
                    // Keeps a long run from writing into the neighbouring row of the flat array.
                    if (x >= d.w) break;
                    EXPECT_NE(*p, set.key) << "key pixel in a literal run, frame " << i;
                    d.px[(size_t)y * d.w + x] = *p;
                    d.opaque[(size_t)y * d.w + x] = true;
                }
            }
        }
        EXPECT_EQ(x, d.w) << "row counts do not add up to the width, frame " << i;
    }
    return d;
}

void GameFolder::SetUp() {
    test::StartHeadless(dir_);
    WNDCLASSW wc{};
    wc.lpfnWndProc = QuietProc;
    wc.lpszClassName = u"AssetTest";
    ASSERT_NE(RegisterClassW(&wc), 0u);
    window_ = CreateWindowExW(0, u"AssetTest", u"AssetTest", 0, 0, 0, 240, 320, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window_, nullptr);
}

void GameFolder::LoadEverything() {
    // The start-up's sizing pass: the screen buffers, then every file once per load.
    ASSERT_EQ(CheckPrimarySurface(window_, u"\\SOFTWARE\\Apps\\GLISSARA", 240, 320), 1);
    for (const std::string& s : kFrameSets)
        if (s != "qv_int1.msf") CheckMSF(Wide(s).c_str());
    CheckMIF(u"cl_rk.mif", 0);
    CheckMFF(u"cl_int_ft.mff");
    CheckMFF(u"cl_rk_ft.mff");
    // Announced twice because it is loaded twice, into pictures_ and into matchFont_.
    CheckMFF(u"cl_rk_ft.mff");
    CheckMFF(u"cl_gmov_ft.mff");
    for (const std::string& s : kSounds) CheckMWF(Wide(s).c_str());
    CheckMIF(u"qv_int1_ld.mif", 0);
    CheckMSF(u"qv_int1.msf");
    // Files announced after this point would not be in the budget.
    ASSERT_EQ(CreateHeapMemory(0), 1);
    ASSERT_EQ(CreateLoadMemory(204800), 1);
    ASSERT_EQ(CreatePrimarySurface(window_, nullptr), 1);
    // Everything the program loads, as it loads it (the sound the program never loads aside).
    for (const std::string& s : kPalettes) ASSERT_EQ(EntryPalette(Wide(s).c_str(), &palettes_[s]), 1) << s;
    // std::map does not move its elements, so the addresses given to the loaders stay valid as
    // entries are added.
    for (const std::string& s : kFrameSets) ASSERT_EQ(LoadMSF(Wide(s).c_str(), &sets_[s]), 1) << s;
    for (const std::string& s : kPictures) ASSERT_EQ(LoadMIF(Wide(s).c_str(), &pictures_[s], 0), 1) << s;
    for (const std::string& s : kFonts) ASSERT_EQ(LoadMFF(Wide(s).c_str(), &pictures_[s]), 1) << s;
    ASSERT_EQ(LoadMFF(u"cl_rk_ft.mff", &matchFont_), 1);
    for (const std::string& s : kSounds) {
        if (s != "gm_rk_mv.mwf") {
            ASSERT_EQ(LoadMWF(Wide(s).c_str(), &waves_[s]), 1) << s;
        }
    }
}

}  // namespace assettest
