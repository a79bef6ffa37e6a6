// glissara-sim end to end: JSON scenarios through the built program, its output against the
// same shots run in this process, and its refusal of bad input.
#include <string>
#include <utility>
#include <vector>

#include "computer/computer_record.h"
#include "computer/shot_selection.h"
#include "match/headless_delivery.h"
#include "match_fixture.h"
#include "stage/match_state.h"
#include "test_support.h"

#if __has_include(<nlohmann/json.hpp>)
#include <nlohmann/json.hpp>
// Without the JSON header the tests that parse the program's answers drop out, and only the one on
// refused input is built, since it compares plain text.
#define HAVE_JSON 1
#endif

#include <filesystem>

using namespace matchtest;

namespace {

std::string SimPath() { return std::string(GLISSARA_BINARY_DIR) + "/glissara-sim"; }

// environment: assignments put before the program on the shell's command line.
test::RunResult RunSim(const std::string& command, const std::string& input,
                       const std::string& environment = "") {
    test::ScratchDir dir;
    dir.Write("in.json", input);
    // A shell is needed for the environment assignment in front and the redirection behind. The
    // two paths stand in double quotes so that a space does not split them; command stands bare,
    // because "deliver --batch --jobs 3" has to come apart into four words.
    std::string line =
        environment + " \"" + SimPath() + "\" " + command + " < \"" + (dir.path / "in.json").string() + "\"";
    return test::RunProgram("/bin/sh", {"-c", line});
}

// Splits at each newline and drops it. A final newline adds no empty line, and a last line without
// one still counts: an "a", a blank line and a "b" give three entries, and an empty text gives
// none. A comparison with a run's raw output therefore has to put the newline back.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0, end;
    while ((end = text.find('\n', start)) != std::string::npos) {
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

}  // namespace

#ifdef HAVE_JSON
using nlohmann::json;

// Each scenario is written twice, as JSON for the program and as numbers for this process, and the
// two have to be kept in step by hand. The stones and the first team are read from the JSON
// itself, so only the delivery number, the shot and the sweep are doubled.
TEST(MatchShotSim, DeliverMatchesTheInProcessSimulation) {
    GLISSARA_REQUIRE_SIM(SimPath());
    struct Scenario {
        const char* json;
        int number;
        float power, spin, aimX, aimY;
        int sweepMode, sweepStrength;
    } scenarios[] = {
        {R"({"stones":[],"deliveryNumber":1,"firstTeam":0,"power":9.6,"spin":23,"aimX":100,"aimY":1700})", 1,
         9.6f, 23.0f, 100.0f, 1700.0f, 0, 0},
        {R"({"stones":[{"slot":0,"team":0,"x":119,"y":1742,"spinFrame":3.5},{"slot":1,"team":1,"x":90,"y":1700}],
             "deliveryNumber":3,"firstTeam":0,"power":16,"spin":14,"aimX":119,"aimY":1742})",
         3, 16.0f, 14.0f, 119.0f, 1742.0f, 0, 0},
        {R"({"stones":[{"slot":0,"team":1,"x":100,"y":1650}],"deliveryNumber":2,"firstTeam":1,"power":8.5,
             "spin":12,"aimX":125,"aimY":1730,"sweep":{"mode":2,"strength":60}})",
         2, 8.5f, 12.0f, 125.0f, 1730.0f, 2, 60},
    };
    for (const Scenario& s : scenarios) {
        test::RunResult run = RunSim("deliver", s.json);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        json out = json::parse(run.out);

        // MatchState is shared by the whole process, so what the scenario before left in it has to
        // go before this one is set up.
        ResetMatch();
        json in = json::parse(s.json);
        PrepareShot(s.number, (uint8_t)in["firstTeam"].get<int>(), s.power, s.spin, s.aimX, s.aimY);
        for (const json& st : in["stones"]) {
            PlaceStone(st["slot"], (uint8_t)st["team"].get<int>(), st["x"].get<float>(),
                       st["y"].get<float>());
            MatchState.Stones[st["slot"].get<int>()].spinFrame = st.value("spinFrame", 0.0f);
        }
        // Mode 0 marks a scenario whose JSON has no sweep; then no sweep is set here either, and
        // RunDeliveryHeadless gets 0 as its first argument.
        if (s.sweepMode) SetComputerSweep((uint8_t)s.sweepMode, s.sweepStrength);
        HeadlessDeliveryResult result;
        RunDeliveryHeadless(s.sweepMode ? 1 : 0, 100000, &result);

        EXPECT_EQ(out["runningTicks"].get<int>(), result.runningTicks);
        // The release takes 95 ticks in all three scenarios, though their powers run from 8.5 to
        // 16.
        EXPECT_EQ(out["releaseTicks"].get<int>(), 95);
        EXPECT_EQ(out["hitOccurred"].get<int>(), MatchState.HitOccurred);
        ASSERT_EQ(out["stones"].size(), 16u);
        for (int slot = 0; slot < 16; slot++) {
            const json& st = out["stones"][slot];
            const Stone& want = MatchState.Stones[slot];
            EXPECT_EQ(st["slot"].get<int>(), slot);
            EXPECT_EQ(st["inPlay"].get<int>(), want.inPlay) << slot;
            // Nine significant digits give the float back exactly.
            EXPECT_EQ(st["x"].get<float>(), want.x) << slot;
            EXPECT_EQ(st["y"].get<float>(), want.y) << slot;
            EXPECT_EQ(st["spinFrame"].get<float>(), want.spinFrame) << slot;
        }
    }
}

// The third delivery throws the stone of slot 2, one less than its number. It is aimed 4 to the
// side of the other team's stone in slot 1, at 18.9, the highest power accepted. Afterwards slot 1
// must be in play at x 60 again, and the thrown stone must be out of play.
TEST(MatchShotSim, DeliverReportsTheRestoredGuard) {
    GLISSARA_REQUIRE_SIM(SimPath());
    test::RunResult run =
        RunSim("deliver", R"({"stones":[{"slot":1,"team":0,"x":60,"y":1600}],"deliveryNumber":3,
        "firstTeam":1,"power":18.9,"spin":14,"aimX":64,"aimY":1600})");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    json out = json::parse(run.out);
    EXPECT_EQ(out["guardRestored"], json::array({1}));
    EXPECT_EQ(out["stones"][1]["inPlay"].get<int>(), 1);
    EXPECT_EQ(out["stones"][1]["x"].get<float>(), 60.0f);
    EXPECT_EQ(out["stones"][2]["inPlay"].get<int>(), 0);
}

TEST(MatchShotSim, DeliverReadsThePointListsOfAnInstallFolder) {
    GLISSARA_REQUIRE_SIM(SimPath());
    std::string folder = GLISSARA_GAMEDIR;
    ASSERT_TRUE(std::filesystem::exists(folder + "/picture/cl_rk_mn.msf"))
        << "the gamedata target makes " << folder;
    const std::string shot = R"({"stones":[],"deliveryNumber":1,"firstTeam":0,"power":9,"spin":14,"aimX":119,
        "aimY":1742,"sweep":{"mode":1,"strength":40}})";
    test::RunResult run = RunSim("deliver --gamepath \"" + folder + "\"", shot);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    json out = json::parse(run.out);
    EXPECT_EQ(out["stones"].size(), 16u);
    EXPECT_EQ(out["stones"][0]["inPlay"].get<int>(), 1);

    // A folder that is not there, or has not the frame sets, is named as the system writes paths,
    // in one line.
    test::ScratchDir empty;
    // A name inside a fresh scratch folder cannot exist. The scratch folder itself does exist but
    // is empty, which gives the second case: the folder is found, and the error names a file
    // missing from it.
    const std::string missing = empty.path.string() + "/nonexistent";
    const std::pair<std::string, std::string> refused[] = {
        {missing, "glissara-sim: --gamepath: not a folder: " + missing + "\n"},
        {empty.path.string(), "glissara-sim: --gamepath: no file " + empty.path.string() + "/picture/cl_pl.msf\n"},
    };
    for (const auto& [path, message] : refused) {
        run = RunSim("deliver --gamepath \"" + path + "\"", shot);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.err, message);
    }
}

TEST(MatchShotSim, ChooseIsTheSelectionForTheGivenClock) {
    GLISSARA_REQUIRE_SIM(SimPath());
    const char* layout = R"({"stones":[{"slot":1,"team":0,"x":119,"y":1692}],"deliveryIndex":2,"humanTeam":0,
        "clock":777,"sweepStrength":20,"sweepBoost":0.125,"sweepDrift":-0.5})";
    test::RunResult first = RunSim("choose", layout);
    // The clock is part of the input, so two runs must give the same text to the last byte; a
    // choice that read the real clock could differ.
    test::RunResult again = RunSim("choose", layout);
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_EQ(first.out, again.out);
    json out = json::parse(first.out);
    EXPECT_EQ(out["aimX"].get<float>(), 119.0f);
    EXPECT_EQ(out["aimY"].get<float>(), 1692.0f);
    // Only a lower bound here, to show a shot hard enough for a take-out; the exact power is
    // compared with this process's own choice at the end.
    EXPECT_GE(out["power"].get<float>(), 15.7f);
    EXPECT_EQ(out["sweepMode"].get<int>(), 0);
    // A take-out touches none of the values held before.
    EXPECT_EQ(out["sweepStrength"].get<int>(), 20);
    EXPECT_EQ(out["sweepBoost"].get<float>(), 0.125f);
    EXPECT_EQ(out["sweepDrift"].get<float>(), -0.5f);

    // The same selection in this process, on the same clock.
    ResetMatch();
    // The lambda captures nothing and can still read clock because it is static. It also stays
    // valid after the test, when LiveMatch.Clock may still hold the lambda.
    static int64_t clock = 777;
    LiveMatch.Clock = [] { return clock; };
    PlaceStone(1, 0, 119.0f, 1692.0f);
    MatchState.DeliveryIndex = 2;
    ChooseComputerShot();
    EXPECT_EQ(out["power"].get<float>(), Computer.shot.power);
}
#endif

TEST(MatchShotSim, BadInputIsRefusedNamingTheField) {
    GLISSARA_REQUIRE_SIM(SimPath());
    // The shot's fields without the outer braces, to be joined on after a stones list. The third
    // delivery throws the stone of slot 2, so a stone listed in slot 2 collides with it, and that
    // is reported against deliveryNumber and not against the stone.
    const std::string shot = R"("deliveryNumber":3,"firstTeam":0,"power":9,"spin":14,"aimX":119,"aimY":1742)";
    struct Case {
        const char* command;
        std::string input;
        const char* field;
    } cases[] = {
        {"deliver", "{nope", "input"},
        {"deliver", R"({"stones":[],"deliveryNumber":3,"firstTeam":0,"spin":14,"aimX":119,"aimY":1742})",
         "power"},
        {"deliver",
         R"({"stones":[],"deliveryNumber":3,"firstTeam":0,"power":19,"spin":14,"aimX":119,"aimY":1742})",
         "power"},
        {"deliver",
         "{\"stones\":[]," +
             std::string(R"("deliveryNumber":17,"firstTeam":0,"power":9,"spin":14,"aimX":1,"aimY":1742})"),
         "deliveryNumber"},
        {"deliver",
         R"({"stones":[{"slot":4,"team":0,"x":1,"y":2},{"slot":4,"team":1,"x":3,"y":4}],)" + shot + "}",
         "stones[1].slot"},
        {"deliver", R"({"stones":[{"slot":2,"team":0,"x":100,"y":1700}],)" + shot + "}", "deliveryNumber"},
        {"deliver", R"({"stones":[{"slot":1,"team":2,"x":100,"y":1700}],)" + shot + "}", "stones[0].team"},
        {"deliver", R"({"stones":[],)" + shot + R"(,"sweep":{"mode":4,"strength":3}})", "sweep.mode"},
        {"choose", R"({"stones":[],"deliveryIndex":16,"humanTeam":0,"clock":5})", "deliveryIndex"},
        {"choose", R"({"stones":[],"deliveryIndex":1,"humanTeam":0})", "clock"},
    };
    for (const Case& c : cases) {
        test::RunResult run = RunSim(c.command, c.input);
        EXPECT_EQ(run.exitCode, 2) << c.input;
        EXPECT_TRUE(run.out.empty()) << c.input;
        // With position 0, rfind can match only at the very start, so this asks whether the text
        // begins with the program's name, the field and a colon.
        EXPECT_EQ(run.err.rfind(std::string("glissara-sim: ") + c.field + ":", 0), 0u) << run.err;
        // The first newline has to be the last character, which means exactly one line. An empty
        // text would also get through here, since npos equals size() - 1 for size 0, but the check
        // above has failed by then.
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
    }
}

#ifdef HAVE_JSON
namespace {

// Deliveries and layouts in an order where anything one leaves behind (a sweep, the shot
// chosen, the generator's state) would change the next.
const char* const kDeliveries[] = {
    R"({"stones":[{"slot":0,"team":1,"x":100,"y":1650}],"deliveryNumber":2,"firstTeam":1,"power":8.5,"spin":12,"aimX":125,"aimY":1730,"sweep":{"mode":1,"strength":69}})",
    R"({"stones":[],"deliveryNumber":1,"firstTeam":0,"power":9.6,"spin":23,"aimX":100,"aimY":1700})",
    R"({"stones":[{"slot":1,"team":0,"x":60,"y":1600}],"deliveryNumber":3,"firstTeam":1,"power":18.9,"spin":14,"aimX":64,"aimY":1600})",
    R"({"stones":[{"slot":0,"team":0,"x":119,"y":1742,"spinFrame":3.5},{"slot":1,"team":1,"x":90,"y":1700},{"slot":5,"team":1,"x":130,"y":1760}],"deliveryNumber":9,"firstTeam":0,"power":16,"spin":14,"aimX":119,"aimY":1742})",
    R"({"stones":[],"deliveryNumber":16,"firstTeam":1,"power":9,"spin":5,"aimX":140,"aimY":1780,"sweep":{"mode":3,"strength":25}})",
};
// The clocks include a negative one and one of 9000000000, which does not fit in 32 bits. Only the
// second layout gives sweep values, so values kept over from it could show in the answers to the
// others.
const char* const kLayouts[] = {
    R"({"stones":[{"slot":1,"team":0,"x":130,"y":1700},{"slot":2,"team":1,"x":100,"y":1600}],"deliveryIndex":5,"humanTeam":0,"clock":123456})",
    R"({"stones":[{"slot":1,"team":0,"x":119,"y":1692}],"deliveryIndex":2,"humanTeam":0,"clock":777,"sweepStrength":20,"sweepBoost":0.125,"sweepDrift":-0.5})",
    R"({"stones":[],"deliveryIndex":0,"humanTeam":1,"clock":-5})",
    R"({"stones":[{"slot":0,"team":1,"x":110,"y":1740},{"slot":3,"team":1,"x":150,"y":1770}],"deliveryIndex":13,"humanTeam":1,"clock":9000000000})",
    R"({"stones":[],"deliveryIndex":8,"humanTeam":0,"clock":31})",
};

}  // namespace

// In a batch the errors are answers: each goes to the output in its line's place, standard error
// stays empty, and the exit code is 1 if some line failed and 0 if none did. A single run with bad
// input exits with 2 instead.
TEST(MatchShotSim, BatchAnswersEveryLineAndNamesTheBadOnes) {
    GLISSARA_REQUIRE_SIM(SimPath());
    const std::string good = kDeliveries[1];
    const std::string shot = R"("deliveryNumber":3,"firstTeam":0,"power":9,"spin":14,"aimX":119,"aimY":1742)";
    // Each input line with the error it must get, or "" for a result; blank lines get nothing.
    const std::pair<std::string, std::string> lines[] = {
        {good, ""},
        {"{nope", "line 2: input: not JSON"},
        {"[1,2]", "line 3: input: not a JSON object"},
        {"", ""},
        {R"({"stones":[],"deliveryNumber":3,"firstTeam":0,"spin":14,"aimX":119,"aimY":1742})",
         "line 5: power: missing"},
        {R"({"stones":[],"deliveryNumber":3,"firstTeam":0,"power":19,"spin":14,"aimX":119,"aimY":1742})",
         "line 6: power: out of range (0 to 18.9)"},
        {"  \t", ""},
        {R"({"stones":[{"slot":4,"team":0,"x":1,"y":2},{"slot":4,"team":1,"x":3,"y":4}],)" + shot + "}",
         "line 8: stones[1].slot: slot 4 given twice"},
        {R"({"stones":[{"slot":2,"team":0,"x":100,"y":1700}],)" + shot + "}",
         "line 9: deliveryNumber: the delivered stone's slot is already in stones"},
        {R"({"stones":[],)" + shot + R"(,"sweep":{"mode":4,"strength":3}})",
         "line 10: sweep.mode: out of range (1 to 3)"},
        {R"({"stones":[],"deliveryNumber":2.5,"firstTeam":0,"power":9,"spin":14,"aimX":1,"aimY":1742})",
         "line 11: deliveryNumber: not a whole number"},
        {kDeliveries[0], ""},
    };
    std::string input;
    for (const auto& [line, error] : lines) input += line + "\n";
    // The last line needs no newline.
    input.pop_back();
    test::RunResult run = RunSim("deliver --batch", input);
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_TRUE(run.err.empty()) << run.err;
    std::vector<std::string> out = Lines(run.out);
    size_t next = 0;
    for (const auto& [line, error] : lines) {
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        ASSERT_LT(next, out.size()) << "no answer for " << line;
        json answer = json::parse(out[next++]);
        if (error.empty()) {
            EXPECT_FALSE(answer.contains("error")) << answer;
            EXPECT_EQ(answer["stones"].size(), 16u) << line;
        } else {
            // Comparing whole objects also shows that an error answer carries nothing beside the
            // error, such as a half-filled list of stones.
            EXPECT_EQ(answer, json({{"error", error}})) << line;
        }
    }
    EXPECT_EQ(next, out.size());

    // The same with the bad lines left out is a clean run; so is a run with no line at all.
    run = RunSim("deliver --batch", good + "\n\n" + kDeliveries[0] + "\n");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(Lines(run.out).size(), 2u);
    run = RunSim("choose --batch", "");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(run.out.empty());

    run = RunSim("choose --batch",
                 std::string(kLayouts[2]) + "\n" + R"({"stones":[],"deliveryIndex":1,"humanTeam":0})");
    EXPECT_EQ(run.exitCode, 1);
    ASSERT_EQ(Lines(run.out).size(), 2u);
    EXPECT_EQ(json::parse(Lines(run.out)[1]), json({{"error", "line 2: clock: missing"}}));
}

TEST(MatchShotSim, BatchGivesWhatOneProcessPerShotGives) {
    GLISSARA_REQUIRE_SIM(SimPath());
    for (const char* command : {"deliver", "choose"}) {
        std::vector<std::string> inputs;
        if (command == std::string("deliver")) {
            inputs.assign(std::begin(kDeliveries), std::end(kDeliveries));
        } else {
            inputs.assign(std::begin(kLayouts), std::end(kLayouts));
        }
        std::string all;
        std::vector<std::string> single;
        for (const std::string& input : inputs) {
            test::RunResult run = RunSim(command, input);
            ASSERT_EQ(run.exitCode, 0) << run.err;
            single.push_back(run.out);
            all += input + "\n";
        }
        // Twice over, so that every shot also follows every other.
        test::RunResult batch = RunSim(std::string(command) + " --batch", all + all);
        ASSERT_EQ(batch.exitCode, 0) << batch.err;
        std::vector<std::string> out = Lines(batch.out);
        ASSERT_EQ(out.size(), 2 * inputs.size());
        // The expected texts repeat after one round: with five inputs there are ten answers, and
        // answer 7 is compared with single[2]. Lines has taken the newline off, so it is added
        // again.
        for (size_t i = 0; i < out.size(); i++)
            EXPECT_EQ(out[i] + "\n", single[i % inputs.size()]) << command << " " << i;
    }

    std::string folder = GLISSARA_GAMEDIR;
    // Where the install folder has not been built, the test ends here and passes on the runs
    // without it.
    if (!std::filesystem::exists(folder + "/picture/cl_rk_mn.msf")) return;
    std::string gamepath = " --gamepath \"" + folder + "\"";
    test::RunResult single = RunSim("deliver" + gamepath, kDeliveries[0]);
    test::RunResult batch =
        RunSim("deliver --batch" + gamepath, std::string(kDeliveries[1]) + "\n" + kDeliveries[0]);
    ASSERT_EQ(batch.exitCode, 0) << batch.err;
    ASSERT_EQ(Lines(batch.out).size(), 2u);
    EXPECT_EQ(Lines(batch.out)[1] + "\n", single.out);
}

TEST(MatchShotSim, WorkersKeepTheInputOrder) {
    GLISSARA_REQUIRE_SIM(SimPath());
    // Three dozen lines of unequal cost, a bad one and a blank one among them.
    std::string input;
    // i * 7 % 5 runs 0, 2, 4, 1, 3 and round again, so neighbouring shots differ and each one
    // comes seven or eight times.
    for (int i = 0; i < 36; i++) {
        if (i == 10) input += "{\"stones\":[]}\n";
        if (i == 20) input += "\n";
        input += std::string(kDeliveries[(i * 7) % 5]) + "\n";
    }
    test::RunResult one = RunSim("deliver --batch --jobs 1", input);
    test::RunResult three = RunSim("deliver --batch --jobs 3", input);
    EXPECT_EQ(one.exitCode, 1);
    EXPECT_EQ(three.exitCode, 1) << three.err;
    ASSERT_EQ(Lines(one.out).size(), 37u);
    EXPECT_EQ(three.out, one.out);
    EXPECT_EQ(json::parse(Lines(three.out)[10]), json({{"error", "line 11: deliveryNumber: missing"}}));

    // A worker that dies costs its line an error and nothing else; the rest are answered.
    test::RunResult crash = RunSim("deliver --batch --jobs 3", input, "GLISSARA_SIM_ABORT_LINE=5");
    EXPECT_EQ(crash.exitCode, 1);
    std::vector<std::string> want = Lines(one.out), got = Lines(crash.out);
    ASSERT_EQ(got.size(), want.size()) << crash.err;
    for (size_t i = 0; i < got.size(); i++) {
        if (i == 4) {
            EXPECT_EQ(json::parse(got[i]),
                      json({{"error", "line 5: the worker process ended by signal 6 on this line"}}));
        } else {
            EXPECT_EQ(got[i], want[i]) << i;
        }
    }
}
#endif
