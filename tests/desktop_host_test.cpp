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
