// The real program's match logs: matches played through the screens (a scripted last end resumed
// from a save, the recorded replay sessions) logged with --match-log, replayed by glissara-sim and
// watched with --watch, which must give the same stones after every delivery and the same results
// board; logging that changes nothing else, a log that cannot be written, and logs the watch
// refuses or parts from.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "codec/match_log.h"
#include "files/saved_match.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

std::string GamePath() { return std::string(GLISSARA_BINARY_DIR) + "/Glissara"; }
std::string SimPath() { return std::string(GLISSARA_BINARY_DIR) + "/glissara-sim"; }
fs::path Recording(const std::string& name) {
    return fs::path(GLISSARA_SOURCE_DIR) / "tests" / "replays" / name;
}

std::string ReadText(const fs::path& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// A scratch copy of the game folder, under dir.
fs::path GameCopy(const test::ScratchDir& dir, const std::string& name = "game") {
    fs::path game = dir.path / name;
    fs::copy(GLISSARA_GAMEDIR, game, fs::copy_options::recursive);
    return game;
}

test::RunResult RunGame(const fs::path& game, std::vector<std::string> args) {
    std::vector<std::string> all = {"--headless", "--virtual-clock", "--gamepath", game.string()};
    all.insert(all.end(), args.begin(), args.end());
    return test::RunProgram(GamePath(), all);
}

// The log read by the game's own reader; false with the reason in *error.
bool ReadLogFile(const fs::path& path, MatchLog* log, std::string* error) {
    static MatchLogReader reader;
    std::string text = ReadText(path);
    MatchLogError e{};
    BeginMatchLogReading(&reader, log);
    if (ReadMatchLogBytes(&reader, log, text.data(), text.size(), &e) &&
        FinishMatchLogReading(&reader, log, &e))
        return true;
    *error = e.text;
    return false;
}

std::vector<unsigned char> Pixels(const fs::path& png) {
    std::ifstream f(png, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    int w = 0, h = 0;
    std::vector<unsigned char> rgb;
    EXPECT_TRUE(test::DecodePng(bytes, &w, &h, &rgb)) << png;
    EXPECT_EQ(w, 240);
    EXPECT_EQ(h, 320);
    return rgb;
}

// Replays the log with the simulator; its summary line.
std::string ReplayAgrees(const fs::path& log) {
    test::RunResult r = test::RunProgram(SimPath(), {"replay", log.string()});
    EXPECT_EQ(r.exitCode, 0) << log << ": " << r.err;
    return r.out;
}

// Watches the log to its end; the exit screenshot is written to shot.
void WatchAgrees(const fs::path& game, const fs::path& log, int64_t exitAfter, const fs::path& shot) {
    test::RunResult r = RunGame(game, {"--watch", log.string(), "--exit-after", std::to_string(exitAfter),
                                       "--screenshot-on-exit", shot.string()});
    EXPECT_EQ(r.exitCode, 0) << log << ": " << r.err;
    EXPECT_EQ(r.err, "") << log;
}

// The save of a match against the computer in its last end, before the thirteenth stone: Blue,
// the human, delivers the odd stones; Red took the first two ends and lies nearer the button.
std::vector<unsigned char> LastEndSave() {
    SavedMatchRecord r;
    std::memset(&r, 0, sizeof r);
    r.year = 2001;
    r.month = 1;
    r.day = 1;
    r.hour = 12;
    r.endCount = 3;
    r.currentEnd = 2;
    r.firstTeam = 0;
    r.deliveryNumber = 13;
    const struct {
        int slot;
        float x, y;
    } stones[] = {{0, 100, 1650}, {1, 110, 1745}, {2, 130, 1600}, {3, 140, 1760}, {5, 125, 1790}};
    for (const auto& s : stones) {
        r.inPlay[s.slot] = 1;
        r.x[s.slot] = s.x;
        r.y[s.slot] = s.y;
    }
    for (int i = 0; i < kStoneCount; i++) r.team[i] = (uint8_t)(i % 2);
    r.endScores[0][1] = 3;
    r.endScores[1][1] = 2;
    std::vector<unsigned char> bytes(kSavedMatchBytes);
    RandomState random;
    RandomSeed(&random, 1);
    EncodeSavedMatch(r, &random, bytes.data());
    return bytes;
}

// LOAD GAME and OK on the title; two human deliveries 90 s apart (aim, spin, NEXT, PUSH, then
// sweeping: the straight pad, the slider, the left pad in the first, the straight pad in the
// second), the computer's in between; at 160 s the touch that ends the end's scoring. The results
// board is up from about 163 s.
const char* const kLastEndScript =
    "5000 down 206 135\n5100 up 206 135\n7000 down 190 155\n7100 up 190 155\n"
    "13000 down 110 100\n13400 move 106 66\n13700 up 106 66\n14500 down 60 214\n14600 up 60 214\n"
    "15000 down 174 228\n15100 up 174 228\n18500 down 120 230\n18870 up 120 230\n"
    "22000 down 69 108\n22100 up 69 108\n23000 down 190 80\n23200 up 190 80\n24000 down 45 100\n24100 up 45 "
    "100\n"
    "103000 down 130 100\n103400 move 134 62\n103700 up 134 62\n104500 down 40 214\n104600 up 40 214\n"
    "105000 down 174 228\n105100 up 174 228\n108500 down 120 230\n108800 up 120 230\n"
    "112000 down 69 108\n112100 up 69 108\n"
    "160000 down 120 160\n160100 up 120 160\n";

}  // namespace

TEST(MatchLogGame, AResumedEndReplaysAndWatchesToTheSameBoard) {
    GLISSARA_REQUIRE_SIM(SimPath());
    test::ScratchDir dir;
    fs::path game = GameCopy(dir);
    dir.Write("game/data/save.csd", LastEndSave());
    dir.Write("in.txt", std::string(kLastEndScript));
    const fs::path log = dir.path / "last end.jsonl", board = dir.path / "board.png";
    test::RunResult played =
        RunGame(game, {"--input", (dir.path / "in.txt").string(), "--exit-after", "180000", "--screenshot",
                       "175000:" + board.string(), "--match-log", log.string()});
    ASSERT_EQ(played.exitCode, 0) << played.err;
    EXPECT_EQ(played.err, "");

    auto record = std::make_unique<MatchLog>();
    std::string error;
    ASSERT_TRUE(ReadLogFile(log, record.get(), &error)) << error;
    const MatchLogSetUp& s = record->setUp;
    EXPECT_EQ(s.mode, LogVersus);
    EXPECT_TRUE(s.resumed);
    EXPECT_FALSE(s.drawn);
    EXPECT_EQ(s.humanTeam, 0);
    EXPECT_EQ(s.startEnd, 2);
    EXPECT_EQ(s.startDelivery, 13);
    EXPECT_EQ(s.scores[1][1], 2);
    EXPECT_EQ(s.stones[3].inPlay, 1);
    EXPECT_EQ(s.stones[3].x, 140.0f);
    ASSERT_EQ(record->deliveryCount, 4);
    for (int i = 0; i < 4; i++) EXPECT_EQ(record->deliveries[i].byComputer, i % 2) << i;
    // The first human delivery was swept by both pads and the slider.
    const ShotRecord& swept = record->deliveries[0].shot;
    bool tap = false, slider = false;
    for (int32_t i = 0; i < swept.controlCount; i++) {
        tap = tap || swept.controls[i].control.kind == ControlTap;
        slider = slider || swept.controls[i].control.kind == ControlStrength;
    }
    EXPECT_TRUE(tap && slider) << swept.controlCount << " controls";
    EXPECT_GE(record->deliveries[2].shot.controlCount, 1);
    EXPECT_TRUE(record->deliveries[3].closesEnd);
    ASSERT_TRUE(record->hasResult);
    EXPECT_EQ(record->result.ended, EndedPlayed);

    EXPECT_NE(ReplayAgrees(log).find("4 deliveries agree; played out"), std::string::npos);
    const fs::path watched = dir.path / "watched.png";
    const std::vector<unsigned char> save = dir.Read("game/data/save.csd");
    WatchAgrees(game, log, 200000, watched);
    EXPECT_EQ(Pixels(board), Pixels(watched)) << "the watched match ends on the board the played one did";
    EXPECT_EQ(dir.Read("game/data/save.csd"), save) << "watching writes nothing";
}

// The resumed last end again, its two human deliveries thrown at the panels' limits: the spin
// held down to 5, the marker dragged past the house's top left corner, the slider's top and
// bottom rows pressed; then the spin held up to 23, the marker past the bottom right corner, the
// slider's bottom and top rows.
const char* const kPanelLimitsScript =
    "5000 down 206 135\n5100 up 206 135\n7000 down 190 155\n7100 up 190 155\n"
    "13000 down 40 214\n13700 up 40 214\n14500 down 110 100\n14800 move 5 5\n16500 up 5 5\n"
    "17500 down 174 228\n17600 up 174 228\n21100 down 120 230\n21470 up 120 230\n"
    "24600 down 69 108\n24700 up 69 108\n25600 down 190 55\n25800 up 190 55\n"
    "26600 down 190 140\n26800 up 190 140\n27600 down 190 55\n27700 up 190 55\n"
    "103000 down 60 214\n103700 up 60 214\n104500 down 130 100\n104800 move 239 319\n106000 up 239 319\n"
    "107000 down 174 228\n107100 up 174 228\n110500 down 120 230\n110870 up 120 230\n"
    "114000 down 92 98\n114100 up 92 98\n114600 down 190 140\n114800 up 190 140\n"
    "115600 down 190 55\n115800 up 190 55\n"
    "160000 down 120 160\n160100 up 120 160\n";

TEST(MatchLogGame, ThePanelsAtTheirLimitsLogRecordsThatReplayAndWatch) {
    GLISSARA_REQUIRE_SIM(SimPath());
    test::ScratchDir dir;
    fs::path game = GameCopy(dir);
    dir.Write("game/data/save.csd", LastEndSave());
    dir.Write("in.txt", std::string(kPanelLimitsScript));
    const fs::path log = dir.path / "limits.jsonl";
    test::RunResult played = RunGame(game, {"--input", (dir.path / "in.txt").string(), "--exit-after",
                                            "180000", "--match-log", log.string()});
    ASSERT_EQ(played.exitCode, 0) << played.err;
    EXPECT_EQ(played.err, "");

    auto record = std::make_unique<MatchLog>();
    std::string error;
    ASSERT_TRUE(ReadLogFile(log, record.get(), &error)) << error << "\n" << ReadText(log);
    ASSERT_EQ(record->deliveryCount, 4);
    ASSERT_TRUE(record->hasResult);
    const struct {
        int delivery;
        float spin, aimX, aimY;
    } limits[] = {{0, 5.0f, 23.0f, 1472.0f}, {2, 23.0f, 216.0f, 1824.0f}};
    for (const auto& l : limits) {
        SCOPED_TRACE(l.delivery);
        const ShotRecord& shot = record->deliveries[l.delivery].shot;
        EXPECT_EQ(record->deliveries[l.delivery].byComputer, 0);
        EXPECT_EQ(shot.spin, l.spin);
        EXPECT_EQ(shot.aimX, l.aimX);
        EXPECT_EQ(shot.aimY, l.aimY);
        // Both ends of the slider, as the strengths the rules set.
        bool max = false, min = false;
        for (int32_t i = 0; i < shot.controlCount; i++) {
            const SweepControl& c = shot.controls[i].control;
            max = max || (c.kind == ControlStrength && c.value == 0);
            min = min || (c.kind == ControlStrength && c.value == 69);
        }
        EXPECT_TRUE(max && min) << ReadText(log);
    }

    EXPECT_NE(ReplayAgrees(log).find("4 deliveries agree; played out"), std::string::npos);
    WatchAgrees(game, log, 200000, dir.path / "watched.png");
}

TEST(MatchLogGame, ANewMatchAgainstTheComputerLogsChangingNothingElse) {
    GLISSARA_REQUIRE_SIM(SimPath());
    test::ScratchDir dir;
    fs::path plainGame = GameCopy(dir, "plain"), game = GameCopy(dir, "game");
    const std::string input = Recording("versus_computer.rec").string();
    // A name with a space and a double quote reaches the game whole.
    const fs::path log = dir.path / "a \"versus\" match.jsonl";
    test::RunResult plain = RunGame(plainGame, {"--input", input, "--exit-after", "345000",
                                                "--screenshot-on-exit", (dir.path / "plain.png").string()});
    test::RunResult logged =
        RunGame(game, {"--input", input, "--exit-after", "345000", "--screenshot-on-exit",
                       (dir.path / "logged.png").string(), "--match-log", log.string()});
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    ASSERT_EQ(logged.exitCode, 0) << logged.err;
    EXPECT_EQ(logged.err, "");
    EXPECT_EQ(Pixels(dir.path / "plain.png"), Pixels(dir.path / "logged.png"));
    for (const char* file : {"cl_score.csd", "cl_gm.cgd"})
        EXPECT_EQ(ReadText(plainGame / "data" / file), ReadText(game / "data" / file)) << file;

    auto record = std::make_unique<MatchLog>();
    std::string error;
    ASSERT_TRUE(ReadLogFile(log, record.get(), &error)) << error;
    EXPECT_EQ(record->setUp.mode, LogVersus);
    EXPECT_FALSE(record->setUp.resumed);
    EXPECT_TRUE(record->setUp.drawn);
    EXPECT_EQ(record->setUp.humanTeam, 1);
    EXPECT_EQ(record->setUp.level, 1);
    EXPECT_GE(record->deliveryCount, 6);
    EXPECT_EQ(record->result.ended, EndedMatchEndKey);
    EXPECT_NE(ReplayAgrees(log).find("ended by the match-end key"), std::string::npos);
    // The watch ends on the board of the key's points; the high-score table stays as the match left it.
    std::string scores = ReadText(game / "data" / "cl_score.csd");
    WatchAgrees(game, log, 200000, dir.path / "watched.png");
    EXPECT_EQ(ReadText(game / "data" / "cl_score.csd"), scores);
}

TEST(MatchLogGame, ATwoPlayerEndAndTheNextReplayAndWatch) {
    GLISSARA_REQUIRE_SIM(SimPath());
    test::ScratchDir dir;
    fs::path game = GameCopy(dir);
    const fs::path log = dir.path / "two.jsonl";
    test::RunResult played = RunGame(game, {"--input", Recording("two_player_end.rec").string(),
                                            "--exit-after", "790000", "--match-log", log.string()});
    ASSERT_EQ(played.exitCode, 0) << played.err;
    auto record = std::make_unique<MatchLog>();
    std::string error;
    ASSERT_TRUE(ReadLogFile(log, record.get(), &error)) << error;
    EXPECT_EQ(record->setUp.mode, LogTwoPlayer);
    ASSERT_EQ(record->deliveryCount, 17);
    EXPECT_TRUE(record->deliveries[15].closesEnd);
    EXPECT_EQ(record->deliveries[16].end, 1);
    EXPECT_NE(ReplayAgrees(log).find("17 deliveries agree"), std::string::npos);
    WatchAgrees(game, log, 700000, dir.path / "watched.png");
}

TEST(MatchLogGame, SavedAndResumedMatchesAreLoggedOneFileEach) {
    GLISSARA_REQUIRE_SIM(SimPath());
    test::ScratchDir dir;
    fs::path game = GameCopy(dir);
    test::RunResult played = RunGame(game, {"--input", Recording("save_resume.rec").string(), "--exit-after",
                                            "250000", "--match-log", (dir.path / "match.jsonl").string()});
    ASSERT_EQ(played.exitCode, 0) << played.err;
    auto first = std::make_unique<MatchLog>(), second = std::make_unique<MatchLog>();
    std::string error;
    ASSERT_TRUE(ReadLogFile(dir.path / "match.jsonl", first.get(), &error)) << error;
    ASSERT_TRUE(ReadLogFile(dir.path / "match-2.jsonl", second.get(), &error)) << error;
    EXPECT_FALSE(first->setUp.resumed);
    EXPECT_TRUE(second->setUp.resumed);
    EXPECT_EQ(first->result.ended, EndedLeft);
    EXPECT_EQ(second->result.ended, EndedLeft);
    // The resumed match goes on from the stones the first one was saved with.
    ASSERT_GE(first->deliveryCount, 1);
    EXPECT_EQ(second->setUp.startDelivery, first->deliveries[first->deliveryCount - 1].delivery + 1);
    ReplayAgrees(dir.path / "match.jsonl");
    ReplayAgrees(dir.path / "match-2.jsonl");
    // A left match's watch ends by itself after its last delivery.
    std::string save = ReadText(game / "data" / "save.csd");
    test::RunResult watched =
        RunGame(game, {"--watch", (dir.path / "match-2.jsonl").string(), "--exit-after", "1000000"});
    EXPECT_EQ(watched.exitCode, 0) << watched.err;
    EXPECT_EQ(ReadText(game / "data" / "save.csd"), save);
}

TEST(MatchLogGame, ALogThatCannotBeWrittenIsReportedOnceAndPlayGoesOn) {
    test::ScratchDir dir;
    fs::path game = GameCopy(dir);
    test::RunResult r = RunGame(game, {"--input", Recording("versus_computer.rec").string(), "--exit-after",
                                       "345000", "--match-log", "/nonexistent-glissara/match.jsonl"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "Writing file : Fail: /nonexistent-glissara/match.jsonl\n");
    // The session went on to its end: the name typed on the results board is in the table.
    EXPECT_NE(ReadText(game / "data" / "cl_score.csd"),
              ReadText(fs::path(GLISSARA_GAMEDIR) / "data" / "cl_score.csd"));
}

TEST(MatchLogGame, TheWatchRefusesADamagedLogAndStopsWhereALogParts) {
    GLISSARA_REQUIRE_SIM(SimPath());
    test::ScratchDir dir;
    fs::path game = GameCopy(dir);
    test::RunResult sim = test::RunProgram(SimPath(), {"match", "--red", "NORMAL", "--blue", "EASY", "--ends",
                                                       "1", "--seed", "3", "--match-log", dir.path.string()});
    ASSERT_EQ(sim.exitCode, 0) << sim.err;
    std::string text = ReadText(dir.path / "match-3.jsonl");

    // Refused before anything opens: no screen, exit status 2.
    struct Case {
        std::string text;
        std::string message;
    };
    const Case cases[] = {
        {"{\"format\":\"glissara-match-log\",\"version\":7}\n", ": line 1: unknown version 7"},
        {text.substr(0, text.rfind("{\"type\":\"result\"")),
         ": line 18: the log ends before its result line"},
    };
    for (const Case& c : cases) {
        dir.Write("damaged.jsonl", c.text);
        test::RunResult r =
            RunGame(game, {"--watch", (dir.path / "damaged.jsonl").string(), "--exit-after", "60000",
                           "--screenshot-on-exit", (dir.path / "none.png").string()});
        EXPECT_EQ(r.exitCode, 2) << r.err;
        EXPECT_EQ(r.err.rfind("Match log: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find("damaged.jsonl" + c.message), std::string::npos) << r.err;
    }

    // A simulated match on the two-player screen: every delivery agrees.
    WatchAgrees(game, dir.path / "match-3.jsonl", 500000, dir.path / "watched.png");

    // The third delivery's power changed: the watch stops after it, with exit status 1.
    size_t line3 = 0;
    for (int n = 0; n < 3; n++) line3 = text.find('\n', line3) + 1;
    size_t power = text.find("\"power\":", line3) + 8;
    size_t end = text.find_first_of(",}", power);
    std::string changed = text.substr(0, power) +
                          std::to_string(std::stof(text.substr(power, end - power)) + 0.1f) +
                          text.substr(end);
    dir.Write("changed.jsonl", changed);
    test::RunResult r =
        RunGame(game, {"--watch", (dir.path / "changed.jsonl").string(), "--exit-after", "500000"});
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.err.find("Match log: The watched match parted from its log at line 4 (end 1, delivery 3): "
                         "its stones are "),
              std::string::npos)
        << r.err;
}
