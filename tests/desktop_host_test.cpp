// Scripted runs of the desktop program for what its host adds around the game: fast-forward,
// the refusal of a folder that is no game folder, failed writes, the per-user data folder for a
// game folder that cannot be written, and one copy per data folder.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "test_support.h"

namespace fs = std::filesystem;

namespace {

const std::string kGame = std::string(GLISSARA_BINARY_DIR) + "/Glissara";

std::vector<unsigned char> ReadBytes(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(f)), {});
}

void CopyGameFolder(const fs::path& to) {
    ASSERT_TRUE(fs::exists(fs::path(GLISSARA_GAMEDIR) / "picture")) << "the gamedata target makes the game folder";
    fs::copy(GLISSARA_GAMEDIR, to, fs::copy_options::recursive);
}

// The title, the versus set-up opened, its first buttons and OK: screens that move every tick.
const char* kSetUpScript =
    "5000 down 205 114\n5100 up 205 114\n6000 down 102 95\n6100 up 102 95\n"
    "6200 down 102 95\n6300 up 102 95\n7400 down 200 152\n7500 up 200 152\n";
const int64_t kShots[] = {3000, 5050, 6250, 7450, 7900};

struct TimedRun {
    test::RunResult result;
    double wallSeconds;
    std::vector<std::vector<unsigned char>> shots;
};

// A real-time run (no virtual clock) of the script until clock time 8000.
TimedRun RunRealTime(const test::ScratchDir& dir, const std::string& name, const std::string& script) {
    dir.Write(name + ".txt", script);
    std::vector<std::string> args = {"--headless", "--gamepath", (dir.path / "game").string(), "--input",
                                     (dir.path / (name + ".txt")).string(), "--exit-after", "8000"};
    for (int64_t ms : kShots)
        args.push_back("--screenshot"),
            args.push_back(std::to_string(ms) + ":" + (dir.path / (name + std::to_string(ms) + ".png")).string());
    const auto start = std::chrono::steady_clock::now();
    TimedRun run;
    run.result = test::RunProgram(kGame, args);
    run.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (int64_t ms : kShots) run.shots.push_back(ReadBytes(dir.path / (name + std::to_string(ms) + ".png")));
    return run;
}

}  // namespace

TEST(DesktopHost, TabHeldRunsTheClockFourTimesAsFastWithTheSameScreens) {
    test::ScratchDir dir;
    CopyGameFolder(dir.path / "game");
    TimedRun normal = RunRealTime(dir, "normal", kSetUpScript);
    ASSERT_EQ(normal.result.exitCode, 0) << normal.result.err;
    // Tab (0x09) down from the start, up and down again in the middle: the game never sees it.
    TimedRun fast = RunRealTime(dir, "fast", std::string("0 keydown 0x09\n4000 keyup 0x09\n4001 keydown 0x09\n") +
                                                 kSetUpScript);
    ASSERT_EQ(fast.result.exitCode, 0) << fast.result.err;
    for (size_t i = 0; i < normal.shots.size(); i++) {
        SCOPED_TRACE(kShots[i]);
        ASSERT_FALSE(normal.shots[i].empty());
        EXPECT_EQ(normal.shots[i], fast.shots[i]);
    }
    EXPECT_NE(normal.shots[1], normal.shots[3]);  // the run does go somewhere
    // Real time: 8 s of clock cannot pass in less wall time; held, it cannot pass in less than a
    // quarter of that, and (start-up aside) takes about that.
    EXPECT_GE(normal.wallSeconds, 8.0);
    EXPECT_GE(fast.wallSeconds, 1.99);
    EXPECT_LT(fast.wallSeconds, normal.wallSeconds * 0.5)
        << "held: " << fast.wallSeconds << " s, not held: " << normal.wallSeconds << " s";
    printf("8 s of clock: %.2f s of wall time, %.2f s with Tab held\n", normal.wallSeconds, fast.wallSeconds);
}

namespace {

// The script of a match against the computer up to the in-match menu's save (102500 down,
// 102600 up) and a little beyond.
std::string SaveScript() {
    std::ifstream f(std::string(GLISSARA_SOURCE_DIR) + "/tests/regress/versus_save_resume.txt");
    std::string line, script;
    while (std::getline(f, line)) {
        if (!line.empty() && line[0] != '#' && std::stoll(line) > 102600) break;
        script += line + "\n";
    }
    return script;
}

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
    return n;
}

}  // namespace

TEST(DesktopHost, AFailedSaveShowsItsBoxAndNoSavedFrame) {
    test::ScratchDir dir;
    dir.Write("save.txt", SaveScript());
    struct Run {
        std::string err;
        std::vector<unsigned char> menu, afterRelease;
    };
    auto play = [&](const std::string& name, bool failing) {
        const fs::path game = dir.path / name;
        CopyGameFolder(game);
        // A folder where the save would go: the new file can be written but never take its place.
        if (failing) fs::create_directory(game / "data" / "save.csd");
        const std::string menu = (dir.path / (name + "-menu.png")).string();
        const std::string after = (dir.path / (name + "-after.png")).string();
        test::RunResult r = test::RunProgram(
            kGame, {"--headless", "--virtual-clock", "--gamepath", game.string(), "--input",
                    (dir.path / "save.txt").string(), "--exit-after", "103200", "--screenshot", "102400:" + menu,
                    "--screenshot", "102800:" + after});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return Run{r.err, ReadBytes(menu), ReadBytes(after)};
    };
    Run saved = play("good", false), failed = play("bad", true);
    ASSERT_FALSE(saved.menu.empty());
    ASSERT_FALSE(failed.menu.empty());
    EXPECT_EQ(saved.err, "");
    EXPECT_TRUE(fs::is_regular_file(dir.path / "good" / "data" / "save.csd"));
    // The good save shows the saved frame for a second; the failed one its box, and the menu as
    // it was before the press.
    EXPECT_EQ(saved.menu, failed.menu);
    EXPECT_NE(saved.afterRelease, saved.menu);
    EXPECT_EQ(failed.afterRelease, failed.menu);
    EXPECT_EQ(Count(failed.err, "Writing file : Fail: "), 1u) << failed.err;
    EXPECT_NE(failed.err.find("Writing file : Fail: " + (dir.path / "bad").string() + "\\data\\save.csd\n"),
              std::string::npos)
        << failed.err;
    EXPECT_TRUE(fs::is_directory(dir.path / "bad" / "data" / "save.csd"));
}
