// Picture, point and text drawing into the back buffer: cell, mirror and part placement, the key,
// text spacing with the signed space shift, masked copies, and clipping at every edge.
#include <climits>

#include "graphics_support.h"

namespace {

using gfxtest::Bytes;
using gfxtest::Graphics;
using gfxtest::MakePicture;

class Drawing : public Graphics {
protected:
    void SetUp() override {
        Graphics::SetUp();
        OpenSurface();
        FillBack(0xEE);
    }

    Image Load(const formats::Picture& picture) {
        WritePicture("p.mif", Mif(picture));
        Image image{};
        EXPECT_EQ(LoadMIF(u"p.mif", &image, 0), 1);
        return image;
    }
};

// The pixel of stored row k (bottom row first), column x, of a picture made by MakePicture.
uint8_t Stored(const formats::Picture& p, uint32_t x, uint32_t k) {
    return p.pixels[(size_t)(p.height - 1 - k) * p.width + x];
}

TEST_F(Drawing, CellLandsWithItsFirstStoredRowAtTheBottom) {
    const formats::Picture strip = MakePicture(32, 16, 16, 0, [](uint32_t x, uint32_t y) { return 1 + x + y * 32; });
    const Image image = Load(strip);
    DrawBackImage(&image, 10, 20, 0x10001);  // the cell number's low 16 bits: cell 1
    for (uint32_t k = 0; k < 16; ++k)
        for (uint32_t t = 0; t < 16; ++t) ASSERT_EQ(At(10 + t, 35 - k), Stored(strip, 16 + t, k)) << t << "," << k;
    EXPECT_EQ(At(9, 20), 0xEE);
    EXPECT_EQ(At(26, 35), 0xEE);
    EXPECT_EQ(At(10, 19), 0xEE);
    EXPECT_EQ(At(10, 36), 0xEE);
}

TEST_F(Drawing, MirroredCellReversesEachRowInTheSameRectangle) {
    // Two cells of 4 x 2; every row of cell 0 is 1 2 3 4, of cell 1 5 6 7 8; the key is 3.
    const formats::Picture p = MakePicture(8, 2, 4, 3, [](uint32_t x, uint32_t) { return 1 + x; });
    const Image image = Load(p);
    auto row = [this](uint32_t x, uint32_t y) { return Bytes({At(x, y), At(x + 1, y), At(x + 2, y), At(x + 3, y)}); };
    DrawBackMirrorImage(&image, 10, 50, 0);
    EXPECT_EQ(row(10, 51), Bytes({4, 3, 2, 1}));  // stored row 0 on row y + H - 1
    EXPECT_EQ(row(10, 50), Bytes({4, 3, 2, 1}));
    EXPECT_EQ(At(9, 51), 0xEE);
    EXPECT_EQ(At(14, 51), 0xEE);
    EXPECT_EQ(At(10, 52), 0xEE);
    DrawBackMirrorImage(&image, 10, 60, 1);
    EXPECT_EQ(row(10, 61), Bytes({8, 7, 6, 5}));
    // The sprite variants leave the key's bytes as they were.
    DrawSpriteMirrorImage(&image, 20, 60, 0);
    EXPECT_EQ(row(20, 61), Bytes({4, 0xEE, 2, 1}));
    DrawSpriteImage(&image, 30, 60, 0);
    EXPECT_EQ(row(30, 61), Bytes({1, 2, 0xEE, 4}));
}

TEST_F(Drawing, PartOfATallPictureShowsItsRowsFromTheTop) {
    const formats::Picture sheet =
        MakePicture(240, 900, 240, 5, [](uint32_t x, uint32_t y) { return (y * 7 + x) % 251; });
    const Image image = Load(sheet);
    DrawBackPartImage(&image, 0, 0, 240, 320, 0, 500);
    for (uint32_t y = 0; y < 320; ++y)
        for (uint32_t x = 0; x < 240; ++x) ASSERT_EQ(At(x, y), sheet.pixels[(500 + y) * 240 + x]) << x << "," << y;
    FillBack(0xEE);
    DrawSpritePartImage(&image, 30, 40, 10, 3, 100, 20);
    for (uint32_t r = 0; r < 3; ++r)
        for (uint32_t t = 0; t < 10; ++t) {
            const uint8_t v = sheet.pixels[(20 + r) * 240 + 100 + t];
            ASSERT_EQ(At(30 + t, 40 + r), v == 5 ? 0xEE : v);
        }
    EXPECT_EQ(At(30, 43), 0xEE);
    DrawBackPartImage(&image, 0, 0, 0, 10, 0, 0);
    DrawBackPartImage(&image, 0, 0, 10, -1, 0, 0);
    EXPECT_EQ(At(0, 0), 0xEE);
}

// Every pixel the per-pixel rule of a cell or part draw would write, clipped to the 240 x 320
// back buffer and to the picture.
struct Reference {
    Bytes back;
    void Put(int64_t x, int64_t y, uint8_t v) {
        if (x >= 0 && y >= 0 && x < 240 && y < 320) back[(size_t)y * 240 + x] = v;
    }
};

TEST_F(Drawing, CellsAndPartsClipToTheBackBufferAndThePicture) {
    const formats::Picture p = MakePicture(20, 12, 8, 4, [](uint32_t x, uint32_t y) { return (x * 5 + y * 3) % 9; });
    const Image image = Load(p);
    const int32_t spots[] = {-30, -7, -1, 0, 3, 232, 233, 239, 240, 312, 319, 320, INT32_MIN, INT32_MAX};
    for (int variant = 0; variant < 5; ++variant) {
        for (int32_t x : spots) {
            for (int32_t y : spots) {
                for (uint32_t cell : {0u, 2u, 3u}) {
                    FillBack(0xEE);
                    Reference ref{BackCopy()};
                    const int64_t cw = 8, start = (int64_t)cell * cw;
                    if (variant < 4) {
                        const bool mirror = variant & 1, sprite = variant & 2;
                        for (int64_t k = 0; k < 12; ++k)
                            for (int64_t t = 0; t < cw && start + t < 20; ++t) {
                                const uint8_t v = Stored(p, (uint32_t)(start + t), (uint32_t)k);
                                if (sprite && v == 4) continue;
                                ref.Put((int64_t)x + (mirror ? cw - 1 - t : t), (int64_t)y + 11 - k, v);
                            }
                        if (variant == 0) DrawBackImage(&image, x, y, cell);
                        if (variant == 1) DrawBackMirrorImage(&image, x, y, cell);
                        if (variant == 2) DrawSpriteImage(&image, x, y, cell);
                        if (variant == 3) DrawSpriteMirrorImage(&image, x, y, cell);
                    } else {
                        // A 9 x 7 part starting at picture column start - 3, row cell - 2: partly
                        // outside the picture for some cells.
                        const int32_t sx = (int32_t)start - 3, sy = (int32_t)cell * 3 - 2;
                        for (int64_t r = 0; r < 7; ++r)
                            for (int64_t t = 0; t < 9; ++t) {
                                const int64_t px = sx + t, py = sy + r;
                                if (px < 0 || py < 0 || px >= 20 || py >= 12) continue;
                                ref.Put((int64_t)x + t, (int64_t)y + r, p.pixels[py * 20 + px]);
                            }
                        DrawBackPartImage(&image, x, y, 9, 7, sx, sy);
                    }
                    ASSERT_EQ(BackCopy(), ref.back) << "variant " << variant << " at " << x << "," << y << " cell "
                                                    << cell;
                }
            }
        }
    }
}

TEST_F(Drawing, PointsLandOnlyInsideTheScreen) {
    struct Case {
        int32_t x, y;
        bool drawn;
    } cases[] = {{0, 0, true}, {239, 319, true}, {240, 0, false}, {0, -1, false}, {0, 320, false},
                 {-1, 5, false}, {INT32_MIN, INT32_MAX, false}};
    for (const Case& c : cases) {
        FillBack(0xEE);
        DrawPoint(c.x, c.y, 7);
        size_t changed = 0;
        for (uint8_t b : BackCopy()) changed += b != 0xEE;
        EXPECT_EQ(changed, c.drawn ? 1u : 0u) << c.x << "," << c.y;
        if (c.drawn) {
            EXPECT_EQ(At(c.x, c.y), 7);
        }
    }
}

class Text : public Drawing {
protected:
    // A font of cell width c, height 3, key 0, whose glyph for character ch is filled with ch
    // except its top-left pixel, which is the key.
    FontImage Font(uint32_t c) {
        const formats::Picture p = MakePicture(94 * c, 3, c, 0, [c](uint32_t x, uint32_t y) {
            return x % c == 0 && y == 0 ? 0 : 33 + x / c;
        });
        WritePicture("f.mff", Mif(p));
        FontImage font{};
        EXPECT_EQ(LoadMFF(u"f.mff", &font), 1);
        return font;
    }
    // The first column of row 1 holding ch, or -1.
    int Column(uint8_t ch) {
        for (int x = 0; x < 240; ++x)
            if (At(x, 11) == ch) return x;
        return -1;
    }
};

TEST_F(Text, SpacesPullLaterCharactersBackByHalfACell) {
    const FontImage font = Font(8);
    struct Case {
        const char16_t* text;
        int8_t spacing;
        int32_t x;
        uint8_t ch;
        int column;
    } cases[] = {
        {u"A B", 0, 20, 'A', 20},
        {u"A B", 0, 20, 'B', 32},  // 20 + 2 * 8 - 4
        {u"AB", (int8_t)255, 20, 'B', 27},  // spacing 255 is -1: glyphs overlap by a column
        {u"A\u00E9B", 0, 20, 'B', 36},  // a character outside 32 to 126 leaves a full slot
        {u"A  B", 2, 20, 'B', 20 + 30 - 8},
        {u"~", 0, 231, '~', 231},
    };
    for (const Case& c : cases) {
        FillBack(0xEE);
        DrawFontImage(&font, c.text, (uint32_t)std::char_traits<char16_t>::length(c.text), c.x, 10, 99, c.spacing);
        // DrawFontImage writes the colour: find the glyph with the crisp call.
        const Bytes coloured = BackCopy();
        FillBack(0xEE);
        DrawCrispFontImage(&font, c.text, (uint32_t)std::char_traits<char16_t>::length(c.text), c.x, 10, c.spacing);
        EXPECT_EQ(Column(c.ch), c.column) << c.ch;
        const Bytes crisp = BackCopy();
        for (size_t n = 0; n < coloured.size(); ++n) ASSERT_EQ(coloured[n], crisp[n] == 0xEE ? 0xEE : 99) << n;
    }
}

TEST_F(Text, TheShiftIsASignedByteThatWrapsAfterSixteenSpacesOfACellOf16) {
    const FontImage font = Font(16);
    std::u16string text(16, u' ');
    text += u"A";
    // After 16 spaces the shift is 128, kept as -128: 'A' at -300 + 16 * 16 + 128 = 84 rather
    // than at -172 as an unwrapped shift would put it.
    DrawCrispFontImage(&font, text.data(), (uint32_t)text.size(), -300, 10, 0);
    EXPECT_EQ(Column('A'), 84);
    // Only the given length is read; text past it is ignored.
    FillBack(0xEE);
    DrawCrispFontImage(&font, u"AB", 1, 0, 10, 0);
    EXPECT_EQ(Column('B'), -1);
    EXPECT_EQ(Column('A'), 0);
    FillBack(0xEE);
    DrawCrispFontImage(&font, u"AB", 0x10001, 0, 10, 0);  // the length's low 16 bits
    EXPECT_EQ(Column('A'), 0);
    EXPECT_EQ(Column('B'), -1);
}

TEST_F(Drawing, ImageToImageCopiesWholeOrThroughTheMask) {
    const formats::Picture a = MakePicture(10, 6, 10, 0, [](uint32_t x, uint32_t y) { return x + 10 * y; });
    const formats::Picture b = MakePicture(10, 6, 10, 0, [](uint32_t, uint32_t) { return 200; });
    // A 3 x 3 mask whose middle row is not the key (1), the rest key.
    const formats::Picture m = MakePicture(3, 3, 3, 1, [](uint32_t, uint32_t y) { return y == 1 ? 9 : 1; });
    WritePicture("a.mif", Mif(a));
    WritePicture("b.mif", Mif(b));
    WritePicture("m.mif", Mif(m));
    Image source{}, destination{}, mask{};
    ASSERT_EQ(LoadMIF(u"a.mif", &source, 0), 1);
    ASSERT_EQ(LoadMIF(u"b.mif", &destination, 0), 1);
    ASSERT_EQ(LoadMIF(u"m.mif", &mask, 0), 1);
    // The mask's middle row over picture row 2 (from the top), columns 4 to 6.
    DrawImageToImage(&destination, &source, &mask, 5, 2);
    auto top = [](const Image& i, uint32_t x, uint32_t y) { return i.pixels[(i.height - 1 - y) * i.width + x]; };
    for (uint32_t y = 0; y < 6; ++y)
        for (uint32_t x = 0; x < 10; ++x) {
            const bool under = y == 2 && x >= 4 && x <= 6;
            ASSERT_EQ(top(destination, x, y), under ? x + 10 * y : 200) << x << "," << y;
        }
    // Hanging over the corner, only the part over the pictures is copied.
    DrawImageToImage(&destination, &source, &mask, 0, 1);
    EXPECT_EQ(top(destination, 0, 1), 10);
    EXPECT_EQ(top(destination, 1, 1), 11);
    EXPECT_EQ(top(destination, 2, 1), 200);
    DrawImageToImage(&destination, &source, &mask, INT32_MIN, INT32_MAX);
    DrawImageToImage(&destination, &source, nullptr, 0, 0);
    EXPECT_EQ(Bytes(destination.pixels, destination.pixels + 60), Bytes(source.pixels, source.pixels + 60));
}

TEST_F(Drawing, UnloadedPicturesDrawNothing) {
    Image empty{};
    empty.width = 100, empty.height = 100, empty.cellWidth = 100;
    DrawBackImage(&empty, 0, 0, 0);
    DrawBackPartImage(&empty, 0, 0, 10, 10, 0, 0);
    DrawFontImage(&empty, u"AAA", 3, 0, 0, 1, 0);
    DrawBackImage(nullptr, 0, 0, 0);
    DrawImageToImage(&empty, &empty, nullptr, 0, 0);
    for (uint8_t b : BackCopy()) ASSERT_EQ(b, 0xEE);
}

}  // namespace
