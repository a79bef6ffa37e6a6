// glissara-sim match with outside engines: the example engine's match and its log, engines that
// break the protocol losing with the reason named and leaving no process behind, and the same
// lines for the same seeds whatever the number of workers.
#include <gtest/gtest.h>

#include <unistd.h>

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

#ifdef HAVE_JSON

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

std::string SimPath() { return std::string(GLISSARA_BINARY_DIR) + "/glissara-sim"; }

std::string Source(const char* path) { return std::string(GLISSARA_SOURCE_DIR) + "/" + path; }

// The engine gets the simulator's own path as an argument. The match line repeats this whole
// string as the side's name, so the test below compares it verbatim with the output.
std::string ExampleEngine() {
    return "engine:python3 " + Source("examples/simple_engine.py") + " --sim " + SimPath();
}

// The marker goes last on the command line, where ProcessesWith looks for it. It must hold no
// space, or it would be split over two arguments and never be found whole.
std::string FaultyEngine(const std::string& mode, const std::string& marker) {
    return "engine:python3 " + Source("tests/engines/faulty_engine.py") + " " + mode + " " + marker;
}

test::RunResult Match(const std::vector<std::string>& arguments) {
    std::vector<std::string> args = {"match"};
    args.insert(args.end(), arguments.begin(), arguments.end());
    return test::RunProgram(SimPath(), args);
}

// A line that is not JSON makes json::parse throw, which gtest reports as a failure of the running
// test. Empty text gives no lines, so callers check the count before they index.
std::vector<json> JsonLines(const std::string& text) {
    std::vector<json> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(json::parse(line));
    return lines;
}

// The processes whose command line holds marker (the faulty engine's children carry it).
int ProcessesWith(const std::string& marker) {
    int found = 0;
    // /proc also lists entries that are not processes, and a process may end between the listing
    // and the open. In both cases the stream reads nothing, and an empty string cannot contain the
    // marker.
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc")) {
        // The kernel separates the arguments in cmdline with NUL bytes. The iterators copy them
        // into the string like any other byte, so the search also reaches the later arguments.
        std::ifstream in(entry.path() / "cmdline", std::ios::binary);
        std::string cmdline((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (cmdline.find(marker) != std::string::npos) found++;
    }
    return found;
}

// A line's totals are the sums of its ends, and its winner follows from them unless a fault names
// the loser.
void ExpectLineAddsUp(const json& line) {
    // Each end is a pair, red's points first. For example [[2,0],[0,3],[1,0]] adds up to 3 : 3,
    // which must be reported as a tie.
    int red = 0, blue = 0;
    for (const json& end : line["ends"]) {
        red += end[0].get<int>();
        blue += end[1].get<int>();
    }
    EXPECT_EQ(line["redTotal"].get<int>(), red) << line;
    EXPECT_EQ(line["blueTotal"].get<int>(), blue) << line;
    // A fault outranks the score: if red breaks the protocol while leading 4 : 0, the winner must
    // still be blue. The totals above must add up either way.
    if (line.contains("fault")) {
        EXPECT_EQ(line["winner"], line["fault"]["side"] == "red" ? "blue" : "red") << line;
    } else {
        EXPECT_EQ(line["winner"], red > blue ? "red" : red < blue ? "blue" : "tie") << line;
    }
}

}  // namespace

TEST(ShotSimEngine, TheExampleEnginePlaysNormalAndItsLogReplays) {
    GLISSARA_REQUIRE_SIM(SimPath());
    test::ScratchDir logs;
    test::RunResult r = Match({"--red", ExampleEngine(), "--blue", "NORMAL", "--ends", "3", "--seed", "3",
                               "--match-log", logs.path.string(), "--engine-log", logs.path.string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::vector<json> lines = JsonLines(r.out);
    // One match without --matches prints its own line and no summary. This is an ASSERT because
    // lines[0] is read next.
    ASSERT_EQ(lines.size(), 1u) << r.out;
    const json& line = lines[0];
    EXPECT_EQ(line["seed"], 3);
    EXPECT_EQ(line["red"], ExampleEngine());
    EXPECT_EQ(line["blue"], "NORMAL");
    EXPECT_EQ(line["ends"].size(), 3u);
    EXPECT_FALSE(line.contains("fault")) << line;
    ExpectLineAddsUp(line);

    // The log's name carries the match's seed, here 3.
    const fs::path log = logs.path / "match-3.jsonl";
    std::ifstream in(log);
    std::string setUp;
    ASSERT_TRUE((bool)std::getline(in, setUp));
    // The first line of the log records an outside engine as the level ENGINE, not by its command.
    EXPECT_NE(setUp.find("\"levels\":{\"blue\":\"NORMAL\",\"red\":\"ENGINE\"}"), std::string::npos) << setUp;
    test::RunResult replay = test::RunProgram(SimPath(), {"replay", log.string()});
    EXPECT_EQ(replay.exitCode, 0) << replay.out << replay.err;
    // Three ends of 16 deliveries make 48, so the replay has to confirm the engine's shots as well
    // as NORMAL's.
    EXPECT_NE(replay.out.find("48 deliveries agree"), std::string::npos) << replay.out;
}

// Each engine breaks the protocol at its third shot in the even seed's match, then plays the odd
// seed's match as it should. Every one of them starts a child that would sleep for ten minutes.
TEST(ShotSimEngine, FaultyEnginesLoseWithTheReasonAndLeaveNothingRunning) {
    GLISSARA_REQUIRE_SIM(SimPath());
    struct Case {
        // Passed to the faulty engine as its first argument and also made part of the marker.
        const char* mode;
        const char* reason;  // how the fault's reason starts; null: no fault
    };
    // The two time limits named here are the --shot-time and --match-time given below, so they
    // must change together.
    const Case cases[] = {
        {"silent", "late: no shot within 2000 ms"},
        {"slow", "late: the match's time (5000 ms) ran out"},
        {"junk", "junk: not JSON"},
        {"twice", "junk: wrote \"{"},
        {"range", "bad shot: shot.power is out of range"},
        {"exits", "ended: exited with status 3 before ready line"},
        {"crash", "crashed: killed by signal 11"},
        {"flood", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // The mode keeps one case's leftovers from being counted in the next, and the process id
        // keeps out those of another test run going on at the same time.
        const std::string marker = std::string("glissara-engine-test-") + c.mode + "-" + std::to_string(getpid());
        test::ScratchDir logs;
        // Two matches from seed 10 are seeds 10 and 11: the even one brings the fault, the odd one
        // shows that a fresh match is not touched by it.
        test::RunResult r = Match({"--red", FaultyEngine(c.mode, marker), "--blue", "EASY", "--ends", "1", "--seed",
                                   "10", "--matches", "2", "--shot-time", "2000", "--match-time", "5000",
                                   "--engine-log", logs.path.string()});
        // A match lost by a fault is still a result, so the program itself must end with 0.
        ASSERT_EQ(r.exitCode, 0) << r.err;
        std::vector<json> lines = JsonLines(r.out);
        // Two match lines, then the summary line.
        ASSERT_EQ(lines.size(), 3u) << r.out;
        for (int k = 0; k < 2; k++) ExpectLineAddsUp(lines[k]);
        if (c.reason) {
            ASSERT_TRUE(lines[0].contains("fault")) << lines[0];
            EXPECT_EQ(lines[0]["fault"]["side"], "red");
            // rfind with position 0 can match only at the start of the string, so 0 means that the
            // reason begins as named and npos that it does not. What follows the prefix is left
            // open.
            EXPECT_EQ(lines[0]["fault"]["reason"].get<std::string>().rfind(c.reason, 0), 0u) << lines[0];
            EXPECT_EQ(lines[0]["winner"], "blue");
        } else {
            EXPECT_FALSE(lines[0].contains("fault")) << lines[0];
        }
        EXPECT_FALSE(lines[1].contains("fault")) << lines[1];
        const json& summary = lines[2]["summary"];
        EXPECT_EQ(summary["blue"].get<int>() + summary["red"].get<int>() + summary["tie"].get<int>(), 2);
        // Only the even seed's match can have a fault, hence 1 of the 2, or 0 for the engine whose
        // reason is null.
        EXPECT_EQ(summary["faults"]["red"], c.reason ? 1 : 0) << summary;
        EXPECT_EQ(summary["faults"]["blue"], 0) << summary;
        // The simulator has exited by now, so whatever still carries the marker has been left
        // behind.
        EXPECT_EQ(ProcessesWith(marker), 0) << "an engine's process outlived its match";
        // Standard error is kept apart from the protocol, and capped.
        EXPECT_LE(fs::file_size(logs.path / "10-red.log"), 1024u * 1024u + 100u);
    }
}

TEST(ShotSimEngine, TheSameEnginesAndSeedsGiveTheSameLinesWithAnyWorkers) {
    GLISSARA_REQUIRE_SIM(SimPath());
    const std::string marker = "glissara-engine-test-plain-" + std::to_string(getpid());
    std::vector<std::string> args = {"--red", ExampleEngine(), "--blue", FaultyEngine("plain", marker), "--ends",
                                     "1", "--seed", "21", "--matches", "3"};
    test::RunResult one = Match(args);
    ASSERT_EQ(one.exitCode, 0) << one.err;
    std::vector<json> lines = JsonLines(one.out);
    ASSERT_EQ(lines.size(), 4u) << one.out;
    for (int k = 0; k < 3; k++) {
        // Seeds count up by one from --seed, and the lines come in that order: 21, 22, 23.
        EXPECT_EQ(lines[k]["seed"], 21 + k);
        EXPECT_FALSE(lines[k].contains("fault")) << lines[k];
        ExpectLineAddsUp(lines[k]);
    }
    // Added to the same argument list, so the number of workers is the only difference between the
    // two runs.
    args.insert(args.end(), {"--jobs", "3"});
    test::RunResult three = Match(args);
    ASSERT_EQ(three.exitCode, 0) << three.err;
    // The whole text is compared, summary and order included: a worker that finishes early must
    // not get its line printed ahead of a lower seed.
    EXPECT_EQ(three.out, one.out);
    EXPECT_EQ(ProcessesWith(marker), 0);
}

#endif
