// Harness runs of the real program: a two-player end through the stylus, the match-end key, the
// results board and its OK button, and a lesson's demonstration and repeat, against the committed
// screenshots of tests/regress (refresh them deliberately when the pictures are meant to change).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "test_support.h"

namespace fs = std::filesystem;

static std::string Slurp(const fs::path& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

static void RunScript(const std::string& name, const std::vector<int>& times, int exitAfter) {
    fs::path regress = fs::path(GLISSARA_SOURCE_DIR) / "tests" / "regress";
    test::ScratchDir dir;
    // A game folder of its own: two copies of the game on one data folder refuse each other.
    const fs::path game = dir.path / "game";
    fs::copy(GLISSARA_GAMEDIR, game, fs::copy_options::recursive);
    std::vector<std::string> args = {"--headless", "--virtual-clock", "--gamepath", game.string(),
                                     "--input",    (regress / (name + ".txt")).string(),
                                     "--exit-after", std::to_string(exitAfter)};
    for (int t : times) {
        args.push_back("--screenshot");
        args.push_back(std::to_string(t) + ":" + (dir.path / (std::to_string(t) + ".png")).string());
    }
    test::RunResult r = test::RunProgram(std::string(GLISSARA_BINARY_DIR) + "/Glissara", args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const bool update = test::UpdateExpectedRequested();
    for (int t : times) {
        fs::path expected = regress / (name + "_" + std::to_string(t) + ".png");
        std::string got = Slurp(dir.path / (std::to_string(t) + ".png"));
        ASSERT_FALSE(got.empty()) << "no screenshot at " << t;
        if (update) {
            fs::copy_file(dir.path / (std::to_string(t) + ".png"), expected, fs::copy_options::overwrite_existing);
            std::printf("rewrote %s\n", expected.string().c_str());
            continue;
        }
        EXPECT_TRUE(got == Slurp(expected)) << name << " differs at " << t << " from " << expected;
    }
    if (update) ADD_FAILURE() << "refreshed " << times.size() << " files, not tested; unset GLISSARA_UPDATE_EXPECTED";
}

// 195600: the fifth delivery's set-up with the score board open; 716000: the end's scoring with
// its numeral and prompt; 757000: "red team win." with the match-end key's table (13 : 14);
// 766000: the title after OK.
TEST(ShotRegress, TwoPlayerEndMatchEndKeyResultsAndBackToTheTitle) {
    RunScript("two_player_end", {195600, 716000, 757000, 766000}, 768000);
}

// 15500: the demonstration's hand on the plus button with the spin set; 70000: the player's own
// repeat running with its readouts.
TEST(ShotRegress, LessonDemonstrationThenThePlayersRepeat) {
    RunScript("lesson_draw_around_guard", {15500, 70000}, 71000);
}
