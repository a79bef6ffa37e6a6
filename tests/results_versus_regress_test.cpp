// Harness runs of the real program against the computer, on a scratch copy of the game folder:
// the computer's stones through its own phases (screenshots, and their rest against
// glissara-sim), save from the in-match menu and resume from the title; and the match-end key
// on Red through the name entry to the high-score file and the ranking screen. The expected
// screenshots are the committed tests/regress/versus_<script>_<ms>.png (refresh them
// deliberately when the pictures are meant to change).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "files/high_scores.h"
#include "files/saved_match.h"
#include "score_check_support.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

std::string Slurp(const fs::path& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

fs::path Regress() { return fs::path(GLISSARA_SOURCE_DIR) / "tests" / "regress"; }

// Runs tests/regress/<name>.txt with the game folder copied into dir and compares the
// screenshots at times with the committed ones.
void RunScript(const test::ScratchDir& dir, const std::string& name, const std::vector<int>& times, int exitAfter) {
    fs::path game = dir.path / "game";
    fs::copy(fs::path(GLISSARA_GAMEDIR), game, fs::copy_options::recursive);
    std::vector<std::string> args = {"--headless", "--virtual-clock", "--gamepath", game.string(), "--input",
                                     (Regress() / (name + ".txt")).string(), "--exit-after", std::to_string(exitAfter)};
    for (int t : times) {
        args.push_back("--screenshot");
        args.push_back(std::to_string(t) + ":" + (dir.path / (std::to_string(t) + ".png")).string());
    }
    test::RunResult r = test::RunProgram(std::string(GLISSARA_BINARY_DIR) + "/Glissara", args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const bool update = test::UpdateExpectedRequested();
    for (int t : times) {
        std::string got = Slurp(dir.path / (std::to_string(t) + ".png"));
        ASSERT_FALSE(got.empty()) << "no screenshot at " << t;
        fs::path expected = Regress() / (name + "_" + std::to_string(t) + ".png");
        if (update) {
            fs::copy_file(dir.path / (std::to_string(t) + ".png"), expected, fs::copy_options::overwrite_existing);
            std::printf("rewrote %s\n", expected.string().c_str());
            continue;
        }
        EXPECT_TRUE(got == Slurp(expected)) << name << " differs at " << t << " from " << expected;
    }
    if (update) ADD_FAILURE() << "refreshed " << times.size() << " files, not tested; unset GLISSARA_UPDATE_EXPECTED";
}

std::string SimPath() { return std::string(GLISSARA_BINARY_DIR) + "/glissara-sim"; }

std::string RunSim(const test::ScratchDir& dir, const std::string& command, const std::string& input) {
    dir.Write("sim.json", input);
    std::string line = "\"" + SimPath() + "\" " + command + " < \"" + (dir.path / "sim.json").string() + "\"";
    test::RunResult r = test::RunProgram("/bin/sh", {"-c", line});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return r.out;
}

// The number after "key": in glissara-sim's one-line JSON (the index-th stone's for stone keys).
double Field(const std::string& json, const std::string& key, int index = 0) {
    size_t at = 0;
    for (int i = 0; i <= index; i++) {
        at = json.find("\"" + key + "\":", at);
        if (at == std::string::npos) return -1.0;
        at += key.size() + 3;
    }
    return std::strtod(json.c_str() + at, nullptr);
}

std::string StoneJson(int slot, int team, float x, float y) {
    char text[160];
    std::snprintf(text, sizeof text, R"({"slot":%d,"team":%d,"x":%.9g,"y":%.9g})", slot, team, (double)x, (double)y);
    return text;
}

}  // namespace

// 15250: the pan after the computer's set-up, the marker on the button; 16750: its power panels
// open and still (the gauge does not swing: 17000 is the same picture); 25000: its stone running
// with the straight sweeping it chose; 72500: its second stone's power panels just closed;
// 98500: before saving, the view dragged to the three stones; 102800: "SAVED"; 110500: the saved
// match's summary; 116000: the resumed match, the same view dragged again.
TEST(VersusRegress, ComputerStonesThroughItsPhasesThenSaveAndResume) {
    test::ScratchDir dir;
    RunScript(dir, "versus_save_resume", {15250, 16750, 17000, 25000, 72500, 98500, 102800, 110500, 116000}, 117000);
    EXPECT_TRUE(Slurp(dir.path / "16750.png") == Slurp(dir.path / "17000.png")) << "the gauge moved";

    std::string bytes = Slurp(dir.path / "game" / "data" / "save.csd");
    ASSERT_EQ(bytes.size(), (size_t)kSavedMatchBytes);
    SavedMatchRecord saved;
    ASSERT_EQ(DecodeSavedMatch((const uint8_t*)bytes.data(), &saved), 1);
    EXPECT_EQ(saved.endCount, 3);
    EXPECT_EQ(saved.firstTeam, 1);
    EXPECT_EQ(saved.deliveryNumber, 4);
    for (int slot = 0; slot < 3; slot++) EXPECT_EQ(saved.inPlay[slot], 1) << slot;
    EXPECT_EQ(saved.inPlay[3], 0);

    GLISSARA_REQUIRE_SIM(SimPath());
    // The computer's two stones (slots 0 and 2, Red) from the sheet each one met, with the clock
    // its selection was seeded with in this run (the virtual clock makes it the same every time).
    struct ComputerStone {
        int slot;
        int64_t clock;
        std::string before;
    } stones[] = {
        {0, 14940, ""},
        {2, 70586, StoneJson(0, 1, saved.x[0], saved.y[0]) + "," + StoneJson(1, 0, saved.x[1], saved.y[1])},
    };
    for (const ComputerStone& s : stones) {
        std::string choice = RunSim(dir, "choose",
                                    R"({"stones":[)" + s.before + R"(],"deliveryIndex":)" + std::to_string(s.slot) +
                                        R"(,"humanTeam":0,"clock":)" + std::to_string(s.clock) + "}");
        int mode = (int)Field(choice, "sweepMode");
        char shot[400];
        std::snprintf(shot, sizeof shot,
                      R"({"stones":[%s],"deliveryNumber":%d,"firstTeam":1,"power":%.9g,"spin":%.9g,"aimX":%.9g,)"
                      R"("aimY":%.9g%s})",
                      s.before.c_str(), s.slot + 1, Field(choice, "power"), Field(choice, "spin"),
                      Field(choice, "aimX"), Field(choice, "aimY"),
                      mode ? (R"(,"sweep":{"mode":)" + std::to_string(mode) + R"(,"strength":)" +
                              std::to_string((int)Field(choice, "sweepStrength")) + "}")
                                 .c_str()
                           : "");
        std::string rest = RunSim(dir, "deliver --gamepath \"" + (dir.path / "game").string() + "\"", shot);
        EXPECT_EQ((float)Field(rest, "x", s.slot), saved.x[s.slot]) << "slot " << s.slot << ": " << choice;
        EXPECT_EQ((float)Field(rest, "y", s.slot), saved.y[s.slot]) << "slot " << s.slot << ": " << choice;
    }
}

// 19000: the board after the match-end key (13 : 14, score 12000, place "7", the cursor);
// 21000: "CPU" typed; 21550: OK pressed; 28500: the ranking with CPU in eighth place.
TEST(VersusRegress, MatchEndKeyOnRedThroughNameEntryToTheRanking) {
    test::ScratchDir dir;
    RunScript(dir, "versus_match_end", {19000, 21000, 21550, 28500}, 29000);

    std::string bytes = Slurp(dir.path / "game" / "data" / "cl_score.csd");
    ASSERT_EQ(bytes.size(), (size_t)kHighScoreFileBytes);
    HighScoreEntry table[kHighScorePlaces];
    DecodeHighScores((const uint8_t*)bytes.data(), table);
    const HighScoreEntry& e = table[7];
    EXPECT_EQ(std::u16string((const char16_t*)e.name), u"CPU");
    EXPECT_EQ(e.ends, 7);
    EXPECT_EQ(e.winnerPoints, 14);
    EXPECT_EQ(e.loserPoints, 13);
    EXPECT_EQ(e.score, 12000);
    EXPECT_EQ(e.check, 13840);  // 7 x 14 + 13 x 12000 / 97 + 12000 / 89 + 12000 = 98 + 1608 + 134 + 12000
    for (int i = 0; i < kHighScorePlaces; i++) EXPECT_EQ(table[i].check, test::ExpectedCheck(table[i])) << i;
    EXPECT_EQ(table[6].score, 14000);
    EXPECT_EQ(table[8].score, 9000) << "the old eighth place moved down";
}
