// Scripted runs of the desktop program for what its host adds around the game: fast-forward,
// the refusal of a folder that is no game folder, failed writes, the per-user data folder for a
// game folder that cannot be written, and one copy per data folder.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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
    ASSERT_TRUE(fs::exists(fs::path(GLISSARA_GAMEDIR) / "picture"))
        << "the gamedata target makes the game folder";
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
    std::vector<std::string> args = {"--headless",
                                     "--gamepath",
                                     (dir.path / "game").string(),
                                     "--input",
                                     (dir.path / (name + ".txt")).string(),
                                     "--exit-after",
                                     "8000"};
    for (int64_t ms : kShots)
        args.push_back("--screenshot"),
            args.push_back(std::to_string(ms) + ":" +
                           (dir.path / (name + std::to_string(ms) + ".png")).string());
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
    TimedRun fast = RunRealTime(
        dir, "fast", std::string("0 keydown 0x09\n4000 keyup 0x09\n4001 keydown 0x09\n") + kSetUpScript);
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
        test::RunResult r =
            test::RunProgram(kGame, {"--headless", "--virtual-clock", "--gamepath", game.string(), "--input",
                                     (dir.path / "save.txt").string(), "--exit-after", "103200",
                                     "--screenshot", "102400:" + menu, "--screenshot", "102800:" + after});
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

TEST(DesktopHost, AFolderThatIsNoGameFolderIsRefusedWithOneMessage) {
    test::ScratchDir dir;
    fs::create_directories(dir.path / "empty");
    fs::create_directories(dir.path / "nopictures" / "data");
    fs::create_directories(dir.path / "nopictures" / "sound");
    fs::copy(fs::path(GLISSARA_GAMEDIR) / "data", dir.path / "nopictures" / "data",
             fs::copy_options::recursive);
    const std::string config = (dir.path / "config").string();
    dir.Write("config/glissara/registry.ini", "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Apps\\GLISSARA]\nGAMEPATH=" +
                                                  (dir.path / "empty").string() + "\n");
    struct Case {
        const char* what;
        std::vector<std::string> env, args;
        std::string folder, problem;
    };
    const std::string missing = (dir.path / "missing").string(), empty = (dir.path / "empty").string(),
                      nopictures = (dir.path / "nopictures").string();
    const Case cases[] = {
        {"a --gamepath that does not exist", {}, {"--gamepath", missing}, missing, "does not exist"},
        {"an empty folder", {}, {"--gamepath", empty}, empty, "is not a game folder"},
        {"data and sounds but no pictures",
         {},
         {"--gamepath", nopictures},
         nopictures,
         "is not a game folder"},
        {"GLISSARA_GAMEPATH", {"GLISSARA_GAMEPATH=" + missing}, {}, missing, "does not exist"},
        {"the registry file", {}, {}, empty, "is not a game folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args = {"-u", "GLISSARA_GAMEPATH", "XDG_CONFIG_HOME=" + config};
        args.insert(args.end(), c.env.begin(), c.env.end());
        args.push_back(kGame);
        args.insert(args.end(), {"--headless", "--virtual-clock", "--exit-after", "60000"});
        args.insert(args.end(), c.args.begin(), c.args.end());
        test::RunResult r = test::RunProgram("/usr/bin/env", args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.err,
                  kGame + ": The game folder " + c.folder + " " + c.problem +
                      (c.problem == "does not exist" ? "" : " (it has no picture/ folder)") +
                      ".\nChoose the game folder with the option --gamepath DIR,\nthe environment variable "
                      "GLISSARA_GAMEPATH,\nor the value GAMEPATH in the registry file\n" +
                      config + "/glissara/registry.ini.\n");
    }
}

namespace {

// A run that may not write the given folders. A user other than root loses write permission on
// them (MakeReadOnly); root, whom permissions do not stop, runs the game in a mount namespace of
// its own where they are read-only bind mounts. (Running as another user instead would need every
// folder above the build tree to be open to that user.)
test::RunResult RunUnprivileged(const std::vector<std::string>& env, const std::vector<std::string>& args,
                                const std::vector<fs::path>& readOnly) {
    std::vector<std::string> all;
    if (geteuid() == 0) {
        all = {"--mount", "sh", "-c",
               "n=$1; shift; while [ \"$n\" -gt 0 ]; do mount --bind \"$1\" \"$1\" && "
               "mount -o remount,bind,ro \"$1\" || exit 125; shift; n=$((n - 1)); done; exec \"$@\"",
               "sh", std::to_string(readOnly.size())};
        for (const fs::path& folder : readOnly) all.push_back(folder.string());
        all.push_back("/usr/bin/env");
    }
    all.insert(all.end(), {"-u", "GLISSARA_GAMEPATH", "XDG_CONFIG_HOME=/nonexistent-glissara-config"});
    all.insert(all.end(), env.begin(), env.end());
    all.push_back(kGame);
    all.insert(all.end(), args.begin(), args.end());
    return test::RunProgram(geteuid() == 0 ? "unshare" : "/usr/bin/env", all);
}

// The game folder read-only, as a copy in a system folder or a build tree of another user is.
void MakeReadOnly(const fs::path& folder) {
    for (auto& e : fs::recursive_directory_iterator(folder))
        fs::permissions(e.path(), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
    fs::permissions(folder, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
}

void MakeWritable(const fs::path& folder) {
    fs::permissions(folder, fs::perms::owner_write, fs::perm_options::add);
    for (auto& e : fs::recursive_directory_iterator(folder))
        fs::permissions(e.path(), fs::perms::owner_write, fs::perm_options::add);
}

}  // namespace

TEST(DesktopHost, AGameFolderThatCannotBeWrittenKeepsItsDataInTheUserFolder) {
    test::ScratchDir dir;
    const fs::path game = dir.path / "game", xdg = dir.path / "xdg";
    CopyGameFolder(game);
    const auto shipped = ReadBytes(game / "data" / "cl_gm.cgd");
    ASSERT_EQ(shipped.size(), 2u);
    fs::create_directories(xdg);
    fs::permissions(xdg, fs::perms::all);
    dir.Write("toggle.txt", "9000 down 100 130\n9100 up 100 130\n9600 quit\n");
    dir.Write("level.txt", "5000 down 205 114\n5100 up 205 114\n6200 down 104 148\n6300 up 104 148\n");
    MakeReadOnly(game);
    const std::vector<std::string> args = {"--headless", "--virtual-clock",
                                           "--gamepath", game.string(),
                                           "--input",    (dir.path / "toggle.txt").string()};
    // The effects switch toggled: the new settings are the user's; toggled again in a second run,
    // they are read back from there.
    test::RunResult first = RunUnprivileged({"XDG_DATA_HOME=" + xdg.string()}, args, {game});
    const auto mine = ReadBytes(xdg / "glissara" / "data" / "cl_gm.cgd");
    test::RunResult second = RunUnprivileged({"XDG_DATA_HOME=" + xdg.string()}, args, {game});
    const auto again = ReadBytes(xdg / "glissara" / "data" / "cl_gm.cgd");
    MakeWritable(game);
    EXPECT_EQ(first.exitCode, 0) << first.err;
    EXPECT_EQ(first.err, "");
    ASSERT_EQ(mine.size(), 2u);
    EXPECT_EQ(mine[0], shipped[0] ? 0 : 1);
    EXPECT_EQ(mine[1], shipped[1]);
    EXPECT_EQ(second.exitCode, 0) << second.err;
    EXPECT_EQ(second.err, "");
    EXPECT_EQ(again, std::vector<unsigned char>({(unsigned char)(shipped[0] ? 1 : 0), shipped[1]}));
    EXPECT_EQ(ReadBytes(game / "data" / "cl_gm.cgd"), shipped);
}

TEST(DesktopHost, WritesThatFailInBothFoldersAreReported) {
    test::ScratchDir dir;
    const fs::path game = dir.path / "game", locked = dir.path / "locked";
    CopyGameFolder(game);
    fs::create_directories(locked);
    dir.Write("toggle.txt", "9000 down 100 130\n9100 up 100 130\n9600 quit\n");
    dir.Write("level.txt", "5000 down 205 114\n5100 up 205 114\n6200 down 104 148\n6300 up 104 148\n");
    struct Case {
        const char* what;
        std::string script, file;
        const char* exitAfter;
    };
    const Case cases[] = {
        {"the effects switch", (dir.path / "toggle.txt").string(), "cl_gm.cgd", "60000"},
        {"a new high score", std::string(GLISSARA_SOURCE_DIR) + "/tests/regress/versus_match_end.txt",
         "cl_score.csd", "30000"},
        {"the computer's level", (dir.path / "level.txt").string(), "cl_lv.cgd", "7000"},
    };
    const auto before = ReadBytes(game / "data" / "cl_score.csd");
    MakeReadOnly(game);
    MakeReadOnly(locked);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::RunResult r = RunUnprivileged({"XDG_DATA_HOME=" + locked.string()},
                                            {"--headless", "--virtual-clock", "--gamepath", game.string(),
                                             "--input", c.script, "--exit-after", c.exitAfter},
                                            {game, locked});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.err, "Writing file : Fail: " + game.string() + "\\data\\" + c.file + "\n");
    }
    MakeWritable(locked);
    MakeWritable(game);
    EXPECT_EQ(ReadBytes(game / "data" / "cl_score.csd"), before);
    EXPECT_TRUE(fs::is_empty(locked));
}

namespace {

pid_t Spawn(const std::vector<std::string>& argv) { return test::StartProgram(argv, "", ""); }

}  // namespace

TEST(DesktopHost, ASecondCopyOnTheSameDataFolderIsRefused) {
    test::ScratchDir dir;
    const fs::path game = dir.path / "game", other = dir.path / "other";
    CopyGameFolder(game);
    CopyGameFolder(other);
    // The first copy in real time: its screenshot at 50 ms says that it has started.
    const fs::path started = dir.path / "started.png";
    pid_t first = Spawn({kGame, "--headless", "--gamepath", game.string(), "--exit-after", "6000",
                         "--screenshot", "50:" + started.string()});
    test::ProgramGuard guard{first};
    for (int i = 0; i < 400 && !fs::exists(started); i++) usleep(50000);
    ASSERT_TRUE(fs::exists(started)) << "the first copy did not start";
    const std::vector<std::string> quick = {"--headless", "--virtual-clock", "--exit-after", "100",
                                            "--gamepath"};
    auto run = [&](const std::string& folder) {
        std::vector<std::string> args = quick;
        args.push_back(folder);
        return test::RunProgram(kGame, args);
    };
    test::RunResult second = run(game.string() + "/");
    test::RunResult elsewhere = run(other.string());
    int status = -1;
    status = test::WaitProgram(first);
    test::RunResult after = run(game.string());
    EXPECT_EQ(second.exitCode, 1);
    EXPECT_EQ(second.err, kGame + ": The game is already running on the data folder " + game.string() +
                              "/data.\nClose it before starting another.\n");
    EXPECT_EQ(elsewhere.exitCode, 0) << elsewhere.err;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(after.exitCode, 0) << after.err;
}
