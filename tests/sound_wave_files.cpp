// MWF sound files: announcing their heap need, loading them through the load buffer, and
// refusing damaged files without touching the record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ravlib.h"
#include "sound_writer.h"
#include "test_support.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The values run -20000, -19963 and so on, wrapping past 32767 at index 1427. None of the first
// 2500 is zero (540 gives -20, 541 gives 17), so a zero in a loaded sound can only be padding.
std::vector<int16_t> Ramp(size_t count) {
    std::vector<int16_t> s(count);
    for (size_t i = 0; i < count; ++i) s[i] = (int16_t)(i * 37 - 20000);
    return s;
}

// EXPECT is used because a fatal assertion cannot sit in a function that returns a value; after a
// failure the test goes on with whatever the file holds.
Bytes Mwf(const std::vector<int16_t>& samples) {
    Bytes file;
    std::string error;
    EXPECT_TRUE(formats::MakeMwf(samples, &file, &error)) << error;
    return file;
}

// Takes its bytes by value, so the caller's good file stays whole for the next case.
Bytes Cut(Bytes b, size_t size) {
    b.resize(size);
    return b;
}

// SetUp leaves the pools uncreated, because heap needs must be announced before the heap exists;
// each test calls CreatePools, or the separate steps, once its announcements are done.
class MwfFiles : public ::testing::Test {
protected:
    void SetUp() override {
        test::StartHeadless(dir_.path.string());
        ASSERT_EQ(OpenRegFile(nullptr, u"\\SOFTWARE\\Apps\\GLISSARA"), 1);
    }

    // The asset heap and the load buffer as the game sets them up.
    void CreatePools(uint32_t budget) {
        // The announced total must be in place first: CreateHeapMemory(0) sizes the heap from it.
        PlusHeapMemory(budget);
        ASSERT_EQ(CreateHeapMemory(0), 1);
        ASSERT_EQ(CreateLoadMemory(204800), 1);
    }

    void Write(const std::string& name, const Bytes& bytes) { dir_.Write("sound/" + name, bytes); }

    test::ScratchDir dir_;
};

// 2500 samples fill two blocks of 1100 and 300 samples of a third, so the load must give 3300
// samples with the last 800 zero.
TEST_F(MwfFiles, LoadsSamplesPaddedToWholeBlocks) {
    const std::vector<int16_t> samples = Ramp(2500);
    Bytes file = Mwf(samples);
    EXPECT_EQ(formats::MwfBlockCount(samples.size()), 3u);
    Write("ramp.mwf", file);
    CreatePools(1 << 20);
    Wave wave{};
    ASSERT_EQ(LoadMWF(u"ramp.mwf", &wave), 1);
    ASSERT_EQ(wave.blockCount, 3u);
    ASSERT_NE(wave.samples, nullptr);
    for (size_t i = 0; i < 3300; ++i) ASSERT_EQ(wave.samples[i], i < 2500 ? samples[i] : 0) << i;
    ReleaseWave(&wave);
    EXPECT_EQ(wave.samples, nullptr);
    // A second release of the same record must be harmless.
    ReleaseWave(&wave);
}

TEST_F(MwfFiles, SoundWithoutBlocksLoadsEmpty) {
    Write("empty.mwf", Mwf({}));
    CreatePools(1 << 16);
    // Junk values show that the load itself sets both fields; the pointer is never followed.
    Wave wave{5, reinterpret_cast<int16_t*>(16)};
    ASSERT_EQ(LoadMWF(u"empty.mwf", &wave), 1);
    EXPECT_EQ(wave.blockCount, 0u);
    EXPECT_EQ(wave.samples, nullptr);
}

TEST_F(MwfFiles, CheckAddsTheDeclaredNeedOnly) {
    // The payload is empty because only the declared need of 100000 matters to CheckMWF.
    Write("big.mwf", formats::AssembleMwf(100000, 1, {}));
    Write("short.mwf", Bytes{0xFF, 0xFF, 0xFF});  // no whole heap-need field
    testing::internal::CaptureStderr();
    PlusHeapMemory(10000);
    CheckMWF(u"missing.mwf");
    CheckMWF(u"short.mwf");
    CheckMWF(u"big.mwf");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_EQ(CreateHeapMemory(0), 1);
    // 10000 from PlusHeapMemory and 100000 from big.mwf make the budget. This allocation fails if
    // the file's need was not added, and the next one succeeds if too much was.
    void* most = AllocHeapMemory(100000);
    EXPECT_NE(most, nullptr);
    EXPECT_EQ(AllocHeapMemory(20000), nullptr);  // the budget is 110000
}

TEST_F(MwfFiles, DamagedFilesFailAndLeaveTheRecord) {
    const Bytes two = formats::SampleBytes(Ramp(2200));
    const Bytes good = Mwf(Ramp(2200));
    // One byte more than the load buffer holds.
    Bytes huge(204801, 0);  // present in full: a reader without the check overruns the buffer
    struct Case {
        const char* what;
        Bytes file;           // empty: no file at all
        const char* caption;  // the box shown, or null for none
    };
    // The overflow case declares 1952258 blocks; times 2200 bytes that is 4294967600, which wraps
    // to 304 in 32 bits and would look small enough. The million-block case stays below the wrap
    // but far exceeds the heap. Three blocks declare 6600 bytes where the stream inflates to 4400,
    // and one block declares only 2200.
    const Case cases[] = {
        {"missing", {}, "Open file : Fail"},
        {"size fields cut at 8 bytes", Cut(good, 8), nullptr},
        {"block count cut short", Cut(good, 11), nullptr},
        {"payload shorter than its size", Cut(good, good.size() - 1), nullptr},
        {"payload larger than the load buffer", formats::AssembleMwf(0, 1, huge), nullptr},
        {"sample bytes overflow 32 bits",
         formats::AssembleMwf(0, 0xFFFFFFFFu / 2200 + 1, formats::Deflate(two)), nullptr},
        {"more samples than the heap holds", formats::AssembleMwf(0, 1000000, formats::Deflate(two)),
         nullptr},
        {"stream shorter than its blocks", formats::AssembleMwf(0, 3, formats::Deflate(two)),
         "Unompress error."},
        {"stream longer than its blocks", formats::AssembleMwf(0, 1, formats::Deflate(two)),
         "Unompress error."},
        {"stream damaged", formats::AssembleMwf(0, 2, Bytes(300, 0x5A)), "Unompress error."},
        {"stream empty", formats::AssembleMwf(0, 2, {}), "Unompress error."},
    };
    // All cases share one set of pools, so each load also runs after the failures before it.
    CreatePools(1 << 20);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The reference points into the array, so the subtraction gives the case's index and each
        // case gets its own file name.
        const std::string name = std::string("case") + std::to_string(&c - cases) + ".mwf";
        if (!c.file.empty()) Write(name, c.file);
        int16_t former[4] = {};
        // Recognisable old contents: a failed load must leave both the count and the pointer as
        // they were.
        Wave wave{77, former};
        testing::internal::CaptureStderr();
        EXPECT_EQ(LoadMWF(test::Wide(name).c_str(), &wave), 0);
        const std::string shown = testing::internal::GetCapturedStderr();
        EXPECT_EQ(wave.blockCount, 77u);
        EXPECT_EQ(wave.samples, former);
        if (c.caption == nullptr) {
            EXPECT_EQ(shown, "");
        } else {
            // One box: its caption, and the full path as its text.
            EXPECT_EQ(shown, std::string(c.caption) + ": " + dir_.path.string() + "\\sound\\" + name + "\n");
        }
    }
}

TEST_F(MwfFiles, NothingLoadsWithoutTheLoadBuffer) {
    Write("ramp.mwf", Mwf(Ramp(1100)));
    CreatePools(1 << 20);
    // The file is good and the heap has room, so only the absent load buffer can make this load
    // fail.
    ReleaseLoadMemory();
    Wave wave{};
    EXPECT_EQ(LoadMWF(u"ramp.mwf", &wave), 0);
    EXPECT_EQ(wave.samples, nullptr);
}

TEST(MwfWriter, RefusesWhatTheLoadBufferCannotHold) {
    // Noise barely compresses: 200 blocks of it exceed 204800 bytes.
    std::vector<int16_t> noise(200 * 1100);
    uint32_t x = 12345;
    // Takes the upper half of each new generator state; the unsigned arithmetic wraps by
    // definition, so the noise is the same on every run.
    for (int16_t& s : noise) s = (int16_t)((x = x * 1103515245u + 12345u) >> 16);
    // Starts with contents to show that a refusal empties the output.
    Bytes file{1, 2, 3};
    std::string error;
    EXPECT_FALSE(formats::MakeMwf(noise, &file, &error));
    EXPECT_TRUE(file.empty());
    EXPECT_NE(error.find("load buffer"), std::string::npos);

    // One sample over a block, so the block count must round up to 2.
    ASSERT_TRUE(formats::MakeMwf(std::vector<int16_t>(1101, 1), &file, &error));
    ASSERT_GE(file.size(), 12u);
    auto u32 = [&](size_t at) {
        // The top byte is cast before the shift, since a value of 0x80 or more would not fit a
        // signed int.
        return file[at] | file[at + 1] << 8 | file[at + 2] << 16 | (uint32_t)file[at + 3] << 24;
    };
    EXPECT_EQ(u32(0), 2u * 2200 + 32 + 256);
    // The size field counts the payload after the 12-byte header.
    EXPECT_EQ(u32(4), file.size() - 12);
    EXPECT_EQ(u32(8), 2u);
}

}  // namespace
