// Frame-set drawing: anchoring, the whole-frame and clipped paths, the key in both calls, frame
// numbers, and damaged run coding that must stay inside the frame's own rectangle.
#include <climits>
#include <random>

#include "graphics_support.h"

namespace {

using gfxtest::Bytes;
using gfxtest::Graphics;

constexpr uint8_t kKey = 0;
constexpr uint8_t kGround = 0xEE;

class Frames : public Graphics {
protected:
    void SetUp() override {
        Graphics::SetUp();
        OpenSurface();
        FillBack(kGround);
    }

    FrameImage Load(const formats::FrameSet& set) {
        WritePicture("s.msf", Msf(set));
        FrameImage frames{};
        EXPECT_EQ(LoadMSF(u"s.msf", &frames), 1);
        return frames;
    }

    // What drawing the frame with its top-left at (left, top) must leave: each frame pixel on the
    // screen written, key pixels only when opaque.
    Bytes Expected(const formats::Frame& f, int64_t left, int64_t top, bool opaque) {
        Bytes back = BackCopy();
        for (int64_t r = 0; r < f.height; ++r)
            for (int64_t c = 0; c < f.width; ++c) {
                const int64_t x = left + c, y = top + r;
                const uint8_t v = f.pixels[r * f.width + c];
                if (x < 0 || y < 0 || x >= 240 || y >= 320 || (!opaque && v == kKey)) continue;
                back[y * 240 + x] = v;
            }
        return back;
    }
};

// A frame whose pixel at column c, row r (from the top) is 1 + c + 20 r, with a few key pixels.
formats::Frame Numbered(uint32_t w, uint32_t h, int32_t ax, int32_t ay) {
    formats::Frame f;
    f.width = w, f.height = h, f.anchorX = ax, f.anchorY = ay;
    for (uint32_t r = 0; r < h; ++r)
        for (uint32_t c = 0; c < w; ++c) f.pixels.push_back((c + r) % 7 == 3 ? kKey : (uint8_t)(1 + c + 20 * r));
    return f;
}

formats::FrameSet SetOf(std::vector<formats::Frame> frames) {
    formats::FrameSet set;
    set.key = kKey;
    set.frames = std::move(frames);
    return set;
}

TEST_F(Frames, AnchorPlacesTheFrameAndTheFirstCodedRowLandsAtItsBottom) {
    const formats::Frame f = Numbered(20, 10, 10, 5);
    const FrameImage frames = Load(SetOf({f}));
    const Bytes expected = Expected(f, 110, 235, true);
    DrawBackFrameImage(&frames, 120, 240, 0);
    EXPECT_EQ(BackCopy(), expected);
    EXPECT_EQ(At(110, 244), 1 + 20 * 9);  // coded row 0 is the frame's bottom row
    EXPECT_EQ(At(129, 235), 20);
    EXPECT_EQ(At(109, 240), kGround);
    EXPECT_EQ(At(130, 240), kGround);
    EXPECT_EQ(At(115, 234), kGround);
    EXPECT_EQ(At(115, 245), kGround);
}

TEST_F(Frames, ClippedFramesShowTheRightColumnsAndCodedRows) {
    const formats::Frame f = Numbered(20, 10, 10, 5);
    const FrameImage frames = Load(SetOf({f}));
    // At (5, 240) the frame starts at column -5: screen columns 0 to 14 show frame columns 5 to 19.
    DrawBackFrameImage(&frames, 5, 240, 0);
    EXPECT_EQ(At(0, 235), 1 + 5);
    EXPECT_EQ(At(14, 235), 1 + 19);
    EXPECT_EQ(At(15, 235), kGround);
    // At (5, 318) it is clipped left and bottom: row 319 shows coded row 3, row 313 coded row 9.
    FillBack(kGround);
    DrawBackFrameImage(&frames, 5, 318, 0);
    EXPECT_EQ(At(0, 319), 1 + 5 + 20 * (9 - 3));
    EXPECT_EQ(At(0, 313), 1 + 5 + 20 * (9 - 9));
    EXPECT_EQ(At(0, 312), kGround);
}

TEST_F(Frames, BothCallsMatchThePixelsAtEveryEdgeAndCorner) {
    const formats::Frame small = Numbered(20, 10, 10, 5), wide = Numbered(240, 3, 0, 0);
    // An anchor outside the frame, and runs longer than one control byte covers: row 1 is all
    // key, the other rows have none.
    formats::Frame odd = Numbered(130, 4, -3, 200);
    for (uint32_t n = 0; n < odd.pixels.size(); ++n) odd.pixels[n] = n / 130 == 1 ? kKey : (uint8_t)(1 + n % 200);
    odd.compress = false;
    const formats::FrameSet set = SetOf({small, wide, odd});
    const FrameImage frames = Load(set);
    const int32_t xs[] = {-200, -20, -10, -1, 0, 1, 9, 10, 11, 120, 229, 230, 231, 249, 250, 400, INT32_MIN, INT32_MAX};
    const int32_t ys[] = {-200, -5, -4, 0, 4, 5, 6, 160, 314, 315, 316, 324, 325, INT32_MIN, INT32_MAX};
    for (uint32_t n = 0; n < 3; ++n) {
        const formats::Frame& f = set.frames[n];
        for (int32_t x : xs)
            for (int32_t y : ys)
                for (bool opaque : {false, true}) {
                    FillBack(kGround);
                    const Bytes expected = Expected(f, (int64_t)x - f.anchorX, (int64_t)y - f.anchorY, opaque);
                    if (opaque) {
                        DrawBackFrameImage(&frames, x, y, n);
                    } else {
                        DrawFrameImage(&frames, x, y, n);
                    }
                    ASSERT_EQ(BackCopy(), expected) << "frame " << n << " at " << x << "," << y << " opaque " << opaque;
                }
    }
}

TEST_F(Frames, TransparentRunsArePaintedInTheKeyOnlyByTheOpaqueCall) {
    // Width 6, one row coded 83 02 11 12 81: three transparent, 0x11, 0x12, one transparent.
    formats::Frame f;
    f.width = 6, f.height = 1;
    f.pixels = {kKey, kKey, kKey, 0x11, 0x12, kKey};
    EXPECT_EQ(formats::FrameRunEncode(f, kKey), Bytes({0x83, 0x02, 0x11, 0x12, 0x81}));
    const FrameImage frames = Load(SetOf({f}));
    auto row = [this](int32_t x) {
        Bytes b;
        for (int i = 0; i < 6; ++i) b.push_back(At(x + i, 7));
        return b;
    };
    DrawBackFrameImage(&frames, 50, 7, 0);
    EXPECT_EQ(row(50), Bytes({kKey, kKey, kKey, 0x11, 0x12, kKey}));
    DrawFrameImage(&frames, 70, 7, 0);
    EXPECT_EQ(row(70), Bytes({kGround, kGround, kGround, 0x11, 0x12, kGround}));
    DrawFrameImage(&frames, -3, 7, 0);  // the clipped path leaves them too
    EXPECT_EQ(row(0), Bytes({0x11, 0x12, kGround, kGround, kGround, kGround}));
}

TEST_F(Frames, FrameNumbersBeyondTheSetDrawNothing) {
    const FrameImage frames = Load(SetOf({Numbered(4, 4, 0, 0), Numbered(3, 3, 0, 0)}));
    for (uint32_t number : {2u, 3u, 0xFFFFu, 0xFFFFFFFFu}) {
        DrawFrameImage(&frames, 10, 10, number);
        DrawBackFrameImage(&frames, 10, 10, number);
    }
    for (uint8_t b : BackCopy()) ASSERT_EQ(b, kGround);
    DrawBackFrameImage(&frames, 10, 10, 0x10001);  // the low 16 bits: frame 1
    EXPECT_EQ(At(10, 10), 1);
    EXPECT_EQ(At(12, 12), 1 + 2 + 40);
    EXPECT_EQ(At(13, 10), kGround);
    FrameImage released = frames;
    ReleaseFrameImage(&released);
    FillBack(kGround);
    DrawBackFrameImage(&released, 10, 10, 0);
    for (uint8_t b : BackCopy()) ASSERT_EQ(b, kGround);
}

struct Damaged {
    const char* name;
    uint32_t width, height;
    Bytes coded;
    Bytes firstRow;  // the bottom row as drawn opaque onto the ground, when checked
};

TEST_F(Frames, DamagedRunCodingStaysInsideTheFrameRectangle) {
    const Damaged cases[] = {
        {"literal run past the row's end is cut", 4, 2, {0x06, 1, 2, 3, 4, 5, 6, 0x02, 7, 8, 0x82}, {1, 2, 3, 4}},
        {"transparent run past the row's end is cut", 4, 2, {0x02, 1, 2, 0xFF, 0x84}, {1, 2, kKey, kKey}},
        {"block ends inside a row", 6, 4, {0x02, 1, 2}, {1, 2, kGround, kGround, kGround, kGround}},
        {"literal run past the block's end", 6, 4, {0x81, 0x7F, 9, 9}, {kKey, 9, 9, kGround, kGround, kGround}},
        {"only empty control bytes", 5, 5, Bytes(40, 0x00), {kGround, kGround, kGround, kGround, kGround}},
        {"empty block", 7, 3, {0x00}, {kGround, kGround, kGround, kGround, kGround, kGround, kGround}},
        {"a huge frame with a tiny block", 0x7FFFFFFF, 0x7FFFFFFF, {0x02, 1, 2}, {1, 2}},
    };
    for (const Damaged& c : cases) {
        formats::Frame f;
        f.width = c.width, f.height = c.height, f.anchorX = 0, f.anchorY = 0;
        f.codedRows = c.coded;
        f.compress = (c.coded.size() % 2) == 0;
        const FrameImage frames = Load(SetOf({f}));
        const int32_t spots[][2] = {{100, 100}, {-2, 100}, {237, 318}, {0, 0}, {-3, -1}, {200, 319}};
        for (const auto& spot : spots) {
            for (bool opaque : {false, true}) {
                FillBack(kGround);
                if (opaque) {
                    DrawBackFrameImage(&frames, spot[0], spot[1], 0);
                } else {
                    DrawFrameImage(&frames, spot[0], spot[1], 0);
                }
                for (int64_t y = 0; y < 320; ++y)
                    for (int64_t x = 0; x < 240; ++x) {
                        const bool inside = x >= spot[0] && y >= spot[1] && x - spot[0] < (int64_t)c.width &&
                                            y - spot[1] < (int64_t)c.height;
                        if (!inside) {
                            ASSERT_EQ(At(x, y), kGround) << c.name << " at " << x << "," << y;
                        }
                    }
                if (opaque && spot[0] == 100 && c.height < 100) {
                    Bytes row;
                    for (size_t i = 0; i < c.firstRow.size(); ++i) row.push_back(At(100 + i, 100 + c.height - 1));
                    EXPECT_EQ(row, c.firstRow) << c.name;
                }
            }
        }
        FrameImage done = frames;
        ReleaseFrameImage(&done);
    }
}

TEST_F(Frames, RowsTakeTheNextRowsBytesWhenTheyStopShort) {
    // Coded rows 01 05 | 01 06 82 | 84: the first row ends after 05 06 and two transparent
    // pixels; the second row is then the four transparent pixels of 84; the third finds nothing.
    formats::Frame f;
    f.width = 4, f.height = 3;
    f.codedRows = {0x01, 5, 0x01, 6, 0x82, 0x84};
    const FrameImage frames = Load(SetOf({f}));
    DrawBackFrameImage(&frames, 10, 10, 0);
    EXPECT_EQ(Bytes({At(10, 12), At(11, 12), At(12, 12), At(13, 12)}), Bytes({5, 6, kKey, kKey}));
    EXPECT_EQ(Bytes({At(10, 11), At(11, 11), At(12, 11), At(13, 11)}), Bytes({kKey, kKey, kKey, kKey}));
    EXPECT_EQ(Bytes({At(10, 10), At(11, 10), At(12, 10), At(13, 10)}), Bytes({kGround, kGround, kGround, kGround}));
}

TEST_F(Frames, RandomFramesDrawAlikeOnBothPaths) {
    // Random content at random positions, partly off the screen: the clipped path must agree with
    // the whole-frame path wherever the screen shows the frame.
    std::mt19937 random(99);
    for (int round = 0; round < 60; ++round) {
        formats::Frame f;
        f.width = 1 + random() % 300, f.height = 1 + random() % 40;
        f.anchorX = (int32_t)(random() % 50) - 25, f.anchorY = (int32_t)(random() % 50) - 25;
        const uint32_t keyShare = random() % 4;
        for (uint32_t n = 0; n < f.width * f.height; ++n)
            f.pixels.push_back(random() % 4 < keyShare ? kKey : (uint8_t)(1 + random() % 255));
        const formats::FrameSet set = SetOf({f});
        WritePicture("r.msf", Msf(set));
        FrameImage frames{};
        ASSERT_EQ(LoadMSF(u"r.msf", &frames), 1);
        for (int n = 0; n < 8; ++n) {
            const int32_t x = (int32_t)(random() % 600) - 300, y = (int32_t)(random() % 500) - 100;
            const bool opaque = random() % 2;
            FillBack(kGround);
            const Bytes expected = Expected(f, (int64_t)x - f.anchorX, (int64_t)y - f.anchorY, opaque);
            if (opaque) {
                DrawBackFrameImage(&frames, x, y, 0);
            } else {
                DrawFrameImage(&frames, x, y, 0);
            }
            ASSERT_EQ(BackCopy(), expected) << "round " << round << " at " << x << "," << y;
        }
        ReleaseFrameImage(&frames);
    }
}

}  // namespace
