// Regression runs of the real program: every script in tests/regress/screens/ is played headless
// with the virtual clock on a scratch copy of the game folder, and its screenshots are compared
// with the committed images in its expected/ folder. GLISSARA_UPDATE_EXPECTED=1 (that exact value)
// writes the images of this run as the new expected ones and fails the run, since nothing was
// compared (see tests/regress/screens/README.md).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "screens_support.h"

namespace fs = std::filesystem;

namespace {

fs::path RegressFolder() { return fs::path(GLISSARA_SOURCE_DIR) / "tests" / "regress" / "screens"; }

std::vector<std::string> ScriptNames() {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(RegressFolder(), ec))
        if (entry.path().extension() == ".txt") names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

struct Shot {
    int64_t ms;
    std::string name;
};

struct ExpectedFile {
    std::string target;
    std::vector<unsigned char> bytes;
};

// What a script asks for besides its input events, in comment lines: "# shot MS NAME", "# gone MS"
// (the program has ended before MS), "# exit-after MS", "# copy FIXTURE TARGET" (into the game
// folder before the run), "# expect-file TARGET HEX" (the file's bytes after the run).
struct Directives {
    std::vector<Shot> shots;
    std::vector<int64_t> gone;
    int64_t exitAfter = 20000;
    std::vector<std::pair<std::string, std::string>> copies;
    std::vector<ExpectedFile> files;
};

bool ParseDirectives(const std::string& text, Directives* d, std::string* error) {
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string hash, word;
        words >> hash >> word;
        if (hash != "#") continue;
        if (word == "shot") {
            Shot s;
            if (!(words >> s.ms >> s.name)) return *error = line, false;
            d->shots.push_back(s);
        } else if (word == "gone") {
            int64_t ms;
            if (!(words >> ms)) return *error = line, false;
            d->gone.push_back(ms);
        } else if (word == "exit-after") {
            if (!(words >> d->exitAfter)) return *error = line, false;
        } else if (word == "copy") {
            std::string from, to;
            if (!(words >> from >> to)) return *error = line, false;
            d->copies.push_back({from, to});
        } else if (word == "expect-file") {
            ExpectedFile f;
            std::string hex;
            if (!(words >> f.target >> hex) || hex.size() % 2) return *error = line, false;
            for (size_t i = 0; i < hex.size(); i += 2)
                f.bytes.push_back((unsigned char)std::stoi(hex.substr(i, 2), nullptr, 16));
            d->files.push_back(f);
        }
    }
    return true;
}

std::vector<unsigned char> ReadBytes(const fs::path& path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

class Regression : public testing::TestWithParam<std::string> {};

TEST_P(Regression, ScreensMatchTheExpectedImages) {
    const std::string name = GetParam();
    const fs::path script = RegressFolder() / (name + ".txt");
    std::ifstream in(script);
    std::stringstream text;
    text << in.rdbuf();
    Directives d;
    std::string error;
    ASSERT_TRUE(ParseDirectives(text.str(), &d, &error)) << "bad directive: " << error;

    test::ScratchDir dir;
    fs::path game = dir.path / "game";
    fs::create_directories(game);
    ASSERT_TRUE(fs::exists(screens_test::GameFolder() / "picture"))
        << "the gamedata target makes the game folder";
    fs::copy(screens_test::GameFolder(), game, fs::copy_options::recursive);
    for (const auto& c : d.copies) fs::copy_file(RegressFolder() / c.first, game / c.second);

    std::vector<std::string> args = {
        "--headless", "--virtual-clock", "--gamepath",   game.string(),
        "--input",    script.string(),   "--exit-after", std::to_string(d.exitAfter)};
    for (const Shot& s : d.shots)
        args.push_back("--screenshot"),
            args.push_back(std::to_string(s.ms) + ":" + (dir.path / (s.name + ".png")).string());
    for (int64_t ms : d.gone)
        args.push_back("--screenshot"),
            args.push_back(std::to_string(ms) + ":" +
                           (dir.path / ("gone" + std::to_string(ms) + ".png")).string());
    test::RunResult r = test::RunProgram(std::string(GLISSARA_BINARY_DIR) + "/Glissara", args);
    EXPECT_EQ(r.exitCode, 0) << r.err;

    const bool update = test::UpdateExpectedRequested();
    int refreshed = 0;
    const fs::path actualFolder = fs::path(GLISSARA_BINARY_DIR) / "regress-actual";
    fs::create_directories(actualFolder);
    for (const Shot& s : d.shots) {
        SCOPED_TRACE(s.name);
        const fs::path shot = dir.path / (s.name + ".png");
        const std::string file = name + "-" + s.name + ".png";
        ASSERT_TRUE(fs::exists(shot)) << "no screenshot at " << s.ms << " ms";
        fs::copy_file(shot, actualFolder / file, fs::copy_options::overwrite_existing);
        const fs::path expected = RegressFolder() / "expected" / file;
        if (update) {
            fs::copy_file(shot, expected, fs::copy_options::overwrite_existing);
            std::printf("rewrote %s\n", expected.string().c_str());
            refreshed++;
            continue;
        }
        std::string difference = test::ComparePngFiles(shot, expected);
        EXPECT_EQ(difference, "") << file << " (this run's image: " << (actualFolder / file).string() << ")";
    }
    for (int64_t ms : d.gone)
        EXPECT_FALSE(fs::exists(dir.path / ("gone" + std::to_string(ms) + ".png")))
            << "still running at " << ms;
    for (const ExpectedFile& f : d.files) EXPECT_EQ(ReadBytes(game / f.target), f.bytes) << f.target;
    if (update)
        ADD_FAILURE() << "refreshed " << refreshed << " files, not tested; unset GLISSARA_UPDATE_EXPECTED "
                      << "to compare the screens";
}

// Only the exact value 1 refreshes: a leftover GLISSARA_UPDATE_EXPECTED=0 (or "yes", or empty)
// must still check the goldens instead of silently overwriting them.
TEST(GoldenRefresh, OnlyTheExactValueOneAsksForARefresh) {
    const char* before = std::getenv("GLISSARA_UPDATE_EXPECTED");
    const std::string saved = before ? before : "";
    const struct {
        const char* value;
        bool refresh;
    } cases[] = {{"1", true}, {"0", false}, {"", false}, {"yes", false}, {"true", false}, {"01", false}, {"1 ", false}};
    for (const auto& c : cases) {
        setenv("GLISSARA_UPDATE_EXPECTED", c.value, 1);
        EXPECT_EQ(test::UpdateExpectedRequested(), c.refresh) << "'" << c.value << "'";
    }
    unsetenv("GLISSARA_UPDATE_EXPECTED");
    EXPECT_FALSE(test::UpdateExpectedRequested());
    if (before) setenv("GLISSARA_UPDATE_EXPECTED", saved.c_str(), 1);
}

// One regression script run by a child of this test binary with GLISSARA_UPDATE_EXPECTED=0: it
// compares (and passes) and leaves the committed image untouched.
TEST(GoldenRefresh, AZeroRunComparesAndRewritesNothing) {
    const fs::path expected = RegressFolder() / "expected" / "quit-closing.png";
    ASSERT_TRUE(fs::exists(expected));
    const auto writtenBefore = fs::last_write_time(expected);
    const fs::path self = fs::read_symlink("/proc/self/exe");
    test::RunResult r = test::RunProgram(
        "/usr/bin/env", {"GLISSARA_UPDATE_EXPECTED=0", self.string(),
                         "--gtest_filter=Scripts/Regression.ScreensMatchTheExpectedImages/quit"});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("[  PASSED  ] 1 test"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("rewrote"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("refreshed"), std::string::npos) << r.out;
    EXPECT_TRUE(fs::last_write_time(expected) == writtenBefore) << "the committed image was rewritten";
}

INSTANTIATE_TEST_SUITE_P(Scripts, Regression, testing::ValuesIn(ScriptNames()),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
