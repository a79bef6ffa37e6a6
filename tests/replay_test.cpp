// Replay regressions: every recorded session in tests/replays/ (<name>.rec, written with --record
// from sessions/<name>.txt) is played back headless with the virtual clock on a scratch copy of
// the game folder, and what it produces is checked against <name>.expect: the hash of the screen
// at fixed clock times, of every file left in data/, and of all the audio played.
// GLISSARA_UPDATE_EXPECTED=1 (that exact value) writes this run's hashes as the new expectations
// and fails the run, since nothing was checked (see tests/replays/README.md).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "test_support.h"

namespace fs = std::filesystem;

namespace {

fs::path ReplayFolder() { return fs::path(GLISSARA_SOURCE_DIR) / "tests" / "replays"; }

// Runs while the test suites are being registered, so it takes the error_code form: a sessions
// folder that cannot be opened gives an empty list instead of throwing before any test starts.
std::vector<std::string> SessionNames() {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(ReplayFolder() / "sessions", ec))
        if (e.path().extension() == ".txt") names.push_back(e.path().stem().string());
    // Directory iteration has no defined order; sorting keeps the order of the generated tests the
    // same on every machine.
    std::sort(names.begin(), names.end());
    return names;
}

// A file that cannot be opened reads as an empty string, so callers that care check for existence
// themselves. Binary mode keeps every byte as stored, which the hashes taken through ReadBytes
// depend on.
std::string ReadText(const fs::path& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

std::vector<unsigned char> ReadBytes(const fs::path& path) {
    std::string text = ReadText(path);
    return std::vector<unsigned char>(text.begin(), text.end());
}

// 64-bit FNV-1a, as 16 hex digits.
std::string Hash(const unsigned char* data, size_t size, uint64_t h = 1469598103934665603ull) {
    // The product wraps modulo 2^64 by unsigned arithmetic. Empty input leaves h as it came in, so
    // an empty file still gets a valid 16-digit hash.
    for (size_t i = 0; i < size; i++) h = (h ^ data[i]) * 1099511628211ull;
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", (unsigned long long)h);
    return text;
}

// What a session asks for besides its events, in its comment lines.
struct Session {
    int64_t exitAfter = 20000;
    std::vector<int64_t> shots;
    // Pairs of source, relative to the replay folder, and destination, relative to the scratch
    // game folder.
    std::vector<std::pair<std::string, std::string>> copies;
};

// Stops at the first malformed directive and hands back that whole line in error; s may then be
// partly filled.
bool ParseSession(const std::string& text, Session* s, std::string* error) {
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string hash, word;
        words >> hash >> word;
        // The # must stand alone as the first word: "# shot 21000" is a directive, "#shot 21000"
        // is skipped like an event line. Unknown words after it pass as ordinary remarks, but a
        // remark that starts with shot, copy or exit-after is read as a directive and fails if its
        // arguments do not parse.
        if (hash != "#") continue;
        bool ok = true;
        if (word == "exit-after") {
            ok = (bool)(words >> s->exitAfter);
        } else if (word == "shot") {
            int64_t ms;
            ok = (bool)(words >> ms);
            if (ok) s->shots.push_back(ms);
        } else if (word == "copy") {
            std::string from, to;
            ok = (bool)(words >> from >> to);
            if (ok) s->copies.push_back({from, to});
        }
        if (!ok) return *error = line, false;
    }
    return true;
}

// The hash of a screenshot's size and pixels (8-bit RGB, as the platform writes it), so that it
// does not depend on how the PNG was compressed; empty when the file is no PNG.
std::string PixelHash(const std::vector<unsigned char>& file) {
    int w = 0, h = 0;
    std::vector<unsigned char> rgb;
    if (!test::DecodePng(file, &w, &h, &rgb)) return "";
    // The size is hashed first and its hash seeds that of the pixels. Otherwise a 2x3 and a 3x2
    // image with the same 18 bytes would hash alike.
    const std::string size = std::to_string(w) + "x" + std::to_string(h);
    return Hash(rgb.data(), rgb.size(),
                std::stoull(Hash((const unsigned char*)size.data(), size.size()), nullptr, 16));
}

// Expectation lines "<key...> HASH", by key ("shot 21000", "file data/cl_gm.cgd", "audio").
using Outcome = std::map<std::string, std::string>;

Outcome ParseExpectations(const std::string& text) {
    Outcome o;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty() || line[0] == '#') continue;
        // Keys contain spaces themselves, so the split is at the last one: "shot 21000 HASH" gives
        // the key "shot 21000". A line without a space is ignored, and a repeated key keeps its
        // last hash.
        size_t space = line.find_last_of(' ');
        if (space != std::string::npos) o[line.substr(0, space)] = line.substr(space + 1);
    }
    return o;
}

// Orders shots by time, then files, then the audio.
std::vector<std::string> OrderedKeys(const Outcome& o) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : o) keys.push_back(key);
    // The map sorts keys as text, which would put "shot 10000" before "shot 9000"; ranking by the
    // parsed number puts 9000 first. Files all share rank (1, 0) and fall back to name order.
    auto rank = [](const std::string& k) {
        return k.rfind("shot ", 0) == 0 ? std::make_pair(0, std::stoll(k.substr(5)))
                                        : std::make_pair(k == "audio" ? 2 : 1, 0ll);
    };
    std::stable_sort(keys.begin(), keys.end(), [&](const std::string& a, const std::string& b) {
        return rank(a) != rank(b) ? rank(a) < rank(b) : a < b;
    });
    return keys;
}

bool SameEvents(const std::vector<ScriptEvent>& a, const std::vector<ScriptEvent>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); i++)
        if (a[i].ms != b[i].ms || a[i].kind != b[i].kind || a[i].a != b[i].a || a[i].b != b[i].b)
            return false;
    return true;
}

class Replay : public testing::TestWithParam<std::string> {};

TEST_P(Replay, ProducesTheExpectedScreensFilesAndAudio) {
    const std::string name = GetParam();
    const fs::path sessionFile = ReplayFolder() / "sessions" / (name + ".txt");
    const fs::path recording = ReplayFolder() / (name + ".rec");
    const fs::path expectFile = ReplayFolder() / (name + ".expect");
    Session session;
    std::string error;
    ASSERT_TRUE(ParseSession(ReadText(sessionFile), &session, &error)) << "bad directive: " << error;

    // The recording must be of this session as it now stands.
    ASSERT_TRUE(fs::exists(recording)) << "no recording; run tests/replays/record.sh";
    std::vector<ScriptEvent> scripted, recorded;
    ASSERT_TRUE(PlatformParseScript(ReadText(sessionFile), sessionFile.string(), &scripted, &error)) << error;
    ASSERT_TRUE(PlatformParseScript(ReadText(recording), recording.string(), &recorded, &error)) << error;
    // Fatal and ahead of the update branch, so a stale recording cannot be used to refresh the
    // expectations.
    ASSERT_TRUE(SameEvents(scripted, recorded)) << name
                                                << ".rec is not a recording of its session; run "
                                                   "tests/replays/record.sh "
                                                << name;

    test::ScratchDir dir;
    const fs::path game = dir.path / "game";
    ASSERT_TRUE(fs::exists(fs::path(GLISSARA_GAMEDIR) / "picture"))
        << "the gamedata target makes the game folder";
    // The program writes into its game folder, so each test plays on a fresh copy and leaves the
    // built one unchanged.
    fs::copy(GLISSARA_GAMEDIR, game, fs::copy_options::recursive);
    // Without an overwrite option copy_file throws if the destination exists, so a session can add
    // files to the game folder but not replace them.
    for (const auto& c : session.copies) fs::copy_file(ReplayFolder() / c.first, game / c.second);
    const fs::path audio = dir.path / "audio.wav";
    std::vector<std::string> args = {
        "--headless",  "--virtual-clock",  "--gamepath",   game.string(),
        "--input",     recording.string(), "--exit-after", std::to_string(session.exitAfter),
        "--audio-out", audio.string()};
    // Each shot becomes an option and a value such as "21000:<scratch>/21000.png". The time names
    // the file, so the times within a session must be distinct.
    for (int64_t ms : session.shots)
        args.push_back("--screenshot"),
            args.push_back(std::to_string(ms) + ":" + (dir.path / (std::to_string(ms) + ".png")).string());
    test::RunResult r = test::RunProgram(std::string(GLISSARA_BINARY_DIR) + "/Glissara", args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");

    // This run's outcome, kept for a look in <build>/replays-actual/<name>/.
    const fs::path kept = fs::path(GLISSARA_BINARY_DIR) / "replays-actual" / name;
    // Clears what an earlier run left; the copy_file calls below would throw on files already
    // there.
    fs::remove_all(kept);
    fs::create_directories(kept);
    Outcome actual;
    for (int64_t ms : session.shots) {
        const fs::path shot = dir.path / (std::to_string(ms) + ".png");
        ASSERT_TRUE(fs::exists(shot)) << "no screenshot at " << ms << " ms (has the program ended?)";
        fs::copy_file(shot, kept / shot.filename());
        actual["shot " + std::to_string(ms)] = PixelHash(ReadBytes(shot));
        ASSERT_NE(actual["shot " + std::to_string(ms)], "") << "unreadable screenshot at " << ms;
    }
    // Covers files the program did not touch as well, so an unexpected change or deletion shows up
    // too.
    for (const auto& e : fs::directory_iterator(game / "data")) {
        const std::vector<unsigned char> bytes = ReadBytes(e.path());
        actual["file data/" + e.path().filename().string()] = Hash(bytes.data(), bytes.size());
        fs::copy_file(e.path(), kept / e.path().filename());
    }
    const std::vector<unsigned char> sound = ReadBytes(audio);
    // A plain WAV header takes 44 bytes, so anything longer holds sound data.
    ASSERT_GT(sound.size(), 44u) << "no audio captured";
    actual["audio"] = Hash(sound.data(), sound.size());
    fs::copy_file(audio, kept / "audio.wav");

    // Reached only after the fatal checks above, so a run that crashed or missed a screenshot does
    // not overwrite the expectations.
    if (test::UpdateExpectedRequested()) {
        std::ofstream out(expectFile, std::ios::trunc);
        out << "# What the replay of " << name
            << ".rec must produce (written by GLISSARA_UPDATE_EXPECTED=1):\n"
            << "# the pixels of the screen at each shot time, every file of data/ afterwards, all audio "
               "played.\n";
        for (const std::string& key : OrderedKeys(actual)) out << key << " " << actual[key] << "\n";
        // Closing flushes the buffer, so the check below also catches a write that fails only at
        // the end.
        out.close();
        ASSERT_TRUE((bool)out) << "cannot write " << expectFile;
        std::printf("rewrote %s\n", expectFile.string().c_str());
        // Fatal, so it returns here and the comparison below is not run.
        GTEST_FAIL() << "refreshed 1 file (" << expectFile.string()
                     << "), not tested; unset GLISSARA_UPDATE_EXPECTED to check it";
    }
    ASSERT_TRUE(fs::exists(expectFile)) << "no expectations; run with GLISSARA_UPDATE_EXPECTED=1";
    const Outcome expected = ParseExpectations(ReadText(expectFile));
    // This loop finds missing and differing results, the last one finds results nobody listed;
    // together they require the same set of keys. The failures are non-fatal, so one run reports
    // every difference.
    for (const std::string& key : OrderedKeys(expected)) {
        auto found = actual.find(key);
        if (found == actual.end()) {
            ADD_FAILURE() << key << ": expected but not produced";
            continue;
        }
        EXPECT_EQ(found->second, expected.at(key))
            << key << " differs (this run's files: " << kept.string() << ")";
    }
    for (const auto& [key, value] : actual)
        EXPECT_TRUE(expected.count(key)) << key << ": produced but not expected";
}

// The session's file name becomes the test's name, and GoogleTest accepts only letters, digits and
// underscores there.
INSTANTIATE_TEST_SUITE_P(Sessions, Replay, testing::ValuesIn(SessionNames()),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
