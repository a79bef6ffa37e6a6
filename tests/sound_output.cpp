// A generated MWF sound played through the library's output and the platform's headless
// waveform device, heard in the --audio-out capture.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ravlib.h"
#include "sound_writer.h"
#include "test_support.h"

namespace {

LRESULT PlayerWindow(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    RunSound(message, lParam);
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Dispatches every message until the clock reaches ms.
void PumpUntil(int64_t ms) {
    while (PlatformClockMs() < ms) {
        MSG m;
        if (!PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE)) continue;
        GetMessageW(&m, nullptr, 0, 0);
        DispatchMessageW(&m);
    }
}

uint32_t U32(const std::vector<unsigned char>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | (uint32_t)b[at + 3] << 24;
}

HWND MakeWindow() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = PlayerWindow;
    wc.lpszClassName = u"SoundPlayer";
    EXPECT_NE(RegisterClassW(&wc), 0u);
    return CreateWindowExW(0, u"SoundPlayer", u"SoundPlayer", 0, 0, 0, 240, 320, nullptr, nullptr, nullptr,
                           nullptr);
}

TEST(SoundOutput, LoadedSoundIsCapturedAfterTheTwoSilentBlocks) {
    test::ScratchDir dir;
    std::vector<int16_t> tone(2750);  // two and a half blocks: the last one is padded with silence
    for (size_t i = 0; i < tone.size(); ++i) tone[i] = (int16_t)((int)(i * 131 % 12001) - 6000);
    std::vector<uint8_t> file;
    ASSERT_TRUE(formats::MakeMwf(tone, &file));
    dir.Write("sound/tone.mwf", file);

    PlatformOptions options;
    options.headless = true;
    options.virtualClock = true;
    options.gamePathSet = true;
    options.gamePath = dir.path.string();
    options.audioOut = (dir.path / "played.wav").string();
    std::string error;
    ASSERT_TRUE(PlatformInit(options, &error)) << error;

    ASSERT_EQ(OpenRegFile(nullptr, u"\\SOFTWARE\\Apps\\GLISSARA"), 1);
    CheckMWF(u"tone.mwf");
    ASSERT_EQ(CreateHeapMemory(0), 1);
    ASSERT_EQ(CreateLoadMemory(204800), 1);
    Wave wave{};
    ASSERT_EQ(LoadMWF(u"tone.mwf", &wave), 1);
    ReleaseLoadMemory();
    HWND window = MakeWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(InitSpeaker(window), 1);
    SoundChannel channel{};
    ASSERT_EQ(InitSound(&channel, &wave), 1);
    ReviveSound(&channel);
    PumpUntil(800);  // eight blocks' worth
    EXPECT_EQ(channel.slot, 0);
    PlatformShutdown();

    const std::vector<unsigned char> wav = dir.Read("played.wav");
    ASSERT_GE(wav.size(), 44u);
    ASSERT_EQ(std::memcmp(wav.data(), "RIFF", 4), 0);
    ASSERT_EQ(U32(wav, 40), wav.size() - 44);
    std::vector<int16_t> played((wav.size() - 44) / 2);
    std::memcpy(played.data(), wav.data() + 44, played.size() * 2);
    // Silence A and B, the sound's three blocks, then silence again, with no gap anywhere.
    ASSERT_GE(played.size(), 7u * 1100);
    std::vector<int16_t> expected(2200, 0);
    expected.insert(expected.end(), tone.begin(), tone.end());
    expected.resize(played.size(), 0);
    for (size_t i = 0; i < played.size(); ++i) ASSERT_EQ(played[i], expected[i]) << "sample " << i;
}

TEST(SoundOutput, SecondSetUpFailsWithTheDeviceMessageAndKeepsTheFirst) {
    test::StartHeadless("");
    HWND window = MakeWindow();
    ASSERT_EQ(InitSpeaker(window), 1);
    std::vector<int16_t> samples(1100, 1234);
    Wave wave{1, samples.data()};
    SoundChannel channel{};
    ASSERT_EQ(InitSound(&channel, &wave), 1);
    ReviveSound(&channel);
    testing::internal::CaptureStderr();
    EXPECT_EQ(InitSpeaker(window), 0);  // the platform has one output, already open
    const std::string shown = testing::internal::GetCapturedStderr();
    EXPECT_NE(shown.find("Error: Check your sound device!!"), std::string::npos) << shown;
    EXPECT_EQ(channel.slot, 1);  // the table was not emptied
    PumpUntil(150);              // the first refill still plays the effect
    EXPECT_EQ(channel.slot, 0);
}

}  // namespace
