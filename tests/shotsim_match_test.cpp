// glissara-sim match: whole computer-against-computer matches, their lines for fixed seeds
// against the committed expectations, the same lines whatever the number of workers or of HARD's
// threads, totals and winners that add up, and the refusal of bad arguments.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "test_support.h"

#if __has_include(<nlohmann/json.hpp>)
#include <nlohmann/json.hpp>
#define HAVE_JSON 1
#endif

namespace {

namespace fs = std::filesystem;

std::string SimPath() { return std::string(GLISSARA_BINARY_DIR) + "/glissara-sim"; }

test::RunResult Match(const std::vector<std::string>& arguments) {
    std::vector<std::string> args = {"match"};
    args.insert(args.end(), arguments.begin(), arguments.end());
    return test::RunProgram(SimPath(), args);
}

// getline drops the newline, and a newline at the very end adds no empty line: "a\nb\n" gives two
// entries. The counts below rely on this.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The runs whose output is committed: NORMAL against EASY over three ends and three seeds on two
// workers, and one end of HARD against NORMAL (HARD is slow under the sanitizers).
struct ExpectedRun {
    // Written as a "# name" heading above the run's output, so renaming a run changes the
    // committed file.
    const char* name;
    std::vector<std::string> arguments;
};
// The outputs are joined in this order into a single file, so moving an entry also means
// refreshing the expectations.
const ExpectedRun kRuns[] = {
    {"normal_easy",
     {"--red", "NORMAL", "--blue", "EASY", "--ends", "3", "--seed", "5", "--matches", "3", "--jobs", "2"}},
    {"hard_normal", {"--red", "HARD", "--blue", "NORMAL", "--ends", "1", "--seed", "8"}},
};

}  // namespace

TEST(ShotSimMatch, FixedSeedsGiveTheCommittedLines) {
    GLISSARA_REQUIRE_SIM(SimPath());
    const fs::path expectFile = fs::path(GLISSARA_SOURCE_DIR) / "tests" / "regress" / "sim_match.txt";
    // Everything is gathered before the file is touched: if one run fails, the ASSERT below leaves
    // the test and the old expectations stay as they were.
    std::string actual;
    for (const ExpectedRun& run : kRuns) {
        test::RunResult r = Match(run.arguments);
        ASSERT_EQ(r.exitCode, 0) << run.name << ": " << r.err;
        actual += std::string("# ") + run.name + "\n" + r.out;
    }
    if (test::UpdateExpectedRequested()) {
        std::ofstream out(expectFile, std::ios::trunc);
        out << actual;
        // Closing flushes the buffered text, so a write that fails only at that point still shows
        // in the stream's state checked next.
        out.close();
        ASSERT_TRUE((bool)out) << "cannot write " << expectFile;
        // A refresh ends in a failure on purpose: with the variable left set, the test would
        // otherwise compare nothing and still pass.
        GTEST_FAIL() << "refreshed 1 file (" << expectFile.string()
                     << "), not tested; unset GLISSARA_UPDATE_EXPECTED to check it";
    }
    std::ifstream in(expectFile);
    ASSERT_TRUE((bool)in) << "no expectations; run with GLISSARA_UPDATE_EXPECTED=1";
    std::stringstream expected;
    expected << in.rdbuf();
    EXPECT_EQ(actual, expected.str());
}

TEST(ShotSimMatch, WorkersChangeNothingAndEveryLineAddsUp) {
    GLISSARA_REQUIRE_SIM(SimPath());
    test::RunResult pooled = Match({"--red", "EASY", "--blue", "NORMAL", "--ends", "2", "--seed", "41",
                                    "--matches", "4", "--jobs", "3"});
    ASSERT_EQ(pooled.exitCode, 0) << pooled.err;
    std::vector<std::string> lines = Lines(pooled.out);
    // Four match lines and the summary, which stands last.
    ASSERT_EQ(lines.size(), 5u) << pooled.out;
    // Seeds 41 to 44 are played again one at a time, each in a process of its own, and must give
    // the line that the pool of three workers gave.
    for (int k = 0; k < 4; k++) {
        test::RunResult one =
            Match({"--red", "EASY", "--blue", "NORMAL", "--ends", "2", "--seed", std::to_string(41 + k)});
        ASSERT_EQ(one.exitCode, 0) << one.err;
        // Lines cut the newline off, so it is put back. A single match prints no summary, which
        // lets its whole output be compared with one line.
        EXPECT_EQ(one.out, lines[(size_t)k] + "\n") << "seed " << 41 + k;
    }
#ifdef HAVE_JSON
    // Tallied from the match lines, to be held against the program's own summary at the end.
    int wins[3] = {0, 0, 0};  // red, blue, tie
    for (int k = 0; k < 4; k++) {
        nlohmann::json j = nlohmann::json::parse(lines[(size_t)k]);
        EXPECT_EQ(j["seed"], 41 + k);
        EXPECT_EQ(j["red"], "EASY");
        EXPECT_EQ(j["blue"], "NORMAL");
        ASSERT_EQ(j["ends"].size(), 2u);
        int red = 0, blue = 0;
        for (const auto& end : j["ends"]) {
            red += end[0].get<int>();
            blue += end[1].get<int>();
            // In curling only one side can score in an end. A blank end, 0 : 0, passes too, as
            // only one of the two has to be 0.
            EXPECT_TRUE(end[0].get<int>() == 0 || end[1].get<int>() == 0) << "both sides scored in one end";
        }
        EXPECT_EQ(j["redTotal"], red);
        EXPECT_EQ(j["blueTotal"], blue);
        std::string winner = red > blue ? "red" : red < blue ? "blue" : "tie";
        EXPECT_EQ(j["winner"], winner);
        // The index follows the order of wins: red 0, blue 1, tie 2.
        wins[winner == "red" ? 0 : winner == "blue" ? 1 : 2]++;
    }
    nlohmann::json summary = nlohmann::json::parse(lines[4]);
    EXPECT_EQ(summary["summary"]["red"], wins[0]);
    EXPECT_EQ(summary["summary"]["blue"], wins[1]);
    EXPECT_EQ(summary["summary"]["tie"], wins[2]);
#endif
}

TEST(ShotSimMatch, HardsThreadsChangeNoLine) {
    GLISSARA_REQUIRE_SIM(SimPath());
    const std::vector<std::string> match = {"--red", "HARD",   "--blue", "HARD",      "--ends",
                                            "1",     "--seed", "12",     "--matches", "2"};
    // Works on a copy of the common arguments, so the options of one call do not pile up in the
    // next.
    auto with = [&](std::vector<std::string> more) {
        std::vector<std::string> args = match;
        args.insert(args.end(), more.begin(), more.end());
        return Match(args);
    };
    // The run on one thread is the reference for the others.
    test::RunResult one = with({"--threads", "1"});
    ASSERT_EQ(one.exitCode, 0) << one.err;
    // Two matches and the summary. Without this check, runs that all printed nothing would count
    // as equal.
    ASSERT_EQ(Lines(one.out).size(), 3u) << one.out;
    // First more threads alone, then more threads inside each of two workers, where both kinds of
    // parallel work meet.
    for (const std::vector<std::string>& more : {std::vector<std::string>{"--threads", "4"},
                                                 std::vector<std::string>{"--threads", "4", "--jobs", "2"}}) {
        test::RunResult r = with(more);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, one.out) << more[1] << (more.size() > 2 ? " with jobs" : "");
    }
}

TEST(ShotSimMatch, BadArgumentsAreRefused) {
    GLISSARA_REQUIRE_SIM(SimPath());
    struct Case {
        std::vector<std::string> arguments;
        // The option that the error message must name, so that a refusal for some other reason
        // does not pass.
        const char* named;
    };
    // Apart from the last group's engine and time options, the rows probe edges: --threads is
    // refused at 0 and at 65, --jobs without --matches. Three matches from seed 4294967294 would
    // need 4294967296, one more than 32 bits can hold. An engine with a blank command is refused
    // for either side.
    const Case cases[] = {
        {{"--blue", "EASY", "--ends", "3", "--seed", "1"}, "--red"},
        {{"--red", "MEDIUM", "--blue", "EASY", "--ends", "3", "--seed", "1"}, "--red"},
        {{"--red", "HARD", "--blue", "EASY", "--ends", "11", "--seed", "1"}, "--ends"},
        {{"--red", "HARD", "--blue", "EASY", "--ends", "3", "--seed", "-1"}, "--seed"},
        {{"--red", "HARD", "--blue", "EASY", "--ends", "3"}, "--seed"},
        {{"--red", "HARD", "--blue", "EASY", "--ends", "3", "--seed", "1", "--jobs", "2"}, "--jobs"},
        {{"--red", "HARD", "--blue", "EASY", "--ends", "3", "--seed", "1", "--speed", "2"}, "--speed"},
        {{"--red", "HARD", "--blue", "EASY", "--ends", "3", "--seed", "1", "--threads", "0"}, "--threads"},
        {{"--red", "HARD", "--blue", "EASY", "--ends", "3", "--seed", "1", "--threads", "65"}, "--threads"},
        {{"--red", "HARD", "--blue", "EASY", "--ends", "3", "--seed", "4294967294", "--matches", "3"}, "--matches"},
        {{"--red", "engine:", "--blue", "EASY", "--ends", "3", "--seed", "1"}, "--red"},
        {{"--red", "HARD", "--blue", "engine:  ", "--ends", "3", "--seed", "1"}, "--blue"},
        {{"--red", "HARD", "--blue", "EASY", "--ends", "3", "--seed", "1", "--shot-time", "0"}, "--shot-time"},
        {{"--red", "HARD", "--blue", "EASY", "--ends", "3", "--seed", "1", "--match-time", "x"}, "--match-time"},
        {{"--red", "HARD", "--blue", "EASY", "--ends", "3", "--seed", "1", "--engine-log", "/nonexistent/logs"},
         "--engine-log"},
    };
    for (const Case& c : cases) {
        test::RunResult r = Match(c.arguments);
        // A refusal has three parts: exit status 2, nothing on standard output that a reader of
        // match lines could take for a result, and the option's name on standard error.
        EXPECT_EQ(r.exitCode, 2) << c.named;
        EXPECT_EQ(r.out, "") << c.named;
        EXPECT_NE(r.err.find(c.named), std::string::npos) << r.err;
    }
    // The last seed that fits is played, not wrapped to 0.
    test::RunResult last = Match({"--red", "EASY", "--blue", "EASY", "--ends", "1", "--seed", "4294967294",
                                  "--matches", "2"});
    ASSERT_EQ(last.exitCode, 0) << last.err;
    std::vector<std::string> lines = Lines(last.out);
    ASSERT_EQ(lines.size(), 3u) << last.out;
    // Seed 4294967295 is 2^32 - 1, the second match of this run. The start of the line is compared
    // as text, so the check also runs in a build without the JSON library.
    EXPECT_EQ(lines[1].rfind("{\"seed\":4294967295,", 0), 0u) << lines[1];
}

TEST(ShotSimMatch, HelpIsAskedForByAnyCommand) {
    GLISSARA_REQUIRE_SIM(SimPath());
    // The second entry lacks --blue, --ends and --seed: asking for help must win over the
    // complaint about missing arguments.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"match", "--help"},
                                                 std::vector<std::string>{"match", "--red", "EASY", "-h"},
                                                 std::vector<std::string>{"deliver", "--help"},
                                                 std::vector<std::string>{"--help"}}) {
        test::RunResult r = test::RunProgram(SimPath(), args);
        EXPECT_EQ(r.exitCode, 0) << args[0] << " " << args[1] << ": " << r.err;
        // The usage must be the first thing on standard output, since rfind from position 0
        // matches only there.
        EXPECT_EQ(r.out.rfind("usage: glissara-sim", 0), 0u) << r.out;
        EXPECT_NE(r.out.find("engine:COMMAND"), std::string::npos);
    }
}

// Each side plays at its own level, checked by what the levels do rather than by committed lines:
// HARD beats EASY nearly always, so the side given HARD wins nearly every match, either way round.
TEST(ShotSimMatch, EachSidePlaysTheLevelItWasGiven) {
    GLISSARA_REQUIRE_SIM(SimPath());
    // Playing both ways round catches levels that are swapped or applied to both sides, which a
    // single arrangement could miss.
    for (bool hardIsRed : {true, false}) {
        const char* red = hardIsRed ? "HARD" : "EASY";
        const char* blue = hardIsRed ? "EASY" : "HARD";
        test::RunResult run = Match({"--red", red, "--blue", blue, "--ends", "2", "--seed", "11", "--matches", "6",
                                     "--jobs", "3"});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        int hardWins = 0, matches = 0;
        for (const std::string& line : Lines(run.out)) {
            // The summary line has no seed, so it is passed over and not counted as a match.
            if (line.find("\"seed\"") == std::string::npos) continue;
            matches++;
            EXPECT_NE(line.find(std::string("\"red\":\"") + red + "\""), std::string::npos) << line;
            EXPECT_NE(line.find(std::string("\"blue\":\"") + blue + "\""), std::string::npos) << line;
            // The winner is named by colour, so the colour to look for changes with the side that
            // HARD plays.
            if (line.find(std::string("\"winner\":\"") + (hardIsRed ? "red" : "blue") + "\"") != std::string::npos)
                hardWins++;
        }
        EXPECT_EQ(matches, 6) << run.out;
        // One upset in six is allowed, so a change in the play that costs HARD a single match does
        // not fail the test.
        EXPECT_GE(hardWins, 5) << "HARD as " << (hardIsRed ? "red" : "blue") << ":\n" << run.out;
    }
}
