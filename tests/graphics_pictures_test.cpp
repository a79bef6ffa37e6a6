// Picture files: MIF/MFF and MSF written by the format writers and read back, the byte-run
// coding, the check calls' heap need, and damaged files refused without touching the record.
#include <random>

#include "graphics_support.h"

namespace {

using formats::PictureCoding;
using gfxtest::Bytes;
using gfxtest::CountOf;
using gfxtest::Graphics;
using gfxtest::MakePicture;
using gfxtest::MessageCapture;

// The rows of a top-first picture in the order the record holds them: bottom row first.
Bytes BottomUp(const formats::Picture& p) {
    Bytes rows;
    for (uint32_t r = p.height; r-- > 0;)
        rows.insert(rows.end(), p.pixels.begin() + (size_t)r * p.width, p.pixels.begin() + (size_t)(r + 1) * p.width);
    return rows;
}

// A MIF of one row of `count` pixels whose payload is zlib of the given byte-run bytes.
Bytes RunCodedMif(const Bytes& coded, uint32_t count) {
    formats::MifHeader h;
    const Bytes payload = formats::ZlibCompress(coded);
    h.stored = (uint32_t)payload.size();
    h.runSize = (uint32_t)coded.size();
    h.width = count;
    h.height = 1;
    h.cellWidth = count;
    return formats::AssembleMif(h, payload);
}

// The heap has exactly `bytes` free: all of it can be taken, and not one byte more.
void ExpectHeapFree(uint32_t bytes) {
    void* all = AllocHeapMemory(bytes);
    EXPECT_NE(all, nullptr) << "a block of the heap was not given back";
    EXPECT_EQ(AllocHeapMemory(1), nullptr);
    if (all != nullptr) FreeHeapMemory(all);
}

constexpr uint32_t kExtra = 4u << 20;

class Pictures : public Graphics {
protected:
    void SetUp() override {
        Graphics::SetUp();
        OpenSurface(240, 320, kExtra);
    }
};

TEST_F(Pictures, EveryCodingReadsBackTheSamePicture) {
    // Values from 0xC0 up must go through repeats, and runs longer than 63 must be split.
    formats::Picture picture = MakePicture(100, 23, 25, 7, [](uint32_t x, uint32_t y) {
        return y == 4 ? 0xE1 : y == 5 ? 3 : (x * 7 + y * 13) & 0xFF;
    });
    picture.extra = 0xBEEF;
    for (PictureCoding coding : {PictureCoding::Raw, PictureCoding::Zlib, PictureCoding::ZlibByteRun}) {
        WritePicture("p.mif", Mif(picture, coding));
        Image image{};
        ASSERT_EQ(LoadMIF(u"p.mif", &image, 0), 1) << (int)coding;
        EXPECT_EQ(image.width, 100u);
        EXPECT_EQ(image.height, 23u);
        EXPECT_EQ(image.cellWidth, 25u);
        EXPECT_EQ(image.extra, 0xBEEF);
        EXPECT_EQ(image.key, 7);
        ASSERT_NE(image.pixels, nullptr);
        EXPECT_EQ(Bytes(image.pixels, image.pixels + 2300), BottomUp(picture)) << (int)coding;
        ReleaseImage(&image);
        EXPECT_EQ(image.pixels, nullptr);
        EXPECT_EQ(image.width, 100u);  // the other fields keep their values
    }
    ExpectHeapFree(kExtra);
}

TEST_F(Pictures, FontsAreMifFilesLoadedWithTheDefaultBlock) {
    const formats::Picture font = MakePicture(94 * 6, 8, 6, 0, [](uint32_t x, uint32_t y) { return x ^ y; });
    WritePicture("f.mff", Mif(font, PictureCoding::ZlibByteRun));
    FontImage record{};
    ASSERT_EQ(LoadMFF(u"f.mff", &record), 1);
    EXPECT_EQ(Bytes(record.pixels, record.pixels + 94 * 6 * 8), BottomUp(font));
    ReleaseFontImage(&record);
    EXPECT_EQ(record.pixels, nullptr);
    ExpectHeapFree(kExtra);
}

struct RunCase {
    const char* name;
    Bytes coded;
    uint32_t count;
    Bytes pixels;  // the first pixels expected
};

TEST_F(Pictures, ByteRunCodingExpandsRepeatsAndStopsAtThePictureSize) {
    const RunCase cases[] = {
        {"example", {0xC3, 0x07, 0x05, 0xC1, 0xF0}, 5, {0x07, 0x07, 0x07, 0x05, 0xF0}},
        {"C0 repeats nothing but takes its byte", {0xC0, 0xAA, 0x01, 0x02}, 2, {0x01, 0x02}},
        {"repeat cut at the picture size", {0xC5, 0x09, 0x01}, 3, {0x09, 0x09, 0x09}},
        {"everything after the last pixel unread", {0x01, 0x02, 0xFF, 0x03}, 2, {0x01, 0x02}},
        {"full 63 repeat", {0xFF, 0x04, 0x05}, 64, Bytes(63, 0x04)},
        {"coding used up early", {0x01, 0x02}, 4, {0x01, 0x02}},
        {"marker without its byte", {0x01, 0xC3}, 3, {0x01}},
    };
    for (const RunCase& c : cases) {
        WritePicture("r.mif", RunCodedMif(c.coded, c.count));
        Image image{};
        ASSERT_EQ(LoadMIF(u"r.mif", &image, 0), 1) << c.name;
        EXPECT_EQ(Bytes(image.pixels, image.pixels + c.pixels.size()), c.pixels) << c.name;
        ReleaseImage(&image);
    }
}

// Before any heap exists, so that the budget holds only what the check calls add.
using PictureChecks = Graphics;

TEST_F(PictureChecks, AddTheDeclaredNeedOrTheGivenSize) {
    ASSERT_EQ(OpenRegFile(window_, u"\\SOFTWARE\\Apps\\GLISSARA"), 1);
    formats::Picture p = MakePicture(10, 10, 10, 0, [](uint32_t, uint32_t) { return 1; });
    Bytes mif = Mif(p);
    mif[0] = 0xB8, mif[1] = 0x0B, mif[2] = 0, mif[3] = 0;  // 3000
    WritePicture("a.mif", mif);
    WritePicture("b.msf", {0xE8, 0x03, 0, 0});  // 1000; nothing more is read
    MessageCapture messages;
    CheckMIF(u"nowhere.mif", 5000);  // a size given: the file is not opened
    CheckMIF(u"a.mif", 0);
    CheckMIF(u"a.mif", -7);
    CheckMFF(u"a.mif");
    CheckMSF(u"b.msf");
    CheckMIF(u"missing.mif", 0);
    CheckMSF(u"missing.msf");
    const std::string shown = messages.Take();
    EXPECT_EQ(shown, "Open file : Fail: " + PicturePath("missing.mif") + "\nOpen file : Fail: " +
                         PicturePath("missing.msf") + "\n");
    ASSERT_EQ(CreateHeapMemory(0), 1);
    ExpectHeapFree(5000 + 3 * 3000 + 1000);
}

TEST_F(Pictures, LoadingIntoAnExistingBlockReusesItWhenItIsLargeEnough) {
    const formats::Picture small = MakePicture(8, 8, 8, 0, [](uint32_t x, uint32_t) { return x; });
    const formats::Picture smaller = MakePicture(4, 4, 4, 3, [](uint32_t, uint32_t y) { return y; });
    const formats::Picture large = MakePicture(9, 8, 9, 0, [](uint32_t, uint32_t) { return 1; });
    WritePicture("small.mif", Mif(small));
    WritePicture("smaller.mif", Mif(smaller, PictureCoding::Zlib));
    WritePicture("large.mif", Mif(large));
    Image image{};
    ASSERT_EQ(LoadMIF(u"small.mif", &image, 0), 1);
    uint8_t* block = image.pixels;
    ExpectHeapFree(kExtra - 64);
    ASSERT_EQ(LoadMIF(u"smaller.mif", &image, 0), 1);
    EXPECT_EQ(image.pixels, block);  // nothing allocated
    EXPECT_EQ(image.width, 4u);
    EXPECT_EQ(image.key, 3);
    EXPECT_EQ(Bytes(block, block + 16), BottomUp(smaller));
    // A picture larger than the block is refused; the record keeps the size its block holds.
    EXPECT_EQ(LoadMIF(u"large.mif", &image, 0), 0);
    EXPECT_EQ(image.pixels, block);
    EXPECT_EQ(image.width, 4u);
    EXPECT_EQ(image.height, 4u);
    ReleaseImage(&image);

    // A given block size is the block's size; one smaller than the picture is refused.
    ASSERT_EQ(LoadMIF(u"small.mif", &image, 100), 1);
    ExpectHeapFree(kExtra - 100);
    EXPECT_EQ(LoadMIF(u"large.mif", &image, 0), 1);  // 72 fits the 100-byte block
    ReleaseImage(&image);
    EXPECT_EQ(LoadMIF(u"small.mif", &image, 63), 0);
    EXPECT_EQ(image.pixels, nullptr);
    ExpectHeapFree(kExtra);
}

struct BadFile {
    const char* name;
    Bytes file;
    bool uncompressMessage;
};

TEST_F(Pictures, DamagedMifFilesAreRefusedWithoutTouchingTheRecord) {
    const formats::Picture p = MakePicture(16, 16, 16, 0, [](uint32_t x, uint32_t y) { return x * y; });
    const Bytes raw = Mif(p), zlib = Mif(p, PictureCoding::Zlib), run = Mif(p, PictureCoding::ZlibByteRun);
    auto cut = [](Bytes b, size_t size) {
        b.resize(size);
        return b;
    };
    auto with = [](Bytes b, size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i) b[at + i] = (uint8_t)(value >> (8 * i));
        return b;
    };
    Bytes corrupt = zlib;
    corrupt[32 + 4] ^= 0x5A;
    corrupt[32 + 6] ^= 0xA5;
    Bytes corruptRun = run;
    corruptRun[corruptRun.size() - 2] ^= 0xFF;  // the stream's check value
    formats::MifHeader big;
    big.stored = 204801;
    big.width = 16;
    big.height = 16;
    const BadFile cases[] = {
        {"header cut short", cut(raw, 20), false},
        {"raw pixels cut short", cut(raw, raw.size() - 1), false},
        {"compressed payload cut short", cut(zlib, zlib.size() - 3), false},
        {"corrupt zlib", corrupt, true},
        {"corrupt zlib of byte-run coding", corruptRun, true},
        {"stream larger than the picture", with(with(zlib, 12, 4), 16, 4), true},
        {"compressed block larger than the load buffer", formats::AssembleMif(big, Bytes(204801, 0)), false},
        {"width times height beyond 32 bits", with(with(raw, 12, 0x10000), 16, 0x10001), false},
        {"picture larger than the heap", with(with(raw, 12, 4096), 16, 2048), false},
        {"run size beyond any coding of the picture", with(run, 8, 16 * 16 * 2 + 3), false},
    };
    for (const BadFile& c : cases) {
        WritePicture("bad.mif", c.file);
        Image image{};
        MessageCapture messages;
        EXPECT_EQ(LoadMIF(u"bad.mif", &image, 0), 0) << c.name;
        const std::string shown = messages.Take();
        EXPECT_EQ(shown, c.uncompressMessage ? "Unompress error.: " + PicturePath("bad.mif") + "\n" : "") << c.name;
        EXPECT_EQ(image.pixels, nullptr) << c.name;
        EXPECT_EQ(image.width, 0u) << c.name;
    }
    ExpectHeapFree(kExtra);

    // Compressed payloads need the load buffer.
    ReleaseLoadMemory();
    WritePicture("z.mif", zlib);
    Image image{};
    EXPECT_EQ(LoadMIF(u"z.mif", &image, 0), 0);
    WritePicture("r.mif", raw);
    EXPECT_EQ(LoadMIF(u"r.mif", &image, 0), 1);  // raw pixels do not pass through it

    MessageCapture messages;
    EXPECT_EQ(LoadMIF(u"none.mif", &image, 0), 0);
    EXPECT_EQ(messages.Take(), "Open file : Fail: " + PicturePath("none.mif") + "\n");
}

// Three frames of different sizes and anchors; frame 2 has three points, frame 1 none.
formats::FrameSet ThreeFrames() {
    formats::FrameSet set;
    set.key = 9;
    formats::Frame a;
    a.width = 5, a.height = 4, a.anchorX = 2, a.anchorY = -3;
    for (int i = 0; i < 20; ++i) a.pixels.push_back(i % 3 == 0 ? 9 : (uint8_t)(i + 20));
    a.points = {{1, 2}, {-3, 4}};
    formats::Frame b;
    b.width = 1, b.height = 1, b.anchorX = -100, b.anchorY = 100, b.compress = false;
    b.pixels = {0x80};
    formats::Frame c;
    c.width = 200, c.height = 2, c.anchorX = 0, c.anchorY = 0;
    for (int i = 0; i < 400; ++i) c.pixels.push_back(i < 150 ? 9 : (uint8_t)(i & 0x7F));
    c.points = {{10, 11}, {12, 13}, {-14, -15}};
    set.frames = {a, b, c};
    return set;
}

TEST_F(Pictures, FrameSetsReadBackWithTheirTablesPointsAndRuns) {
    const formats::FrameSet set = ThreeFrames();
    WritePicture("s.msf", Msf(set));
    FrameImage frames{};
    ASSERT_EQ(LoadMSF(u"s.msf", &frames), 1);
    ASSERT_EQ(frames.frameCount, 3u);
    EXPECT_EQ(frames.key, 9);
    for (uint32_t i = 0; i < 3; ++i) {
        const formats::Frame& f = set.frames[i];
        EXPECT_EQ(frames.frameWidths[i], f.width) << i;
        EXPECT_EQ(frames.frameHeights[i], f.height) << i;
        EXPECT_EQ(frames.anchors[i].x, f.anchorX) << i;
        EXPECT_EQ(frames.anchors[i].y, f.anchorY) << i;
        EXPECT_EQ(frames.pointCounts[i], f.points.size()) << i;
        const Bytes runs = formats::FrameRunEncode(f, set.key);
        EXPECT_EQ(Bytes(frames.frames[i], frames.frames[i] + runs.size()), runs) << i;
    }
    EXPECT_EQ(frames.pointLists[1], nullptr);
    // Frame 2's points are entries 2 to 4 of the flat table.
    ASSERT_NE(frames.pointLists[2], nullptr);
    EXPECT_EQ(frames.pointLists[2][0].x, 10);
    EXPECT_EQ(frames.pointLists[2][2].x, -14);
    EXPECT_EQ(frames.pointLists[2][2].y, -15);
    EXPECT_EQ(frames.pointLists[0][1].x, -3);

    ReleaseFrameImage(&frames);
    EXPECT_EQ(frames.frames, nullptr);
    EXPECT_EQ(frames.frameWidths, nullptr);
    EXPECT_EQ(frames.pointLists, nullptr);
    EXPECT_EQ(frames.frameCount, 3u);  // count and key stay
    EXPECT_EQ(frames.key, 9);
    ReleaseFrameImage(&frames);  // a released record: nothing happens
    FrameImage never{};
    ReleaseFrameImage(&never);
    ExpectHeapFree(kExtra);
}

TEST_F(Pictures, FrameSetsWithoutPointsOrFrames) {
    formats::FrameSet set = ThreeFrames();
    for (auto& f : set.frames) f.points.clear();
    Bytes file = Msf(set);
    // T = 0: the first frame block follows T directly.
    EXPECT_EQ(file[13 + 28 * 3 - 4], 0);
    WritePicture("nopoints.msf", file);
    FrameImage frames{};
    ASSERT_EQ(LoadMSF(u"nopoints.msf", &frames), 1);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(frames.pointLists[i], nullptr);
    EXPECT_EQ(frames.frameHeights[2], 2u);

    WritePicture("empty.msf", Msf(formats::FrameSet{}));
    FrameImage empty{};
    EXPECT_EQ(LoadMSF(u"empty.msf", &empty), 1);
    EXPECT_EQ(empty.frameCount, 0u);
    DrawFrameImage(&empty, 10, 10, 0);
}

TEST_F(Pictures, CorruptZlibInOneFrameShowsOneMessageAndTheSetStillLoads) {
    formats::FrameSet set = ThreeFrames();
    set.frames[1].compress = true;
    Bytes file = Msf(set);
    // Damage the middle of frame 1's block: it starts after frame 0's.
    const uint32_t stored0 = file[9] | file[10] << 8, stored1 = file[13] | file[14] << 8;
    const size_t blocks = 13 + 28 * 3 + 8 * 5;
    file[blocks + stored0 + stored1 / 2] ^= 0xFF;
    file[blocks + stored0 + stored1 - 1] ^= 0xFF;
    WritePicture("c.msf", file);
    FrameImage frames{};
    MessageCapture messages;
    ASSERT_EQ(LoadMSF(u"c.msf", &frames), 1);
    EXPECT_EQ(messages.Take(), "Unompress error.: " + PicturePath("c.msf") + "\n");
    const Bytes runs2 = formats::FrameRunEncode(set.frames[2], 9);
    EXPECT_EQ(Bytes(frames.frames[2], frames.frames[2] + runs2.size()), runs2);
    // The damaged frame draws nothing, whichever way it is drawn.
    FillBack(1);
    DrawBackFrameImage(&frames, 120, 160, 1);
    DrawFrameImage(&frames, -100, 100, 1);
    for (uint8_t b : BackCopy()) ASSERT_EQ(b, 1);
}

TEST_F(Pictures, DamagedMsfFilesAreRefusedWithoutTouchingTheRecord) {
    const formats::FrameSet set = ThreeFrames();
    const Bytes good = Msf(set);
    formats::FrameSet raw = set;
    for (auto& f : raw.frames) f.compress = false;
    const Bytes rawFile = Msf(raw);
    auto cut = [](Bytes b, size_t size) {
        b.resize(size);
        return b;
    };
    auto with = [](Bytes b, size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i) b[at + i] = (uint8_t)(value >> (8 * i));
        return b;
    };
    const size_t tAt = 9 + 28 * 3;
    const BadFile cases[] = {
        {"header cut short", cut(good, 7), false},
        {"tables cut short", cut(good, 9 + 28 * 3), false},
        {"points cut short", cut(good, tAt + 4 + 8 * 4), false},
        {"frame block cut short", cut(good, good.size() - 1), false},
        {"raw frame block cut short", cut(rawFile, rawFile.size() - 1), false},
        {"more frames than frame numbers", with(good, 4, 65537), false},
        {"a frame count far beyond the file", with(good, 4, 60000), false},
        {"point counts beyond T", with(good, tAt, 4), false},
        {"T beyond any sane count", with(good, tAt, 0x40000000), false},
        {"a compressed block larger than the load buffer", with(good, 9, 204801), false},
        {"a frame larger than the heap", with(rawFile, 9 + 4 * 3, 0x7FFFFFFF), false},
    };
    for (const BadFile& c : cases) {
        WritePicture("bad.msf", c.file);
        FrameImage frames{};
        MessageCapture messages;
        EXPECT_EQ(LoadMSF(u"bad.msf", &frames), 0) << c.name;
        EXPECT_EQ(messages.Take(), "") << c.name;
        EXPECT_EQ(frames.frames, nullptr) << c.name;
        EXPECT_EQ(frames.frameCount, 0u) << c.name;
    }
    ExpectHeapFree(kExtra);
    MessageCapture messages;
    FrameImage frames{};
    EXPECT_EQ(LoadMSF(u"none.msf", &frames), 0);
    EXPECT_EQ(messages.Take(), "Open file : Fail: " + PicturePath("none.msf") + "\n");
}

// Valid files with random damage: truncation, flipped bytes and random fields. Whatever loads is
// drawn everywhere and released; nothing may crash, and every block goes back to the heap.
TEST_F(Pictures, RandomlyDamagedFilesLoadOrFailCleanly) {
    std::mt19937 random(12345);
    const formats::Picture picture =
        MakePicture(48, 20, 12, 0, [](uint32_t x, uint32_t y) { return (x / 3 + y) % 5 == 0 ? 0 : 0xC0 + x % 40; });
    const Bytes pictures[] = {Mif(picture), Mif(picture, PictureCoding::Zlib), Mif(picture, PictureCoding::ZlibByteRun)};
    formats::FrameSet set = ThreeFrames();
    set.frames[0].compress = false;
    const Bytes frameSets[] = {Msf(set), Msf(ThreeFrames())};
    const WCHAR text[] = u"AB C~ !";
    auto damage = [&](Bytes b) {
        switch (random() % 4) {
            case 0:
                b.resize(random() % (b.size() + 1));
                break;
            case 1:
                for (int n = 1 + random() % 4; n > 0; --n) b[random() % b.size()] ^= (uint8_t)(1 + random() % 255);
                break;
            case 2:
                for (int n = 1 + random() % 4; n > 0; --n) b[random() % std::min<size_t>(b.size(), 140)] = random();
                break;
            default:
                for (size_t i = 4 + random() % 4; i + 4 <= std::min<size_t>(b.size(), 120); i += 4 + random() % 16)
                    b[i + random() % 4] = (uint8_t)random();
        }
        return b;
    };
    auto position = [&]() -> int32_t {
        const int32_t spots[] = {0, -1, 239, 240, 319, 320, INT32_MIN, INT32_MAX, -30000, 30000};
        return random() % 2 ? spots[random() % 10] : (int32_t)(random() % 400) - 80;
    };
    MessageCapture messages;
    for (int round = 0; round < 400; ++round) {
        WritePicture("d.mif", damage(pictures[round % 3]));
        Image image{};
        if (LoadMIF(u"d.mif", &image, 0) == 1) {
            for (int n = 0; n < 6; ++n) {
                DrawBackImage(&image, position(), position(), random() % 8);
                DrawSpriteMirrorImage(&image, position(), position(), random());
                DrawSpritePartImage(&image, position(), position(), position(), position(), position(), position());
                DrawFontImage(&image, text, 7, position(), position(), 3, (int8_t)random());
                DrawImageToImage(&image, &image, &image, position(), position());
            }
            ReleaseImage(&image);
        }
        WritePicture("d.msf", damage(frameSets[round % 2]));
        FrameImage frames{};
        if (LoadMSF(u"d.msf", &frames) == 1) {
            for (int n = 0; n < 12; ++n) {
                DrawFrameImage(&frames, position(), position(), random() % 5);
                DrawBackFrameImage(&frames, position(), position(), random() % 5);
            }
            ReleaseFrameImage(&frames);
        }
    }
    messages.Take();
    ExpectHeapFree(kExtra);
}

}  // namespace
