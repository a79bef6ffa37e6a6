// The display surface: palette conversion, the Rain calls, presentation to the display memory and
// the surface's failure messages.
#include <cstring>

#include "graphics_support.h"

namespace {

using gfxtest::Bytes;
using gfxtest::Graphics;
using gfxtest::MessageCapture;

// A palette whose entry n has a distinct 5-6-5 colour (n, 255 - n, n * 7).
std::vector<formats::Rgb> Distinct() {
    std::vector<formats::Rgb> e(256);
    for (int n = 0; n < 256; ++n) e[n] = {(uint8_t)n, (uint8_t)(255 - n), (uint8_t)(n * 7)};
    return e;
}

// Keeps the top 5, 6 and 5 bits of red, green and blue. Entry 77 of Distinct is (77, 178, 27) and
// becomes 0x4800 | 0x0580 | 0x0003 = 0x4D83.
uint16_t Rgb565(formats::Rgb c) { return (uint16_t)(((c.r & 0xF8) << 8) | ((c.g & 0xFC) << 3) | (c.b >> 3)); }

// The tests write palette indices into the back buffer, a Rain call translates them into the
// screen image as 16-bit colours, and EndRain brings that image to the display memory, which the
// tests read.
class Display : public Graphics {
protected:
    // Each back-buffer byte set to a pattern of its position.
    void FillPattern() {
        for (uint32_t y = 0; y < backHeight_; ++y)
            for (uint32_t x = 0; x < backWidth_; ++x) At(x, y) = (uint8_t)(x * 3 + y * 5);
    }
    // The same formula as in FillPattern, so the two must change together. The steps of 3 and 5
    // differ so that swapped axes or a shift by one pixel show up; values wrap at 256.
    static uint8_t Pattern(uint32_t x, uint32_t y) { return (uint8_t)(x * 3 + y * 5); }

    // The screen image as the display shows it after EndRain.
    std::vector<uint16_t> Shown() {
        // Returns a copy, so a result can still be compared after later drawing has changed the
        // display memory.
        EndRain();
        const uint16_t* d = PlatformDisplayPixels();
        EXPECT_NE(d, nullptr);
        return std::vector<uint16_t>(d, d + 240 * 320);
    }
};

TEST_F(Display, PaletteEntriesBecome565Colours) {
    OpenSurface();
    std::vector<formats::Rgb> e = {{255, 255, 255}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {7, 3, 7}, {8, 4, 8}};
    WritePicture("p.mpf", formats::MakeMpf(e));
    Palette palette{};
    ASSERT_EQ(EntryPalette(u"p.mpf", &palette), 1);
    // The last two colours test the cut-off: (7, 3, 7) has only bits that are dropped and becomes
    // 0, while (8, 4, 8) has just the lowest kept bit of each part, giving 0x0800 + 0x0020 +
    // 0x0001.
    const uint16_t expected[] = {0xFFFF, 0xF800, 0x07E0, 0x001F, 0x0000, 0x0821};
    for (int n = 0; n < 6; ++n) EXPECT_EQ(palette.colours[n], expected[n]) << n;
    EXPECT_EQ(palette.rgb[1].r, 255);
    EXPECT_EQ(palette.colours[200], 0);  // entries beyond those given are black in the file
}

// Starts the platform itself instead of using the fixture, because the 5-5-5 display is an option
// that PlatformInit takes.
TEST(Display555, PaletteEntriesBecome555ColoursAndReachTheDisplay) {
    test::ScratchDir dir;
    PlatformOptions options;
    options.headless = options.virtualClock = options.display555 = true;
    options.gamePathSet = true;
    options.gamePath = dir.path.string();
    std::string error;
    ASSERT_TRUE(PlatformInit(options, &error)) << error;
    WNDCLASSW wc{};
    wc.lpfnWndProc = gfxtest::QuietProc;
    wc.lpszClassName = u"Display555";
    ASSERT_NE(RegisterClassW(&wc), 0u);
    HWND w = CreateWindowExW(0, u"Display555", u"", 0, 0, 0, 240, 320, nullptr, nullptr, nullptr, nullptr);
    ASSERT_EQ(CheckPrimarySurface(w, u"\\SOFTWARE\\Apps\\GLISSARA", 240, 320), 1);
    ASSERT_EQ(CreateHeapMemory(0), 1);
    ASSERT_EQ(CreatePrimarySurface(w, nullptr), 1);
    dir.Write("picture/p.mpf", formats::MakeMpf({{255, 255, 255}, {0, 255, 0}, {255, 0, 0}, {0, 0, 255}}));
    Palette palette{};
    ASSERT_EQ(EntryPalette(u"p.mpf", &palette), 1);
    // Five bits each, with red from bit 10 and green from bit 5: full red is 31 << 10 = 0x7C00 and
    // full green 31 << 5 = 0x03E0.
    const uint16_t expected[] = {0x7FFF, 0x03E0, 0x7C00, 0x001F};
    for (int n = 0; n < 4; ++n) EXPECT_EQ(palette.colours[n], expected[n]) << n;
    ASSERT_EQ(ChangePalette(u"p.mpf"), 1);
    uint8_t* back = GetPrimarySurfacePoint();
    // Index 1 is green in this palette, so the last display pixel must read 0x03E0 after the
    // translation.
    std::fill(back, back + 240 * 320, 1);
    RainFullNoPal(BeginRain(), 0, 0);
    EndRain();
    EXPECT_EQ(PlatformDisplayPixels()[240 * 320 - 1], 0x03E0);
}

TEST_F(Display, PaletteLoadedBeforeTheDisplayIsOpenKeepsItsColours) {
    // With no display format known yet, the entries are read but not converted.
    ASSERT_EQ(CheckPrimarySurface(window_, u"\\SOFTWARE\\Apps\\GLISSARA", 240, 320), 1);
    WritePicture("p.mpf", formats::MakeMpf({{255, 255, 255}}));
    Palette palette{};
    // A marker value: finding it again shows that the call left the colour alone rather than
    // writing black.
    palette.colours[0] = 0x1234;
    ASSERT_EQ(EntryPalette(u"p.mpf", &palette), 1);
    EXPECT_EQ(palette.rgb[0].g, 255);
    EXPECT_EQ(palette.colours[0], 0x1234);
}

TEST_F(Display, ShortPaletteFileKeepsTheEntriesItDoesNotHold) {
    OpenSurface();
    Palette palette{};
    for (auto& c : palette.rgb) c = {0, 0, 255};
    Bytes file = formats::MakeMpf({{255, 0, 0}, {0, 255, 0}});
    // Six bytes hold exactly two entries of three bytes. Uncut, the file would go on with black
    // entries, and these would replace the blue set above.
    file.resize(6);
    WritePicture("short.mpf", file);
    ASSERT_EQ(EntryPalette(u"short.mpf", &palette), 1);
    EXPECT_EQ(palette.colours[0], 0xF800);
    EXPECT_EQ(palette.colours[1], 0x07E0);
    EXPECT_EQ(palette.colours[2], 0x001F);  // kept its blue and was converted as it stands
}

TEST_F(Display, MissingPaletteShowsItsPathAndFails) {
    OpenSurface();
    MessageCapture messages;
    Palette palette{};
    EXPECT_EQ(ChangePalette(u"none.mpf"), 0);
    EXPECT_EQ(EntryPalette(u"none.mpf", &palette), 0);
    const std::string shown = messages.Take();
    // Both calls fail with the same text, so it must appear twice, once for each.
    EXPECT_EQ(gfxtest::CountOf(shown, "Open file : Fail: " + PicturePath("none.mpf") + "\n"), 2u) << shown;
}

TEST_F(Display, DisplayThatCannotBeOpenedShowsErrorAndFails) {
    ASSERT_EQ(CheckPrimarySurface(window_, u"\\SOFTWARE\\Apps\\GLISSARA", 240, 320), 1);
    ASSERT_EQ(CreateHeapMemory(0), 1);
    MessageCapture messages;
    EXPECT_EQ(CreatePrimarySurface(nullptr, nullptr), 0);  // no window: the display refuses
    EXPECT_EQ(messages.Take(), "ERROR : Open display : Fail\n");
    EXPECT_EQ(BeginRain(), nullptr);
}

TEST_F(Display, SurfaceWithMissingPaletteFails) {
    ASSERT_EQ(CheckPrimarySurface(window_, u"\\SOFTWARE\\Apps\\GLISSARA", 240, 320), 1);
    ASSERT_EQ(CreateHeapMemory(0), 1);
    MessageCapture messages;
    // The display itself can open here; the missing palette alone makes the whole creation fail,
    // with the palette's message and no other.
    EXPECT_EQ(CreatePrimarySurface(window_, u"none.mpf"), 0);
    EXPECT_EQ(messages.Take(), "Open file : Fail: " + PicturePath("none.mpf") + "\n");
}

TEST(DisplaySizing, NeedsTheInstallPath) {
    test::StartHeadless("");  // no install path answers
    MessageCapture messages;
    EXPECT_EQ(CheckPrimarySurface(nullptr, u"\\SOFTWARE\\Apps\\GLISSARA", 240, 320), 0);
    EXPECT_EQ(messages.Take(), "OpenError: This is a problem in process of installation please reinstall\n");
}

TEST_F(Display, SizingRefusesSizesNoBackBufferCanHave) {
    EXPECT_EQ(CheckPrimarySurface(window_, u"\\SOFTWARE\\Apps\\GLISSARA", -240, 320), 0);
    EXPECT_EQ(CheckPrimarySurface(window_, u"\\SOFTWARE\\Apps\\GLISSARA", 240, 0), 0);
    // 70000 times 70000 is 4,900,000,000 bytes, more than 32 bits can count, so a product that
    // wrapped would look like a usable size.
    EXPECT_EQ(CheckPrimarySurface(window_, u"\\SOFTWARE\\Apps\\GLISSARA", 70000, 70000), 0);
    ASSERT_EQ(CreateHeapMemory(0), 1);
    // The heap can be made without a size, but the surface cannot: none of the refused sizes may
    // have been kept.
    EXPECT_EQ(CreatePrimarySurface(window_, nullptr), 0);  // never sized
}

TEST_F(Display, SurfaceTakesTheBackBufferAndTheScreenImageFromTheBudget) {
    // The budget of CheckPrimarySurface alone holds both blocks and nothing more.
    ASSERT_EQ(CheckPrimarySurface(window_, u"\\SOFTWARE\\Apps\\GLISSARA", 240, 320), 1);
    ASSERT_EQ(CreateHeapMemory(0), 1);
    ASSERT_EQ(CreatePrimarySurface(window_, nullptr), 1);
    // The back buffer takes 240 * 320 = 76800 bytes at one byte a pixel and the screen image
    // 153600 at two, which uses up the budget, so not even one byte is left.
    EXPECT_EQ(AllocHeapMemory(1), nullptr);
    ReleasePrimarySurface();
    EXPECT_EQ(GetPrimarySurfacePoint(), nullptr);
    EXPECT_EQ(BeginRain(), nullptr);
    // Asks for the sum as a single block, which succeeds only if both blocks were given back and
    // their room can be used as one piece.
    EXPECT_NE(AllocHeapMemory(76800 + 153600), nullptr);
}

TEST_F(Display, FullScreenReachesTheDisplayPixelForPixel) {
    WritePicture("d.mpf", formats::MakeMpf(Distinct()));
    OpenSurface(240, 320, 1 << 20, u"d.mpf");
    FillPattern();
    uint16_t* screen = BeginRain();
    ASSERT_NE(screen, nullptr);
    // A second BeginRain without an EndRain between them hands out the same screen image.
    EXPECT_EQ(BeginRain(), screen);
    RainFullNoPal(screen, 0, 0);
    const std::vector<uint16_t> shown = Shown();
    const std::vector<formats::Rgb> palette = Distinct();
    for (uint32_t y = 0; y < 320; ++y)
        for (uint32_t x = 0; x < 240; ++x)
            ASSERT_EQ(shown[y * 240 + x], Rgb565(palette[Pattern(x, y)])) << x << "," << y;
}

TEST_F(Display, NullPaletteNameLeavesTheCurrentPaletteBlack) {
    OpenSurface();
    FillBack(77);
    RainFullNoPal(BeginRain(), 0, 0);
    for (uint16_t c : Shown()) ASSERT_EQ(c, 0);
    WritePicture("d.mpf", formats::MakeMpf(Distinct()));
    ASSERT_EQ(ChangePalette(u"d.mpf"), 1);
    // The image has to be translated again after the palette change, because the screen image
    // holds finished colours, not indices.
    RainFullNoPal(BeginRain(), 0, 0);
    EXPECT_EQ(Shown()[1000], Rgb565(Distinct()[77]));
}

TEST_F(Display, FullScreenOfALargerBackBufferShowsTheOffsetWindowAndClipsAtItsEdge) {
    WritePicture("d.mpf", formats::MakeMpf(Distinct()));
    OpenSurface(300, 400, 1 << 20, u"d.mpf");
    FillPattern();
    const std::vector<formats::Rgb> palette = Distinct();
    // The offset is the largest that still fills the screen: 60 + 240 = 300 and 80 + 320 = 400,
    // the back buffer's exact size.
    RainFullNoPal(BeginRain(), 60, 80);
    std::vector<uint16_t> shown = Shown();
    for (uint32_t y = 0; y < 320; ++y)
        for (uint32_t x = 0; x < 240; ++x)
            ASSERT_EQ(shown[y * 240 + x], Rgb565(palette[Pattern(x + 60, y + 80)])) << x << "," << y;
    // Past the back buffer's edge the screen keeps what it showed.
    FillBack(9);
    // From (200, 390) only 100 columns and 10 rows are left in the back buffer. Pixel (99, 9) is
    // thus the last to change, while (100, 9) and (0, 10) keep the pattern of the earlier call.
    RainFullNoPal(BeginRain(), 200, 390);
    shown = Shown();
    EXPECT_EQ(shown[0], Rgb565(palette[9]));
    EXPECT_EQ(shown[9 * 240 + 99], Rgb565(palette[9]));
    EXPECT_EQ(shown[9 * 240 + 100], Rgb565(palette[Pattern(100 + 60, 9 + 80)]));
    EXPECT_EQ(shown[10 * 240 + 0], Rgb565(palette[Pattern(60, 90)]));
    // With offsets this close to the top of 32 bits, adding a screen position wraps round to a
    // small number, so the clipping has to refuse the offset itself.
    RainFullNoPal(BeginRain(), 0xFFFFFFFFu, 0xFFFFFFF0u);  // wholly outside: nothing changes
    EXPECT_EQ(Shown(), shown);
}

// The first four fields are the arguments of the call, signed and unsigned as passed. A case that
// must change nothing has an all-zero rectangle, which contains no pixel.
struct PartCase {
    uint32_t x, y;
    int32_t w, h;
    uint32_t left, top, right, bottom;  // the changed rectangle, right/bottom exclusive
};

TEST_F(Display, PartTranslatesOnlyItsRectangleClippedToTheScreen) {
    WritePicture("d.mpf", formats::MakeMpf(Distinct()));
    OpenSurface(240, 320, 1 << 20, u"d.mpf");
    // The later cases test the clipping. (200, 300) with size 100 by 100 is cut to 40 by 20. At
    // (239, 319) the size is the largest signed number, so adding it would overflow, yet one pixel
    // must change. At 0xFFFFFFF0 the sum with 100 wraps to 84, which looks like an end on the
    // screen although the start is far outside.
    const PartCase cases[] = {
        {0, 185, 240, 110, 0, 185, 240, 295},
        {10, 20, 5, 3, 10, 20, 15, 23},
        {0, 0, 0, 100, 0, 0, 0, 0},
        {0, 0, 100, 0, 0, 0, 0, 0},
        {5, 5, -3, 10, 0, 0, 0, 0},
        {200, 300, 100, 100, 200, 300, 240, 320},
        {239, 319, 0x7FFFFFFF, 0x7FFFFFFF, 239, 319, 240, 320},
        {240, 0, 10, 10, 0, 0, 0, 0},
        {0xFFFFFFF0u, 0xFFFFFFF0u, 100, 100, 0, 0, 0, 0},
    };
    const std::vector<formats::Rgb> palette = Distinct();
    for (const PartCase& c : cases) {
        // Each case first paints the full screen with index 1, so nothing of the case before
        // remains, and then only the part with index 2.
        FillBack(1);
        RainFullNoPal(BeginRain(), 0, 0);
        FillBack(2);
        RainPartNoPal(BeginRain(), c.x, c.y, c.w, c.h);
        const std::vector<uint16_t> shown = Shown();
        for (uint32_t y = 0; y < 320; ++y)
            for (uint32_t x = 0; x < 240; ++x) {
                const bool inside = x >= c.left && x < c.right && y >= c.top && y < c.bottom;
                ASSERT_EQ(shown[y * 240 + x], Rgb565(palette[inside ? 2 : 1]))
                    << "case " << c.x << "," << c.y << "," << c.w << "," << c.h << " at " << x << "," << y;
            }
    }
}

TEST_F(Display, PartOfASmallerBackBufferStopsAtItsEdge) {
    WritePicture("d.mpf", formats::MakeMpf(Distinct()));
    OpenSurface(100, 50, 1 << 20, u"d.mpf");
    FillPattern();
    // The back buffer ends at column 100 and row 50, so of the size asked for only 10 by 10 pixels
    // are copied. The neighbours just past the corner (99, 49) stay black, as nothing has been
    // drawn there.
    RainPartNoPal(BeginRain(), 90, 40, 240, 320);
    const std::vector<uint16_t> shown = Shown();
    EXPECT_EQ(shown[49 * 240 + 99], Rgb565(Distinct()[Pattern(99, 49)]));
    EXPECT_EQ(shown[49 * 240 + 100], 0);
    EXPECT_EQ(shown[50 * 240 + 99], 0);
}

TEST_F(Display, OwnPaletteRecordsTranslateThroughTheirColoursAndOnlyIntoTheScreenImage) {
    OpenSurface();
    WritePicture("d.mpf", formats::MakeMpf(Distinct()));
    // The surface's current palette is never set in this test and stays black, so any colour seen
    // must come from this record.
    Palette own{};
    ASSERT_EQ(EntryPalette(u"d.mpf", &own), 1);
    FillBack(5);
    RainFullPal(BeginRain(), &own, 0, 0);
    EXPECT_EQ(Shown()[0], Rgb565(Distinct()[5]));
    FillBack(6);
    // Covers rows 185 to 294, since 185 + 110 = 295 is exclusive. The checks read the rows on both
    // sides of each border.
    RainPartPal(BeginRain(), &own, 0, 185, 240, 110);
    std::vector<uint16_t> shown = Shown();
    EXPECT_EQ(shown[184 * 240], Rgb565(Distinct()[5]));
    EXPECT_EQ(shown[185 * 240], Rgb565(Distinct()[6]));
    EXPECT_EQ(shown[294 * 240 + 239], Rgb565(Distinct()[6]));
    EXPECT_EQ(shown[295 * 240], Rgb565(Distinct()[5]));
    // Only the screen image that BeginRain hands out is ever written.
    std::vector<uint16_t> elsewhere(240 * 320, 0xABCD);
    RainFullPal(elsewhere.data(), &own, 0, 0);
    RainPartNoPal(elsewhere.data(), 0, 0, 240, 320);
    // A null palette must leave the screen image as it was, which the comparison with the earlier
    // copy confirms.
    RainFullPal(BeginRain(), nullptr, 0, 0);
    for (uint16_t c : elsewhere) ASSERT_EQ(c, 0xABCD);
    EXPECT_EQ(Shown(), shown);
}

TEST_F(Display, ClearFillsTheDisplayWithTheLowByteAndLeavesTheScreenImage) {
    WritePicture("d.mpf", formats::MakeMpf(Distinct()));
    OpenSurface(240, 320, 1 << 20, u"d.mpf");
    FillBack(40);
    RainFullNoPal(BeginRain(), 0, 0);
    RainClear(0x1234);
    const uint16_t* d = PlatformDisplayPixels();
    // The low byte 0x34 is repeated in both halves of each 16-bit pixel; the 0x12 is ignored.
    for (int n = 0; n < 240 * 320; ++n) ASSERT_EQ(d[n], 0x3434) << n;
    // Shown calls EndRain, which brings the screen image back over the cleared display. Finding
    // the old colour shows that the clear wrote to the display memory alone.
    EXPECT_EQ(Shown()[5], Rgb565(Distinct()[40]));
    RainClear(0);
    // Reads through the pointer fetched earlier, which still shows the current display contents
    // after further drawing.
    for (int n = 0; n < 240 * 320; ++n) ASSERT_EQ(d[n], 0) << n;
}

TEST_F(Display, PresentingBeforeTheSurfaceExistsDoesNothing) {
    // The fixture has not opened a surface yet. The calls that return nothing pass if they simply
    // come back, even with a null screen.
    EXPECT_EQ(BeginRain(), nullptr);
    RainFullNoPal(nullptr, 0, 0);
    RainPartNoPal(nullptr, 0, 0, 240, 320);
    EndRain();
    RainClear(0xFF);
    EXPECT_EQ(GetPrimarySurfacePoint(), nullptr);
}

}  // namespace
