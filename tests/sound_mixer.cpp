// The channel table, the background channel and the mixer, heard through the refills that the
// headless waveform output asks for.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ravlib.h"
#include "test_support.h"

namespace {

// Samples in one block: 1100 of 16 bits, 2200 bytes. The test sounds are cut to this length, and
// the copies of refilled buffers rely on it.
constexpr size_t kSamples = 1100;
typedef std::vector<int16_t> Block;

std::vector<Block> g_refills;     // every refilled block, as queued again
WAVEHDR* g_lastHeader = nullptr;  // the header of the latest refill

LRESULT SoundWindow(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Must come before the copy below: this call fills the returned buffer with the next mix, and
    // copying first would record the block that has just been played.
    RunSound(message, lParam);
    if (message == MM_WOM_DONE) {
        g_lastHeader = reinterpret_cast<WAVEHDR*>(lParam);
        Block block(kSamples);
        // The message's lParam is the address of the header, and lpData its samples. Two bytes a
        // sample, so the buffer must hold at least 2200.
        std::memcpy(block.data(), g_lastHeader->lpData, kSamples * 2);
        g_refills.push_back(block);
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// A sound held by the test: each block filled with one level, or with samples given outright.
struct TestSound {
    // The wave points into this vector, so samples may be changed in place after Bind, but not
    // added without binding again, as growth can move them.
    std::vector<int16_t> samples;
    Wave wave{};
    // Holds the address of wave once bound, so a copied TestSound would still play from the
    // original.
    SoundChannel channel{};
};

void Bind(TestSound* s) {
    // Only whole blocks count: 3300 samples make 3, and a remainder shorter than 1100 would not be
    // played.
    s->wave.blockCount = (uint32_t)(s->samples.size() / kSamples);
    s->wave.samples = s->samples.data();
    ASSERT_EQ(InitSound(&s->channel, &s->wave), 1);
}

void Levels(TestSound* s, std::vector<int16_t> levels) {
    // One block for each level: {100, 200, 300} becomes 3300 samples, and the level heard in a
    // refill tells which block was played.
    for (int16_t level : levels) s->samples.insert(s->samples.end(), kSamples, level);
    Bind(s);
}

// The level of a block whose samples are all equal, or a value no sample can take.
int LevelOf(const Block& b) {
    for (int16_t v : b)
        if (v != b[0]) return 100000;
    return b[0];
}

class Speaker : public ::testing::Test {
protected:
    void SetUp() override {
        test::StartHeadless("");
        WNDCLASSW wc{};
        wc.lpfnWndProc = SoundWindow;
        wc.lpszClassName = u"SoundTest";
        ASSERT_NE(RegisterClassW(&wc), 0u);
        window_ = CreateWindowExW(0, u"SoundTest", u"SoundTest", 0, 0, 0, 240, 320, nullptr, nullptr, nullptr,
                                  nullptr);
        ASSERT_NE(window_, nullptr);
        // The list is global and outlives a test, so the blocks of the one before are thrown away
        // here.
        g_refills.clear();
        // Comes last, as the output needs an existing window to send its buffer messages to.
        ASSERT_EQ(InitSpeaker(window_), 1);
    }

    // Dispatches messages until count more buffers have been refilled; returns their levels.
    std::vector<int> Refill(size_t count) {
        const size_t first = g_refills.size();
        // Allows 200 ms a buffer and one second more, so 1600 ms for three. When time runs out the
        // result is too short, and the caller's comparison fails instead of the test hanging.
        const int64_t limit = PlatformClockMs() + 200 * (int64_t)count + 1000;
        while (g_refills.size() < first + count && PlatformClockMs() < limit) {
            MSG m;
            // GetMessageW waits when the queue is empty, and the time limit would then not be
            // looked at. Peeking first keeps the loop turning.
            if (!PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE)) continue;
            GetMessageW(&m, nullptr, 0, 0);
            DispatchMessageW(&m);
        }
        std::vector<int> levels;
        for (size_t i = first; i < g_refills.size(); ++i) levels.push_back(LevelOf(g_refills[i]));
        return levels;
    }

    HWND window_ = nullptr;
};

TEST_F(Speaker, EffectPlaysEachBlockOnceThenLeavesItsEntry) {
    TestSound e;
    Levels(&e, {100, 200, 300});
    ReviveSound(&e.channel);
    // Entries are numbered from 1; slot 0 means that the channel is in none.
    EXPECT_EQ(e.channel.slot, 1);
    EXPECT_EQ(Refill(1), (std::vector<int>{100}));
    EXPECT_EQ(e.channel.slot, 1);
    EXPECT_EQ(e.channel.block, 1u);
    // The entry is given up in the refill after the last block, which is why a fourth, silent one
    // is needed before slot reads 0.
    EXPECT_EQ(Refill(3), (std::vector<int>{200, 300, 0}));
    EXPECT_EQ(e.channel.slot, 0);
    EXPECT_EQ(e.channel.block, 0u);
}

TEST_F(Speaker, BackgroundLoopsUntilStoppedOrReplaced) {
    TestSound bg, other, effect;
    Levels(&bg, {7, 9});
    Levels(&other, {1000, 2000, 3000});
    Levels(&effect, {40});
    ReviveBGSound(&bg.channel);
    // Two blocks, so the third refill starts over at 7.
    EXPECT_EQ(Refill(3), (std::vector<int>{7, 9, 7}));
    ReviveSound(&effect.channel);  // background and effect add up
    // 9 + 40 = 49; then the effect is over and the background alone has come round to 7.
    EXPECT_EQ(Refill(2), (std::vector<int>{49, 7}));
    ReviveBGSound(&other.channel);  // replaces the first, from its start
    EXPECT_EQ(Refill(2), (std::vector<int>{1000, 2000}));
    StopBGSound();
    // The block of 3000 was still due, so silence shows that the stop took effect.
    EXPECT_EQ(Refill(1), (std::vector<int>{0}));
}

TEST_F(Speaker, RevivingAPlayingEffectRestartsItInTheFirstFreeEntry) {
    TestSound first, moving;
    Levels(&first, {1, 1, 1, 1});
    Levels(&moving, {10, 20, 30, 40});
    ReviveSound(&first.channel);
    ReviveSound(&moving.channel);
    ASSERT_EQ(moving.channel.slot, 2);
    // Both at their first block: 1 + 10 = 11.
    EXPECT_EQ(Refill(1), (std::vector<int>{11}));
    StopSound(&first.channel);
    ReviveSound(&moving.channel);
    // Stopping the first effect freed entry 1, and reviving looks for the lowest free entry
    // instead of keeping the old one.
    EXPECT_EQ(moving.channel.slot, 1);
    EXPECT_EQ(moving.channel.block, 0u);
    // Played from block 0 and only once: entry 2 was emptied.
    EXPECT_EQ(Refill(2), (std::vector<int>{10, 20}));
}

TEST_F(Speaker, FifthEffectIsNotPlayedAndLeavesTheFourAlone) {
    TestSound four[4], fifth;
    for (int i = 0; i < 4; ++i) {
        // The levels 1, 2, 4 and 8 are separate bits, so a sum shows exactly which effects are in
        // it: all four make 15, and the fifth would make it 31.
        Levels(&four[i], {(int16_t)(1 << i), (int16_t)(1 << i), (int16_t)(1 << i)});
        ReviveSound(&four[i].channel);
    }
    Levels(&fifth, {16});
    EXPECT_EQ(Refill(1), (std::vector<int>{15}));
    ReviveSound(&fifth.channel);
    EXPECT_EQ(fifth.channel.slot, 0);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(four[i].channel.slot, i + 1);
        // The refused call must not rewind the four either; they stay at their second block.
        EXPECT_EQ(four[i].channel.block, 1u);
    }
    EXPECT_EQ(Refill(1), (std::vector<int>{15}));
}

TEST_F(Speaker, StoppedEffectsEntryGoesToAnotherThatKeepsPlaying) {
    TestSound stopped, taker;
    Levels(&stopped, {5, 5, 5});
    Levels(&taker, {100, 200, 300});
    ReviveSound(&stopped.channel);
    StopSound(&stopped.channel);
    EXPECT_EQ(stopped.channel.slot, 0);
    ReviveSound(&taker.channel);
    EXPECT_EQ(taker.channel.slot, 1);
    EXPECT_EQ(Refill(1), (std::vector<int>{100}));
    ReviveSound(&stopped.channel);
    EXPECT_EQ(stopped.channel.slot, 2);
    EXPECT_EQ(taker.channel.slot, 1);
    EXPECT_EQ(taker.channel.block, 1u);
    // 200 + 5 = 205: the taker goes on with its second block while the revived sound starts from
    // its first.
    EXPECT_EQ(Refill(1), (std::vector<int>{205}));
}

TEST_F(Speaker, SumsSaturateInsteadOfWrapping) {
    struct Case {
        int16_t a, b, sum;
    };
    const Case cases[] = {
        {30000, 30000, 32767}, {-30000, -30000, -32768}, {32767, 1, 32767},
        {-32768, -1, -32768},  {1000, -3000, -2000},     {-32768, -32768, -32768},
        {32767, -32768, -1},
    };
    TestSound a, b;
    a.samples.assign(kSamples, 0);
    b.samples.assign(kSamples, 0);
    for (size_t i = 0; i < std::size(cases); ++i) {
        // One block tries all the pairs, at samples 0, 100 up to 600, with zeros between. Wrapped
        // to 16 bits, 30000 + 30000 = 60000 would come out as -5536 instead of 32767.
        a.samples[i * 100] = cases[i].a;
        b.samples[i * 100] = cases[i].b;
    }
    Bind(&a);
    Bind(&b);
    ReviveSound(&a.channel);
    ReviveSound(&b.channel);
    // The block holds several levels, so its level says nothing here and only the count is
    // checked.
    ASSERT_EQ(Refill(1).size(), 1u);
    const Block& mixed = g_refills.back();
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(mixed[i * 100], cases[i].sum) << cases[i].a << " + " << cases[i].b;
}

TEST_F(Speaker, OnlyBufferDoneForItsOwnHeadersRefills) {
    TestSound e;
    Levels(&e, {3, 4, 5, 6});
    ReviveSound(&e.channel);
    ASSERT_EQ(Refill(1), (std::vector<int>{3}));
    WAVEHDR* own = g_lastHeader;
    // A copy, since the buffer itself is what a wrong refill would overwrite.
    const Block queued = g_refills.back();

    // Includes the message numbers right beside MM_WOM_DONE, sent with a genuine header, so that
    // only the message can be the reason to ignore them.
    const UINT others[] = {WM_NULL, WM_KEYDOWN, WM_LBUTTONUP, MM_WOM_DONE - 1, MM_WOM_DONE + 1};
    for (UINT message : others) RunSound(message, reinterpret_cast<LPARAM>(own));
    int16_t small[4] = {11, 12, 13, 14};  // far shorter than a block
    WAVEHDR foreign{};
    foreign.lpData = reinterpret_cast<char*>(small);
    foreign.dwBufferLength = sizeof small;
    RunSound(MM_WOM_DONE, reinterpret_cast<LPARAM>(&foreign));
    RunSound(MM_WOM_DONE, 0);
    // One byte off a genuine header: the address must match exactly, not merely fall inside one.
    RunSound(MM_WOM_DONE, reinterpret_cast<LPARAM>(own) + 1);

    EXPECT_EQ(e.channel.block, 1u);
    EXPECT_EQ(std::memcmp(own->lpData, queued.data(), kSamples * 2), 0);
    EXPECT_EQ(small[0], 11);
    EXPECT_EQ(small[3], 14);
    // Level 4 is the second block, so none of the ignored calls used one up.
    EXPECT_EQ(Refill(1), (std::vector<int>{4}));
}

TEST_F(Speaker, ChannelsWithNothingToPlayAddNothingAndEnd) {
    // Real sound at level 500, so a block mixed in by mistake would be heard.
    std::vector<int16_t> three(3 * kSamples, 500);
    struct Case {
        const char* what;
        bool hasWave;
        bool hasSamples;
        uint32_t blockCount;
        uint32_t block;
    };
    const Case cases[] = {
        {"no wave", false, false, 3, 0},
        {"no samples", true, false, 3, 0},
        {"no blocks", true, true, 0, 0},
        {"position at the end", true, true, 3, 3},
        {"position far past it", true, true, 3, 0xFFFFFFFFu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Wave wave{c.blockCount, c.hasSamples ? three.data() : nullptr};
        SoundChannel effect{0, 0, c.hasWave ? &wave : nullptr};
        // A record of its own, because the effect and the background each move their own position.
        SoundChannel background = effect;
        ReviveSound(&effect);
        ReviveBGSound(&background);
        // Set after reviving, which puts the position back to 0. At 0xFFFFFFFF, adding one before
        // comparing with the block count would wrap to 0 and look valid.
        effect.block = background.block = c.block;
        EXPECT_EQ(Refill(1), (std::vector<int>{0}));
        EXPECT_EQ(effect.slot, 0);
        EXPECT_EQ(effect.block, 0u);
        EXPECT_EQ(background.block, 0u);
        // The background was dropped: a playable sound in the same record stays silent.
        Wave good{3, three.data()};
        background.wave = &good;
        EXPECT_EQ(Refill(1), (std::vector<int>{0}));
    }
}

TEST_F(Speaker, SlotsRewrittenWhilePlayingNeverReachOutsideTheTable) {
    TestSound a, b;
    Levels(&a, {20, 20});
    Levels(&b, {300});
    ReviveSound(&a.channel);
    // Far outside the four entries: stopping has to clear the field without using it as an index.
    a.channel.slot = 255;
    StopSound(&a.channel);
    EXPECT_EQ(a.channel.slot, 0);
    // One past the last entry, the nearest wrong value.
    b.channel.slot = 5;
    ReviveSound(&b.channel);  // entry 1 still holds a until the next refill
    EXPECT_EQ(b.channel.slot, 2);
    b.channel.slot = 200;
    CarrySound(&b.channel);  // mixed straight into the coming refill, then over
    EXPECT_EQ(b.channel.slot, 0);
    // Neither entry is named by its channel any more: both are emptied, unplayed.
    EXPECT_EQ(Refill(2), (std::vector<int>{300, 0}));
    ReviveSound(&a.channel);
    EXPECT_EQ(a.channel.slot, 1);
    // Entry 1 can be used again, and the sound starts from its first block.
    EXPECT_EQ(Refill(1), (std::vector<int>{20}));
}

TEST(SoundChannel, InitSoundBindsOnlyARealWave) {
    Wave former{1, nullptr}, next{2, nullptr};
    SoundChannel c{3, 7, &former};
    // A null wave is refused with 0, yet slot and position are cleared all the same and the former
    // wave stays bound.
    EXPECT_EQ(InitSound(&c, nullptr), 0);
    EXPECT_EQ(c.slot, 0);
    EXPECT_EQ(c.block, 0u);
    EXPECT_EQ(c.wave, &former);
    // Moved off 0 so that the reset by the successful call can be seen.
    c.block = 2;
    EXPECT_EQ(InitSound(&c, &next), 1);
    EXPECT_EQ(c.block, 0u);
    EXPECT_EQ(c.wave, &next);
}

// A plain TEST without the Speaker fixture, so InitSpeaker is not called here.
TEST(SoundChannel, WithoutOutputPlayCallsOnlyChangeTheTable) {
    std::vector<int16_t> samples(2 * kSamples, 9);
    Wave wave{2, samples.data()};
    SoundChannel c{};
    ASSERT_EQ(InitSound(&c, &wave), 1);
    ReviveSound(&c);
    EXPECT_EQ(c.slot, 1);
    RunSound(MM_WOM_DONE, 0);
    // The message names no header, so it refills nothing and the position stays.
    EXPECT_EQ(c.block, 0u);
    CarrySound(&c);  // no mixing block to add into
    // Two blocks, two calls: the position moves on even with nothing to mix into, and the second
    // call ends the sound and frees its entry.
    CarrySound(&c);
    EXPECT_EQ(c.slot, 0);
}

}  // namespace
