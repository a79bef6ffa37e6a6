// The settings file and the two switches: the bytes as read, toggles that rewrite the file, and
// the music switch acting on the title music at once.
#include <gtest/gtest.h>

#include <vector>

#include "files/settings.h"
#include "screens_support.h"
#include "stage/assets.h"
#include "stage/sound_switches.h"

TEST(SettingsFile, BytesAsRead) {
    struct Case {
        std::vector<unsigned char> bytes;
        uint8_t effects, music;
    };
    const Case cases[] = {
        {{0, 1}, 0, 1}, {{1, 0}, 1, 0},    {{7, 0}, 7, 0},  // any non-zero byte counts as on
        {{0}, 0, 1},                                        // a short file: the switch without its byte is on
        {{}, 1, 1},     {{0, 0, 9}, 0, 0},                  // bytes after the two are not read
    };
    for (const Case& c : cases) {
        test::ScratchDir dir;
        dir.Write("data/cl_gm.cgd", c.bytes);
        screens_test::StartFiles(dir);
        ASSERT_EQ(ReadSettings(), 1);
        EXPECT_EQ(GetEffectsOn(), c.effects) << c.bytes.size();
        EXPECT_EQ(GetMusicOn(), c.music) << c.bytes.size();
    }
}

TEST(SettingsFile, MissingFileFailsWithItsBox) {
    test::ScratchDir dir;
    screens_test::StartFiles(dir);
    testing::internal::CaptureStderr();
    EXPECT_EQ(ReadSettings(), 0);
    std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_EQ(messages, "Open file : Fail: " + dir.path.string() + "\\data\\cl_gm.cgd\n");
    // It is part of the installation: reading never creates it.
    EXPECT_FALSE(std::filesystem::exists(dir.path / "data" / "cl_gm.cgd"));
}

TEST(SettingsFile, TogglesStoreZeroOrOneAndRewriteTheFile) {
    test::ScratchDir dir;
    dir.Write("data/cl_gm.cgd", std::vector<unsigned char>{7, 1});
    screens_test::StartFiles(dir);
    ASSERT_EQ(ReadSettings(), 1);
    ToggleEffects();
    EXPECT_EQ(dir.Read("data/cl_gm.cgd"), (std::vector<unsigned char>{0, 1}));
    ToggleEffects();
    EXPECT_EQ(dir.Read("data/cl_gm.cgd"), (std::vector<unsigned char>{1, 1}));
    ToggleMusic();
    EXPECT_EQ(dir.Read("data/cl_gm.cgd"), (std::vector<unsigned char>{1, 0}));
    EXPECT_EQ(GetMusicOn(), 0);
}

TEST(SettingsFile, MusicSwitchStopsAndRestartsTheTitleMusic) {
    screens_test::StartedGame game;
    screens_test::StartGame(&game);
    ASSERT_EQ(game.started, 1);
    // The shipped settings have music on: the title music plays from the end of start-up.
    ZulSleep(1000);
    EXPECT_GT(Assets.TitleMusicChannel.block, 0u);
    ToggleMusic();
    uint32_t stoppedAt = Assets.TitleMusicChannel.block;
    ZulSleep(1000);
    EXPECT_EQ(Assets.TitleMusicChannel.block, stoppedAt);
    ToggleMusic();
    EXPECT_EQ(Assets.TitleMusicChannel.block, 0u);  // from its beginning
    ZulSleep(1000);
    EXPECT_GT(Assets.TitleMusicChannel.block, 0u);
    EXPECT_EQ(game.dir.Read("data/cl_gm.cgd"), (std::vector<unsigned char>{1, 1}));
}

// Both switches are off until the settings file is read, so nothing sounds before start-up has
// read it; in one process this runs after the tests above have switched them on.
TEST(SettingsFile, SwitchesOffUntilTheFileIsRead) {
    EXPECT_EQ(GetEffectsOn(), 0);
    EXPECT_EQ(GetMusicOn(), 0);
}
