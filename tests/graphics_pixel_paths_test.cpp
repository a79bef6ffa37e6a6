// Every pixel path the processor has, against a plain translation of the Rain calls' rules, frame
// after frame: the display memory must hold exactly the reference's pixels after each EndRain
// and RainClear, whichever rows were skipped or copied. And which path the settings choose.
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>

#include "graphics.h"
#include "graphics_support.h"

namespace {

using gfxtest::Graphics;

// The screen image and the display memory as the Rain calls define them, one pixel at a time.
struct Reference {
    uint32_t backWidth = 0, backHeight = 0;
    std::vector<uint16_t> screen = std::vector<uint16_t>(240 * 320, 0);
    std::vector<uint16_t> display = std::vector<uint16_t>(240 * 320, 0);

    void Full(const uint8_t* back, const uint16_t* colours, uint32_t x, uint32_t y) {
        for (uint64_t j = 0; j < 320; ++j)
            for (uint64_t i = 0; i < 240; ++i)
                if (x + i < backWidth && y + j < backHeight)
                    screen[j * 240 + i] = colours[back[(y + j) * backWidth + x + i]];
    }
    void Part(const uint8_t* back, const uint16_t* colours, uint32_t x, uint32_t y, int32_t w, int32_t h) {
        for (uint64_t py = y; h > 0 && py < (uint64_t)y + (uint64_t)h && py < std::min(320u, backHeight);
             ++py)
            for (uint64_t px = x; w > 0 && px < (uint64_t)x + (uint64_t)w && px < std::min(240u, backWidth);
                 ++px)
                screen[py * 240 + px] = colours[back[py * backWidth + px]];
    }
};

// A run of frames over one surface, each call made on the library and on the reference.
class Scene {
public:
    Scene(uint8_t* back, uint32_t width, uint32_t height) : back_(back) {
        ref_.backWidth = width;
        ref_.backHeight = height;
    }
    void Main(const Palette& mirror) { main_ = &mirror; }  // the colours ChangePalette last loaded
    void Back(uint8_t* back) { back_ = back; }

    // Fills the back buffer from a seed: every byte value, neighbours unrelated.
    void Fill(uint32_t seed) {
        uint32_t v = seed * 2654435761u + 1;
        for (size_t n = 0; n < (size_t)ref_.backWidth * ref_.backHeight; ++n) {
            v ^= v << 13, v ^= v >> 17, v ^= v << 5;
            back_[n] = (uint8_t)(v >> 7);
        }
    }
    void Poke(uint32_t x, uint32_t y, uint8_t value) { back_[(size_t)y * ref_.backWidth + x] = value; }
    uint8_t ByteAt(uint32_t x, uint32_t y) const { return back_[(size_t)y * ref_.backWidth + x]; }

    void Full(uint32_t x, uint32_t y) {
        RainFullNoPal(BeginRain(), x, y);
        ref_.Full(back_, main_->colours, x, y);
    }
    void Full(const Palette& p, uint32_t x, uint32_t y) {
        RainFullPal(BeginRain(), &p, x, y);
        ref_.Full(back_, p.colours, x, y);
    }
    void Part(uint32_t x, uint32_t y, int32_t w, int32_t h) {
        RainPartNoPal(BeginRain(), x, y, w, h);
        ref_.Part(back_, main_->colours, x, y, w, h);
    }
    void Part(const Palette& p, uint32_t x, uint32_t y, int32_t w, int32_t h) {
        RainPartPal(BeginRain(), &p, x, y, w, h);
        ref_.Part(back_, p.colours, x, y, w, h);
    }
    void End() {
        EndRain();
        ref_.display = ref_.screen;
        Check("EndRain");
    }
    void Clear(uint32_t value) {
        RainClear(value);
        std::fill(ref_.display.begin(), ref_.display.end(), (uint16_t)((value & 0xFF) * 0x0101));
        Check("RainClear");
    }
    // A surface made again starts with a black screen image; the display memory keeps its pixels.
    void Renewed() { std::fill(ref_.screen.begin(), ref_.screen.end(), 0); }

private:
    void Check(const char* after) {
        ++step_;
        const uint16_t* shown = PlatformDisplayPixels();
        ASSERT_NE(shown, nullptr);
        for (uint32_t n = 0; n < 240 * 320; ++n)
            ASSERT_EQ(shown[n], ref_.display[n])
                << "after " << after << " (step " << step_ << ") at " << n % 240 << "," << n / 240;
    }

    uint8_t* back_;
    const Palette* main_ = nullptr;
    Reference ref_;
    int step_ = 0;
};

// A palette of distinct colours from a seed.
gfxtest::Bytes PaletteFile(uint32_t seed) {
    std::vector<formats::Rgb> e(256);
    for (int n = 0; n < 256; ++n)
        e[n] = {(uint8_t)(n * 7 + seed), (uint8_t)(255 - n + seed * 3), (uint8_t)(n * 13 + seed * 5)};
    return formats::MakeMpf(e);
}

struct SceneCase {
    const char* name;
    uint32_t width, height;  // the back buffer's
    std::function<void(Scene&, class PixelPaths&)> run;
};

void PrintTo(const SceneCase& c, std::ostream* os) { *os << c.name; }

class PixelPaths : public Graphics,
                   public ::testing::WithParamInterface<std::tuple<GfxPixelPath, SceneCase>> {
public:
    // Loads a palette file as the main palette, with a record of the same colours for the reference.
    void UseMain(Scene& scene, uint32_t seed) {
        const std::string name = "main" + std::to_string(seed) + ".mpf";
        WritePicture(name, PaletteFile(seed));
        const std::u16string wide(name.begin(), name.end());
        ASSERT_EQ(ChangePalette((const WCHAR*)wide.c_str()), 1);
        ASSERT_EQ(EntryPalette((const WCHAR*)wide.c_str(), &mainMirror_), 1);
        scene.Main(mainMirror_);
    }
    Palette Own(uint32_t seed) {
        const std::string name = "own" + std::to_string(seed) + ".mpf";
        WritePicture(name, PaletteFile(seed));
        const std::u16string wide(name.begin(), name.end());
        Palette p{};
        EXPECT_EQ(EntryPalette((const WCHAR*)wide.c_str(), &p), 1);
        return p;
    }
    // Releases the surface and makes it again with the main palette.
    void Remake(Scene& scene) {
        ReleasePrimarySurface();
        ASSERT_EQ(CreatePrimarySurface(window_, u"main1.mpf"), 1);
        scene.Back(GetPrimarySurfacePoint());
        scene.Renewed();
    }

private:
    Palette mainMirror_{};
};

const SceneCase kCases[] = {
    {"FullScreens", 240, 320,
     [](Scene& s, PixelPaths& t) {
         t.UseMain(s, 1);
         for (uint32_t frame = 0; frame < 3; ++frame) {
             s.Fill(frame);
             s.Full(0, 0);
             s.End();
         }
         s.Full(0, 0);  // nothing changed
         s.End();
         s.Poke(137, 201, 0);  // one row changes
         s.Poke(138, 201, 255);
         s.Full(0, 0);
         s.End();
         s.Poke(0, 319, 1);  // then only the last one
         s.Full(0, 0);
         s.End();
     }},
    {"PartsAtOddColumnsAndWidths", 240, 320,
     [](Scene& s, PixelPaths& t) {
         t.UseMain(s, 1);
         s.Fill(1);
         s.Full(0, 0);
         s.End();
         s.Fill(2);
         s.Part(1, 3, 237, 5);
         s.Part(7, 100, 13, 1);
         s.Part(239, 0, 1, 320);
         s.Part(3, 150, 65, 70);
         s.Part(0, 300, 63, 20);
         s.End();
         s.Fill(3);
         s.Part(5, 7, 129, 33);
         s.Part(200, 300, 100, 100);
         s.Part(0, 0, 0x7FFFFFFF, 2);
         s.End();
         s.Part(5, 7, 129, 33);  // the same bytes again
         s.End();
     }},
    {"ClippedToASmallerBackBuffer", 100, 50,
     [](Scene& s, PixelPaths& t) {
         t.UseMain(s, 1);
         s.Fill(4);
         s.Full(0, 0);
         s.End();
         s.Fill(5);
         s.Part(90, 40, 240, 320);
         s.End();
         s.Full(3, 1);
         s.Part(99, 49, 7, 7);
         s.End();
     }},
    {"ClippedAtALargerBackBuffersEdge", 300, 400,
     [](Scene& s, PixelPaths& t) {
         t.UseMain(s, 1);
         s.Fill(6);
         s.Full(60, 80);
         s.End();
         s.Full(61, 80);  // the window moves a column: new bytes in every pixel
         s.End();
         s.Full(200, 390);
         s.End();
         s.Full(0xFFFFFFFFu, 0xFFFFFFF0u);
         s.Part(250, 0, 100, 400);
         s.End();
     }},
    {"SeveralPalettesInOneFrame", 240, 320,
     [](Scene& s, PixelPaths& t) {
         t.UseMain(s, 1);
         const Palette shot = t.Own(2), power = t.Own(3);
         s.Fill(7);
         for (int frame = 0; frame < 3; ++frame) {
             s.Part(0, 0, 240, 185);
             s.Part(shot, 0, 185, 240, 110);
             s.Part(power, 0, 16, 132, 96);
             s.Part(132, 16, 50, 80);
             s.End();
             s.Poke(60 + frame, 190, (uint8_t)(frame * 40));
             s.Poke(131, 20, (uint8_t)(frame + 9));
         }
         // The same bytes through the panels' palettes swapped.
         s.Part(power, 0, 185, 240, 110);
         s.Part(shot, 0, 16, 132, 96);
         s.End();
     }},
    {"PalettesTakingTurnsInARow", 240, 320,
     [](Scene& s, PixelPaths& t) {
         t.UseMain(s, 1);
         const Palette a = t.Own(2), b = t.Own(3);
         s.Fill(13);
         s.Part(a, 0, 50, 120, 20);  // the rows' left half through one palette
         s.Part(120, 50, 120, 20);   // the right half through another
         s.End();
         s.Part(0, 40, 240, 40);  // then whole rows through the second
         s.End();
         s.Part(b, 200, 50, 40, 20);
         s.Part(a, 0, 50, 120, 20);  // the left half's bytes unchanged, through the first again
         s.End();
     }},
    {"PaletteChangesBetweenFrames", 240, 320,
     [](Scene& s, PixelPaths& t) {
         t.UseMain(s, 1);
         s.Fill(8);
         s.Full(0, 0);
         s.Full(0, 0);
         s.End();
         t.UseMain(s, 2);  // the same bytes, other colours
         s.Full(0, 0);
         s.End();
         Palette own = t.Own(3);
         s.Full(own, 0, 0);
         s.End();
         own.colours[s.ByteAt(0, 0)] ^= 0x0821;  // one entry of the same record changes
         s.Full(own, 0, 0);
         s.End();
         t.UseMain(s, 1);
         s.Full(0, 0);
         s.End();
     }},
    {"MorePalettesThanAreKept", 240, 320,
     [](Scene& s, PixelPaths& t) {
         t.UseMain(s, 1);
         std::vector<Palette> own;
         for (uint32_t k = 0; k < 7; ++k) own.push_back(t.Own(10 + k));
         s.Fill(9);
         for (int round = 0; round < 2; ++round)
             for (uint32_t k = 0; k < own.size(); ++k) {
                 s.Full(own[k], 0, 0);
                 s.Part(own[(k + 3) % own.size()], 11, 21, 101, 201);
                 s.End();
             }
     }},
    {"ManyPaletteContents", 240, 320,
     [](Scene& s, PixelPaths& t) {
         // Every row is translated through one palette, then each row in turn through yet another
         // new one, more of them than a byte can number: no row may pass for unchanged.
         t.UseMain(s, 1);
         s.Fill(10);
         Palette p = t.Own(20);
         s.Full(p, 0, 0);
         s.End();
         for (uint32_t k = 1; k < 320; ++k) {
             for (uint16_t& c : p.colours) c = (uint16_t)(c * 33 + k);
             s.Part(p, 0, k, 240, 1);
             if (k % 40 == 0) s.End();
         }
         s.End();
     }},
    {"ClearThenEnd", 240, 320,
     [](Scene& s, PixelPaths& t) {
         t.UseMain(s, 1);
         s.Fill(11);
         s.Full(0, 0);
         s.End();
         s.Clear(0x1234);
         s.End();  // no Rain call: the whole screen image comes back
         s.Clear(0);
         s.Poke(10, 10, 3);
         s.Part(10, 10, 1, 1);
         s.End();
     }},
    {"SurfaceMadeAgain", 240, 320,
     [](Scene& s, PixelPaths& t) {
         t.UseMain(s, 1);
         s.Fill(12);
         s.Full(0, 0);
         s.End();
         t.Remake(s);
         s.End();  // the new screen image is black
         s.Fill(12);
         s.Full(0, 0);  // the bytes the old one was translated from
         s.End();
     }},
};

TEST_P(PixelPaths, DisplayHoldsTheReferencePixelsAfterEveryFrame) {
    const auto& [path, scene] = GetParam();
    if (!GfxHasPixelPath(path)) GTEST_SKIP() << "the processor has no " << GfxPixelPathName(path) << " path";
    ASSERT_TRUE(GfxUsePixelPath(path));
    WritePicture("main1.mpf", PaletteFile(1));
    OpenSurface((int32_t)scene.width, (int32_t)scene.height, 1 << 20, u"main1.mpf");
    ASSERT_EQ(GfxPixelPathInUse(), path);
    Scene s(back_, scene.width, scene.height);
    scene.run(s, *this);
}

INSTANTIATE_TEST_SUITE_P(Cases, PixelPaths,
                         ::testing::Combine(::testing::Values(GfxPixelPath::Portable, GfxPixelPath::Avx2,
                                                              GfxPixelPath::Avx512),
                                            ::testing::ValuesIn(kCases)),
                         [](const auto& info) {
                             return std::string(GfxPixelPathName(std::get<0>(info.param))) + "_" +
                                    std::get<1>(info.param).name;
                         });

TEST(PixelPathChoice, OnlyPortableOneForcesThePortablePathAndAForcedPathNeedsTheProcessor) {
    struct Case {
        const char *portable, *forced;
        bool avx2, avx512;
        GfxPixelPath want;
    };
    const Case cases[] = {
        {nullptr, nullptr, true, true, GfxPixelPath::Avx512},
        {nullptr, nullptr, true, false, GfxPixelPath::Avx2},
        {nullptr, nullptr, false, false, GfxPixelPath::Portable},
        {"1", nullptr, true, true, GfxPixelPath::Portable},
        {"1", "avx512", true, true, GfxPixelPath::Portable},
        {"0", nullptr, true, true, GfxPixelPath::Avx512},
        {"yes", nullptr, true, true, GfxPixelPath::Avx512},
        {"11", nullptr, true, false, GfxPixelPath::Avx2},
        {"", nullptr, true, true, GfxPixelPath::Avx512},
        {nullptr, "portable", true, true, GfxPixelPath::Portable},
        {nullptr, "avx2", true, true, GfxPixelPath::Avx2},
        {"0", "avx2", true, true, GfxPixelPath::Avx2},
        {nullptr, "avx512", true, false, GfxPixelPath::Avx2},
        {nullptr, "avx2", false, false, GfxPixelPath::Portable},
        {nullptr, "fast", true, true, GfxPixelPath::Avx512},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GfxChoosePixelPath(c.portable, c.forced, c.avx2, c.avx512), c.want)
            << (c.portable ? c.portable : "unset") << " / " << (c.forced ? c.forced : "unset") << " avx2 "
            << c.avx2 << " avx512 " << c.avx512;
}

// CI runs the drawing tests once more with GLISSARA_PORTABLE=1: that run must really be on the
// portable path, and any other on the path its environment and processor give.
TEST(PixelPathChoice, ARunUsesThePathOfItsEnvironment) {
    const char* portable = std::getenv("GLISSARA_PORTABLE");
    EXPECT_EQ(GfxPixelPathInUse(), GfxChoosePixelPath(portable, std::getenv("GLISSARA_PIXEL_PATH"),
                                                      GfxHasPixelPath(GfxPixelPath::Avx2),
                                                      GfxHasPixelPath(GfxPixelPath::Avx512)));
    if (portable != nullptr && std::string(portable) == "1") {
        EXPECT_EQ(GfxPixelPathInUse(), GfxPixelPath::Portable);
    }
}

}  // namespace
