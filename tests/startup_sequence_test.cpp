// Start-up: the whole sequence on the generated game folder, its failures, the logo intro's
// length and early end, the speaker that cannot open, and the time the asset loading takes.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "files/high_scores.h"
#include "files/settings_and_scores.h"
#include "screens/title_menu.h"
#include "screens_support.h"
#include "stage/assets.h"
#include "stage/flow.h"
#include "stage/sound_switches.h"
#include "training/lessons_file.h"

namespace {

int CountOf(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) n++;
    return n;
}

struct Outcome {
    int started;
    std::string messages;
    int64_t clockAfter;
};

// Start-up on a copy of the game folder with one file removed (none when empty).
Outcome StartWithout(const std::string& removed, screens_test::StartedGame* game) {
    screens_test::CopyGameFolder(game->dir);
    if (!removed.empty()) screens_test::RemoveFile(game->dir, removed);
    game->window = screens_test::OpenGameWindow(game->dir);
    testing::internal::CaptureStderr();
    game->started = StartUp(game->window);
    return {game->started, testing::internal::GetCapturedStderr(), PlatformClockMs()};
}

}  // namespace

TEST(StartUp, LoadsEverythingAndOpensTheTitle) {
    screens_test::StartedGame game;
    Outcome o = StartWithout("", &game);
    ASSERT_EQ(o.started, 1) << o.messages;
    EXPECT_EQ(o.messages, "");
    // A sample of every kind of slot, from both groups.
    EXPECT_EQ(Assets.TitleMenuFrames.frameCount, 17u);
    EXPECT_EQ(Assets.VersusSetupFrames.frameCount, 24u);
    EXPECT_EQ(Assets.StoneFrames.frameCount, 120u);
    EXPECT_EQ(Assets.SheetImage.width, 240u);
    EXPECT_EQ(Assets.SheetImage.height, 1975u);
    EXPECT_NE(Assets.RankingFont.pixels, nullptr);
    EXPECT_NE(Assets.MatchFont.pixels, nullptr);
    EXPECT_EQ(Assets.TitleMusicChannel.wave, &Assets.TitleMusicWave);
    EXPECT_EQ(Assets.EndScoringChannel.wave, &Assets.EndScoringWave);
    EXPECT_NE(Assets.EndScoringWave.samples, nullptr);
    // The data files, the palettes; the loading picture lives only during start-up.
    EXPECT_EQ(
        std::string(SettingsAndScores.HighScoreTable[0].name, SettingsAndScores.HighScoreTable[0].name + 11),
        std::string("maxglissara"));
    EXPECT_EQ(LessonPlayable(0), 1);
    EXPECT_NE(Assets.TitleBarPalette.colours[255] | Assets.TitleBarPalette.colours[1], 0);
    EXPECT_EQ(Assets.LoadingPicture.pixels, nullptr);

    OpenTitle();
    EXPECT_EQ(Flow.GameScreen, TitleMenu);
    const uint16_t* display = PlatformDisplayPixels();
    ASSERT_NE(display, nullptr);
    int lit = 0;
    for (int i = 0; i < 240 * 320; i++) lit += display[i] != 0;
    EXPECT_GT(lit, 240 * 300);
}

TEST(StartUp, MissingFiles) {
    struct Case {
        const char* removed;
        int started;
        int openFailBoxes;
        const char* named;
    };
    const Case cases[] = {
        // Announced and loaded: one box from the sizing pass, one from the load.
        {"picture/cl_stn.msf", 0, 2, "cl_stn.msf"},
        // Announced only: silently skipped, never loaded.
        {"sound/gm_rk_mv.mwf", 1, 0, ""},
        // A sound is skipped silently in the sizing pass, then fails to load.
        {"sound/gm_scr.mwf", 0, 1, "gm_scr.mwf"},
        {"data/cl_gm.cgd", 0, 1, "cl_gm.cgd"},
        {"data/cl_score.csd", 0, 1, "cl_score.csd"},
        {"data/cl_trai.ctd", 0, 1, "cl_trai.ctd"},
        {"picture/cl_sp.mpf", 0, 1, "cl_sp.mpf"},
        {"picture/cl_int_tb.mpf", 0, 1, "cl_int_tb.mpf"},
        {"picture/qv_int1_ld.mif", 0, 2, "qv_int1_ld.mif"},
        // The logo is skipped after its box; start-up goes on.
        {"picture/qv_int1.msf", 1, 2, "qv_int1.msf"},
        {"picture/qv_int1.mpf", 1, 1, "qv_int1.mpf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.removed);
        EXPECT_TRUE(screens_test::InChild([&] {
            screens_test::StartedGame game;
            Outcome o = StartWithout(c.removed, &game);
            bool ok = o.started == c.started &&
                      CountOf(o.messages, "Open file : Fail: ") == c.openFailBoxes &&
                      (c.openFailBoxes == 0 || CountOf(o.messages, c.named) == c.openFailBoxes);
            if (!ok) fprintf(stderr, "started %d, messages:\n%s\n", o.started, o.messages.c_str());
            return ok;
        }));
    }
}

TEST(StartUp, ProgramEndsWithZeroWhenStartUpFails) {
    test::ScratchDir dir;
    screens_test::CopyGameFolder(dir);
    screens_test::RemoveFile(dir, "picture/cl_stn.msf");
    test::RunResult r =
        test::RunProgram(std::string(GLISSARA_BINARY_DIR) + "/Glissara",
                         {"--headless", "--virtual-clock", "--gamepath", dir.path.string(), "--exit-after",
                          "20000", "--screenshot-on-exit", (dir.path / "end.png").string()});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(CountOf(r.err, "Open file : Fail: "), 2) << r.err;
}

TEST(StartUp, LogoIntroLengthAndEarlyEnd) {
    struct Case {
        const char* what;
        std::string script;
        int64_t endsFrom, endsTo;  // clock at the end of start-up (loading takes no clock time)
    };
    const Case cases[] = {
        {"no input: 38 frames 101 ms apart", "", 38 * 101, 38 * 101 + 2},
        {"a tap", "500 down 100 100\n600 up 100 100\n", 500, 502},
        {"a key", "700 keydown 0x0D\n", 700, 702},
        {"pen moves do not end it", "300 move 10 10\n310 move 20 20\n", 38 * 101, 38 * 101 + 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(screens_test::InChild([&] {
            test::ScratchDir dir;
            screens_test::CopyGameFolder(dir);
            HWND window = screens_test::OpenWindowWithScript(dir, c.script);
            int started = StartUp(window);
            int64_t now = PlatformClockMs();
            bool ok = started == 1 && now >= c.endsFrom && now <= c.endsTo && !PlatformSoundFilePlaying();
            if (!ok) fprintf(stderr, "started %d, clock %lld\n", started, (long long)now);
            return ok;
        }));
    }
}

TEST(StartUp, WithoutASoundDeviceTheTitleOpensSilent) {
    test::ScratchDir dir;
    screens_test::CopyGameFolder(dir);
    HWND window = screens_test::OpenGameWindow(dir);
    // Someone else holds the one waveform output.
    WAVEFORMATEX format{WAVE_FORMAT_PCM, 1, 11025, 22050, 2, 16, 0};
    HWAVEOUT other = nullptr;
    ASSERT_EQ(waveOutOpen(&other, WAVE_MAPPER, &format, 0, 0, 0), MMSYSERR_NOERROR);
    RegisterScreenTicks();
    testing::internal::CaptureStderr();
    const int started = StartUp(window);
    const std::string messages = testing::internal::GetCapturedStderr();
    ASSERT_EQ(started, 1) << messages;
    EXPECT_EQ(messages, "Error: Check your sound device!!\n");  // the library's one message
    OpenTitle();
    EXPECT_EQ(Flow.GameScreen, TitleMenu);
    ZulSleep(1000);
    EXPECT_EQ(Assets.TitleMusicChannel.block, 0u);  // nothing is mixed
}

TEST(StartUp, TitleMusicStartsOnlyWithMusicOn) {
    const std::vector<unsigned char> settings[] = {{0, 1}, {1, 0}};
    for (const auto& bytes : settings) {
        EXPECT_TRUE(screens_test::InChild([&] {
            screens_test::StartedGame game;
            screens_test::CopyGameFolder(game.dir);
            game.dir.Write("data/cl_gm.cgd", bytes);
            game.window = screens_test::OpenGameWindow(game.dir);
            if (StartUp(game.window) != 1) return false;
            ZulSleep(1000);
            bool playing = Assets.TitleMusicChannel.block > 0;
            return GetEffectsOn() == bytes[0] && GetMusicOn() == bytes[1] && playing == (bytes[1] != 0);
        })) << (int)bytes[0]
            << (int)bytes[1];
    }
}

// The loading of both asset groups, in wall time (with the virtual clock): the logo is ended by
// a key at once, so start-up is the sizing pass, the data files and the two groups.
TEST(StartUp, LoadingTime) {
    test::ScratchDir dir;
    screens_test::CopyGameFolder(dir);
    HWND window = screens_test::OpenWindowWithScript(dir, "0 keydown 0x0D\n");
    ASSERT_NE(window, nullptr);
    auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(StartUp(window), 1);
    auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    RecordProperty("StartUpWallMs", std::to_string(ms));
    printf("start-up without the logo intro: %.1f ms wall time\n", ms);
    EXPECT_LT(PlatformClockMs(), 5);
}
