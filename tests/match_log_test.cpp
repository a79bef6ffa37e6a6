// Match logs as text: floats written and read back bit for bit, lines read back as they were
// written, and the refusals of damaged logs by glissara-sim replay (each naming its line, exit
// status 2); a changed delivery named by replay, the simulator's own match logs replayed.
#include "codec/match_log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "codec/float_text.h"
#include "computer/computer_level.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

std::string SimPath() { return std::string(GLISSARA_BINARY_DIR) + "/glissara-sim"; }

// Reads a whole log text, in pieces of `piece` bytes (0: at once).
bool ReadLog(const std::string& text, MatchLog* log, MatchLogError* error, size_t piece = 0) {
    // The one reader serves every call, so a read has to open with BeginMatchLogReading; otherwise
    // it would go on from wherever the last text, perhaps a refused one, left it.
    static MatchLogReader reader;
    BeginMatchLogReading(&reader, log);
    // An empty text makes the step 0, which does no harm: the loop below is never entered, and the
    // empty log goes straight to FinishMatchLogReading.
    size_t step = piece ? piece : text.size();
    for (size_t at = 0; at < text.size(); at += step) {
        // The last piece is cut to what is left: ten bytes in pieces of seven are read as seven
        // and then three.
        if (!ReadMatchLogBytes(&reader, log, text.data() + at, std::min(step, text.size() - at), error))
            return false;
    }
    // Finishing can still refuse a log whose bytes were all accepted, so the log counts as read
    // only when this returns true.
    return FinishMatchLogReading(&reader, log, error);
}

// Formats into one shared buffer and copies the text out by its length, so the next call cannot
// change an earlier result. The text carries its own line end: the tests join these strings with
// nothing between them, and the reader still counts separate lines.
std::string Line(void (*format)(const MatchLogSetUp&, MatchLogLine*), const MatchLogSetUp& s) {
    static MatchLogLine line;
    format(s, &line);
    EXPECT_FALSE(line.overflow);
    return std::string(line.text, line.length);
}

std::string DeliveryLine(const MatchLogDelivery& d) {
    static MatchLogLine line;
    FormatMatchLogDelivery(d, &line);
    EXPECT_FALSE(line.overflow);
    return std::string(line.text, line.length);
}

std::string ResultLine(const MatchLogResult& r) {
    static MatchLogLine line;
    FormatMatchLogResult(r, &line);
    return std::string(line.text, line.length);
}

// Copies the bits rather than converting the number, which gives the tests exact floats such as -0
// and the subnormals.
float FromBits(uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

// The tests compare floats through this where the exact pattern matters: 0 == -0 holds for floats,
// but 0x00000000 and 0x80000000 differ.
uint32_t Bits(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return bits;
}

// A set-up of a match starting at end 1, delivery 1, nothing on the sheet.
MatchLogSetUp NewSetUp(uint8_t mode, uint8_t ends) {
    // What is not set below stays zero: not resumed, not drawn, first team 0, no scores and no
    // stone in play.
    MatchLogSetUp s{};
    s.mode = mode;
    s.ends = ends;
    s.startDelivery = 1;
    s.rulesData = BuiltInRulesData();
    return s;
}

// The result of a match left before an end was closed: one score entry for each end of the match,
// all zero, with zero totals to go with them.
MatchLogResult LeftResult(uint8_t ends) {
    MatchLogResult r{};
    r.ended = EndedLeft;
    r.scoreCount = ends;
    return r;
}

}  // namespace

TEST(MatchLogFormat, FloatTextIsTheFewestDigitsThatFindTheFloatAgain) {
    // The float 0x00000001 is about 1.4e-45, yet "1e-45" suffices because no other float lies
    // nearer. 0x4c000001 needs all eight digits: floats there are 4 apart, and 33554440, its
    // rounding to seven digits, is the next float. The rows also fix the form: 0.00001 is written
    // plainly, 1e-6 with an exponent.
    const struct {
        uint32_t bits;
        const char* text;
    } written[] = {
        {0x00000000, "0"},
        {0x80000000, "-0"},
        {0x3dcccccd, "0.1"},
        {0x41166666, "9.4"},
        {0x40f66666, "7.7"},
        {0x00000001, "1e-45"},
        {0x7f7fffff, "3.4028235e38"},
        {0xff7fffff, "-3.4028235e38"},
        {0x4b800000, "16777216"},
        {0x4c000001, "33554436"},
        {0x501502f9, "1e10"},
        {0x3727c5ac, "0.00001"},
        {0x358637bd, "1e-6"},
        {0x426f999a, "59.9"},
        {0x3f7fffff, "0.99999994"},
    };
    for (const auto& w : written) {
        char text[kFloatTextLength];
        int n = FloatToText(FromBits(w.bits), text);
        // The text is taken by the returned length, not up to a terminating zero.
        EXPECT_EQ(std::string(text, (size_t)n), w.text) << std::hex << w.bits;
        float back;
        ASSERT_TRUE(TextToFloat(text, (size_t)n, &back)) << text;
        EXPECT_EQ(Bits(back), w.bits) << text;
    }
    // Read: the nearest float, digits past the nineteenth ignored, nothing beyond the largest.
    const struct {
        // The edges of rounding. Half the smallest subnormal is slightly more than 7.00649232e-46,
        // so that reads as 0, while 7.1e-46 rounds up to the subnormal. 3.4028235e38 rounds down
        // to the largest float; 3.4028236e38 lies past the halfway point above it and is refused.
        // In the last row the leading zeros do not use up the nineteen digits: it reads as 1234.5.
        const char* text;
        // The return value expected of TextToFloat; where it is 0, the bits of the row are not
        // compared.
        int read;
        uint32_t bits;
    } read[] = {
        {"0.100000001490116119384765625", 1, 0x3dcccccd},
        {"1e-80", 1, 0x00000000},
        {"-1e-80", 1, 0x80000000},
        {"7.00649232e-46", 1, 0x00000000},
        {"7.1e-46", 1, 0x00000001},
        {"3.4028235e38", 1, 0x7f7fffff},
        {"3.4028236e38", 0, 0},
        {"3.5e38", 0, 0},
        {"1e39", 0, 0},
        {"1E+2", 1, 0x42c80000},
        {"0.000000000000000000000000000000000000000000000000000000000012345e62", 1, 0x449a5000},
    };
    for (const auto& r : read) {
        // The bits of -1 stand in no row, so a read that reports success without storing a value
        // fails the comparison.
        float v = -1.0f;
        EXPECT_EQ(TextToFloat(r.text, std::strlen(r.text), &v), r.read) << r.text;
        if (r.read) {
            EXPECT_EQ(Bits(v), r.bits) << r.text;
        }
    }
}

TEST(MatchLogFormat, FloatsReadBackBitForBit) {
    // Edges (the smallest subnormal, the largest subnormal, the smallest normal, -0, the largest
    // float both ways, 0.1, the float below 1), then pseudo-random finite bit patterns.
    std::vector<uint32_t> patterns = {0x00000001, 0x007fffff, 0x00800000, 0x80000000, 0x7f7fffff,
                                      0xff7fffff, 0x3dcccccd, 0x3f7fffff, 0x80000001, 0x4479ffff};
    // A fixed, nonzero start for the shift-and-xor generator: the patterns are the same in each
    // run, and the state can never become zero and stick there.
    uint32_t state = 0x9e3779b9;
    // Ninety-six patterns give sixteen stones six floats each: the ten edges above and 86
    // generated ones. The index i * 6 + k below relies on this count.
    while (patterns.size() < 16 * 6) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // Infinities and NaNs are passed over, since JSON has no number for them.
        if (std::isfinite(FromBits(state))) patterns.push_back(state);
    }
    MatchLogSetUp s = NewSetUp(LogComputers, 1);
    s.drawn = 1;
    // The largest 32-bit seed: read as a signed number it would become -1, and by way of a float
    // 4294967296.
    s.drawSeed = 4294967295u;
    for (int i = 0; i < kStoneCount; i++) {
        // The stones keep inPlay at 0, because at delivery 1 a stone in play would be refused;
        // their floats are logged and compared all the same.
        Stone& st = s.stones[i];
        float* fields[6] = {&st.x, &st.y, &st.speed, &st.vx, &st.vy, &st.glide};
        for (int k = 0; k < 6; k++) *fields[k] = FromBits(patterns[(size_t)(i * 6 + k)]);
        // The rotation frame has its range: the floats just inside it.
        st.spinFrame = i % 2 ? 59.9f : std::nextafter(0.0f, 1.0f);
    }
    MatchLogDelivery d{};
    d.delivery = 1;
    d.exact = 1;
    // nextafter moves each limit by one float towards its second argument, here into the allowed
    // range, so these are the outermost values inside it. The power is two floats below 10.
    d.shot = PlainShot(std::nextafter(kShotSpinMin, 6.0f), std::nextafter(kShotAimXMax, 0.0f),
                       std::nextafter(kShotAimYMin, 2000.0f), FromBits(0x411ffffe));
    d.shot.presetSweep = 1;
    // The strength 69 is the largest a log may hold; the boost is three times the smallest
    // subnormal and the drift the float just below 1.
    d.shot.sweep = ShotSweepPreset{SweepLeft, 1, 0, 69, FromBits(0x00000003), FromBits(0x3f7fffff)};
    // The top bit is set and more than 53 bits are used, so a digest read as a signed number or
    // through a double would not come back the same.
    d.digest = 0xfedcba9876543210ull;

    std::string text = Line(FormatMatchLogSetUp, s) + DeliveryLine(d) + ResultLine(LeftResult(1));
    auto log = std::make_unique<MatchLog>();
    MatchLogError error{};
    ASSERT_TRUE(ReadLog(text, log.get(), &error)) << error.text << "\n" << text;
    for (int i = 0; i < kStoneCount; i++) {
        const Stone& a = s.stones[i];
        const Stone& b = log->setUp.stones[i];
        // Compared as bits, so a lost sign of zero is noticed. The first pair names the type for
        // the rest of the list.
        for (auto [x, y] : {std::pair{a.x, b.x},
                            {a.y, b.y},
                            {a.speed, b.speed},
                            {a.vx, b.vx},
                            {a.vy, b.vy},
                            {a.glide, b.glide},
                            {a.spinFrame, b.spinFrame}})
            EXPECT_EQ(Bits(x), Bits(y)) << "stone " << i;
    }
    const ShotRecord& shot = log->deliveries[0].shot;
    for (auto [x, y] : {std::pair{d.shot.spin, shot.spin},
                        {d.shot.aimX, shot.aimX},
                        {d.shot.aimY, shot.aimY},
                        {d.shot.power, shot.power},
                        {d.shot.sweep.boost, shot.sweep.boost},
                        {d.shot.sweep.drift, shot.sweep.drift}})
        EXPECT_EQ(Bits(x), Bits(y));
    EXPECT_EQ(log->deliveries[0].digest, d.digest);
    EXPECT_EQ(log->setUp.drawSeed, 4294967295u);
}

// The log names the sides itself, without the computer's code: each level by the computer's own
// name for it, the engine as ENGINE, and each read back as the same value.
TEST(MatchLogFormat, SidesAreWrittenByTheLevelsNamesAndReadBack) {
    const struct {
        uint8_t side;
        const char* name;
    } sides[] = {{LevelEasy, LevelName(LevelEasy)},
                 {LevelNormal, LevelName(LevelNormal)},
                 {LevelHard, LevelName(LevelHard)},
                 {kLogEngineSide, "ENGINE"}};
    for (const auto& side : sides) {
        MatchLogSetUp s = NewSetUp(LogComputers, 1);
        s.levels[0] = side.side;
        s.levels[1] = LevelHard;
        std::string setUp = Line(FormatMatchLogSetUp, s);
        EXPECT_NE(setUp.find(std::string("\"levels\":{\"blue\":\"") + side.name + "\",\"red\":\"HARD\"}"),
                  std::string::npos)
            << setUp;
        auto log = std::make_unique<MatchLog>();
        MatchLogError error{};
        ASSERT_TRUE(ReadLog(setUp + ResultLine(LeftResult(1)), log.get(), &error)) << error.text << "\n" << setUp;
        EXPECT_EQ(log->setUp.levels[0], side.side) << side.name;
        EXPECT_EQ(log->setUp.levels[1], LevelHard) << side.name;
    }
}

TEST(MatchLogFormat, LinesReadBackAsWrittenInAnyPieces) {
    // A versus match resumed at its last end's fifteenth stone: a human's delivery swept by taps and
    // the slider, the computer's with its preset sweeping closing the end, the result.
    MatchLogSetUp s = NewSetUp(LogVersus, 2);
    s.humanTeam = 1;
    s.level = 2;
    s.firstTeam = 1;
    s.resumed = 1;
    s.startEnd = 1;
    // Sixteen stones make an end, so two deliveries are enough to close this one and finish the
    // match.
    s.startDelivery = 15;
    s.scores[0][0] = 3;
    s.stones[4] = Stone{1, 0, 119.5f, 1742.25f, 0.0f, 0.001f, 0.0f, 0.994f, 33.3f, 0, 0};
    // A rules value set by hand, with a negative x, to be looked for after reading.
    s.rulesData.brush[2][30] = SheetOffset{-7, 5};
    MatchLogDelivery a{};
    a.end = 1;
    a.delivery = 15;
    // Worked out from the same first team as the set-up, 1; a log in which the other team delivers
    // the stone is refused.
    a.team = TeamForDelivery(15, 1);
    a.exact = 0;
    a.shot = PlainShot(16.0f, 106.0f, 1721.0f, 9.9999695f);
    // The ticks have to rise from control to control, and two controls on one tick are refused.
    // The last of the three sits on the largest signed 32-bit tick.
    AddShotControl(&a.shot, 58, SweepControl{ControlTap, 2});
    AddShotControl(&a.shot, 75, SweepControl{ControlStrength, 17});
    AddShotControl(&a.shot, 2147483647, SweepControl{ControlTap, 0});
    a.digest = 1;
    MatchLogDelivery b{};
    b.end = 1;
    b.delivery = 16;
    b.team = TeamForDelivery(16, 1);
    b.byComputer = 1;
    b.exact = 1;
    b.shot = PlainShot(14.0f, 118.0f, 1724.0f, 9.4f);
    b.shot.presetSweep = 1;
    b.shot.sweep = ShotSweepPreset{SweepStraight, 1, 1, 53, 0.00044166666f, 0.0f};
    // The end's last stone must close it and carry its points, or the log is refused.
    b.closesEnd = 1;
    b.endPoints[1] = 2;
    b.digest = 0xa1f50e7171529ddfull;
    MatchLogResult r{};
    r.ended = EndedPlayed;
    // The result has to match what came before it: end 1 is 3 to 0 from the set-up's scores, end 2
    // is 0 to 2 from the closing delivery's points, and the totals are their sums, 3 and 2.
    r.scoreCount = 2;
    r.scores[0][0] = 3;
    r.scores[1][1] = 2;
    r.totals[0] = 3;
    r.totals[1] = 2;
    std::string text = Line(FormatMatchLogSetUp, s) + DeliveryLine(a) + DeliveryLine(b) + ResultLine(r);

    // Single bytes split every key, number and line end across reads; 7 and 1000 cut wherever they
    // happen to fall. The log read must not depend on the cuts.
    for (size_t piece : {(size_t)0, (size_t)1, (size_t)7, (size_t)1000}) {
        auto log = std::make_unique<MatchLog>();
        MatchLogError error{};
        ASSERT_TRUE(ReadLog(text, log.get(), &error, piece)) << error.text << "\n" << text;
        const MatchLogSetUp& t = log->setUp;
        EXPECT_EQ(t.mode, LogVersus);
        EXPECT_EQ(t.humanTeam, 1);
        EXPECT_EQ(t.level, 2);
        EXPECT_EQ(t.firstTeam, 1);
        EXPECT_TRUE(t.resumed);
        EXPECT_FALSE(t.drawn);
        EXPECT_EQ(t.startEnd, 1);
        EXPECT_EQ(t.startDelivery, 15);
        EXPECT_EQ(t.scores[0][0], 3);
        EXPECT_EQ(t.stones[4].inPlay, 1);
        EXPECT_EQ(t.stones[4].spinFrame, 33.3f);
        EXPECT_EQ(t.rulesData.brush[2][30].x, -7);
        EXPECT_EQ(t.rulesData.brush[2][30].y, 5);
        EXPECT_EQ(t.rulesData.releasePoint.y, kBuiltInReleasePoint.y);
        ASSERT_EQ(log->deliveryCount, 2);
        const MatchLogDelivery& x = log->deliveries[0];
        EXPECT_EQ(x.line, 2);
        EXPECT_FALSE(x.byComputer);
        EXPECT_FALSE(x.exact);
        EXPECT_FALSE(x.shot.presetSweep);
        ASSERT_EQ(x.shot.controlCount, 3);
        EXPECT_EQ(x.shot.controls[1].tick, 75);
        EXPECT_EQ(x.shot.controls[1].control.kind, ControlStrength);
        EXPECT_EQ(x.shot.controls[1].control.value, 17);
        EXPECT_EQ(x.shot.controls[2].tick, 2147483647);
        const MatchLogDelivery& y = log->deliveries[1];
        EXPECT_TRUE(y.byComputer);
        EXPECT_TRUE(y.closesEnd);
        EXPECT_EQ(y.endPoints[1], 2);
        EXPECT_EQ(y.shot.sweep.strength, 53);
        // Plain equality is right here, since the written digits find the same float again.
        EXPECT_EQ(y.shot.sweep.boost, 0.00044166666f);
        EXPECT_EQ(y.digest, 0xa1f50e7171529ddfull);
        EXPECT_TRUE(log->hasResult);
        EXPECT_EQ(log->result.line, 4);
        EXPECT_EQ(log->result.ended, EndedPlayed);
        EXPECT_EQ(log->result.totals[0], 3);
    }
}

// An online match the other device stayed away from names the side that stayed as its winner,
// whatever the points, and reads back so; a winner that is neither side is refused.
TEST(MatchLogFormat, AMatchWonByStayingNamesTheSideThatStayed) {
    const std::string head = Line(FormatMatchLogSetUp, NewSetUp(LogTwoPlayer, 1));
    for (uint8_t away : {0, 1}) {
        MatchLogResult r = LeftResult(1);
        r.ended = EndedAway;
        r.awayTeam = away;
        const std::string result = ResultLine(r);
        EXPECT_NE(result.find(R"("ended":"away")"), std::string::npos) << result;
        EXPECT_NE(result.find(away == 0 ? R"("winner":"red")" : R"("winner":"blue")"), std::string::npos) << result;
        auto log = std::make_unique<MatchLog>();
        MatchLogError error{};
        ASSERT_TRUE(ReadLog(head + result, log.get(), &error)) << error.text << "\n" << result;
        EXPECT_EQ(log->result.ended, EndedAway);
        EXPECT_EQ(log->result.awayTeam, away);
        for (const char* winner : {"\"none\"", "\"tie\""}) {
            std::string bad = result;
            const size_t at = bad.find("\"winner\":") + 9;
            bad.replace(at, bad.find('}', at) - at, winner);
            auto refused = std::make_unique<MatchLog>();
            EXPECT_FALSE(ReadLog(head + bad, refused.get(), &error)) << bad;
            EXPECT_NE(std::string(error.text).find("a match won by staying is won by blue or red"), std::string::npos)
                << error.text;
        }
    }
}

namespace {

// The line ends are dropped, and a text that closes with one gives no empty last entry. Join puts
// one after each line, so Join(Lines(text)) gives such a text back.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string Join(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    return text;
}

// The line with the value of "key" (a number, a string, an array or an object) replaced.
std::string SetField(std::string line, const std::string& key, const std::string& value) {
    // The first match in the line counts, at whatever depth it lies. The quotes and the colon keep
    // a key from matching inside a longer one.
    size_t at = line.find("\"" + key + "\":");
    EXPECT_NE(at, std::string::npos) << key << " in " << line;
    if (at == std::string::npos) return line;
    // The 3 steps over the two quotes and the colon: with "power" found at 10, the value starts at
    // 10 + 5 + 3 = 18.
    size_t start = at + key.size() + 3, end = start;
    if (line[start] == '[' || line[start] == '{') {
        // Counts brackets until the outermost closes: for [[9,"tap",1]] the depth goes 1, 2, 1, 0.
        // Brackets inside strings are counted too, so the old value must hold none.
        for (int depth = 0; end < line.size(); end++) {
            if (line[end] == '[' || line[end] == '{') depth++;
            if ((line[end] == ']' || line[end] == '}') && --depth == 0) break;
        }
        end++;
    } else {
        while (end < line.size() && line[end] != ',' && line[end] != '}') end++;
    }
    return line.substr(0, start) + value + line.substr(end);
}

// Takes out the key, its value and the comma after it, so {"a":1,"b":2,"c":3} without b is
// {"a":1,"c":3}. The key must be present, with a value that holds no comma and is not the last of
// its object.
std::string DropField(std::string line, const std::string& key) {
    size_t at = line.find("\"" + key + "\":");
    size_t end = line.find(',', at);
    return line.substr(0, at) + line.substr(end + 1);
}

std::string ReadText(const fs::path& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// A one-end match of the simulator, logged: a set-up line, sixteen deliveries and the result.
std::vector<std::string> SimulatedLog(const test::ScratchDir& dir, const std::string& ends = "1") {
    // Given a folder, the simulator names the log after the seed, here match-3.jsonl.
    test::RunResult r = test::RunProgram(SimPath(), {"match", "--red", "NORMAL", "--blue", "EASY", "--ends",
                                                     ends, "--seed", "3", "--match-log", dir.path.string()});
    // A failed run does not stop here; it leaves no lines to return, so callers assert the count
    // of 18 before they index.
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return Lines(ReadText(dir.path / "match-3.jsonl"));
}

// The exit status tells the outcomes apart: 0 when the replay agrees, 1 when it parts from the
// log, 2 when the log is refused.
test::RunResult Replay(const test::ScratchDir& dir, const std::string& name, const std::string& text) {
    dir.Write(name, text);
    return test::RunProgram(SimPath(), {"replay", (dir.path / name).string()});
}

}  // namespace

TEST(MatchLogReplay, DamagedLogsAreRefusedNamingTheirLine) {
    GLISSARA_REQUIRE_SIM(SimPath());
    test::ScratchDir dir;
    const std::vector<std::string> good = SimulatedLog(dir);
    ASSERT_EQ(good.size(), 18u);
    // The unedited log has to pass first, so that each refusal below is due to its edit.
    ASSERT_EQ(Replay(dir, "good.jsonl", Join(good)).exitCode, 0);

    using Edit = std::string (*)(std::vector<std::string>);
    struct Case {
        const char* what;
        // Takes the lines by value, so each case edits its own copy of the good log. Line n of a
        // message is l[n - 1], and delivery n of the end is l[n].
        Edit edit;
        const char* message;
    };
    const Case cases[] = {
        {"a line that is not JSON",
         [](auto l) {
             // The text is 19 characters long, so the missing key is noticed at column 20.
             l[2] = "{\"type\":\"delivery\",";
             return Join(l);
         },
         "line 3: not JSON (column 20: expected a key)"},
        {"a missing field",
         [](auto l) {
             l[3] = DropField(l[3], "power");
             return Join(l);
         },
         "line 4: missing field shot.power"},
        {"a string for a number",
         [](auto l) {
             l[3] = SetField(l[3], "power", "\"9.5\"");
             return Join(l);
         },
         "line 4: shot.power is not a number"},
        {"a power out of range",
         [](auto l) {
             l[3] = SetField(l[3], "power", "30");
             return Join(l);
         },
         "line 4: shot.power is out of range (0 to 23.9)"},
        {"a spin out of range",
         [](auto l) {
             l[5] = SetField(l[5], "spin", "-1e3");
             return Join(l);
         },
         "line 6: shot.spin is out of range (5 to 23)"},
        {"a float beyond the floats",
         [](auto l) {
             l[5] = SetField(l[5], "aimX", "1e39");
             return Join(l);
         },
         "line 6: shot.aimX is not a float"},
        {"a sweeping strength out of range",
         [](auto l) {
             // One past the largest strength, 69.
             l[1] = SetField(l[1], "strength", "70");
             return Join(l);
         },
         "line 2: shot.sweep.strength is out of range (0 to 69)"},
        {"controls out of tick order",
         [](auto l) {
             l[4] = SetField(l[4], "controls", "[[9,\"tap\",1],[9,\"tap\",2]]");
             return Join(l);
         },
         "line 5: shot.controls[1]: the controls are not in tick order"},
        {"a control of no kind",
         [](auto l) {
             l[4] = SetField(l[4], "controls", "[[3,\"push\",1]]");
             return Join(l);
         },
         "line 5: shot.controls[0][1] is neither \"tap\" nor \"strength\""},
        {"a tap of no pad button",
         [](auto l) {
             l[4] = SetField(l[4], "controls", "[[3,\"tap\",4]]");
             return Join(l);
         },
         "line 5: shot.controls[0][2] is out of range (0 to 3)"},
        {"deliveries out of order",
         [](auto l) {
             std::swap(l[1], l[2]);
             return Join(l);
         },
         "line 2: delivery 2 of end 1 out of order (expected delivery 1 of end 1)"},
        {"a delivery twice",
         [](auto l) {
             l.insert(l.begin() + 6, l[5]);
             return Join(l);
         },
         "line 7: delivery 5 of end 1 out of order (expected delivery 6 of end 1)"},
        {"the wrong team",
         [](auto l) {
             // Flips whichever team the log has, so the case does not depend on who delivers
             // first.
             l[1] = SetField(l[1], "team", l[1].find("\"team\":0") != std::string::npos ? "1" : "0");
             return Join(l);
         },
         "line 2: team: the other team delivers this stone"},
        {"an end closed without its points",
         [](auto l) {
             l[16] = l[16].substr(0, l[16].find(",\"endPoints\"")) + "}";
             return Join(l);
         },
         "line 17: missing field endPoints (the end's last stone closes it)"},
        {"no result line",
         [](auto l) {
             // The log now has 17 lines; the message names the eighteenth, where the result was
             // due.
             l.pop_back();
             return Join(l);
         },
         "line 18: the log ends before its result line"},
        {"a log cut inside a line",
         [](auto l) { return Join(l).substr(0, Join(l).find(l[9]) + l[9].size() / 2); }, "line 10: not JSON"},
        {"too long a line",
         [](auto l) {
             // Spaces before the closing brace leave the JSON valid, so the length alone is at
             // fault.
             l[5].insert(l[5].size() - 1, 40000, ' ');
             return Join(l);
         },
         "line 6: longer than 32768 bytes"},
        {"an unknown version",
         [](auto l) {
             l[0] = SetField(l[0], "version", "2");
             return Join(l);
         },
         "line 1: unknown version 2 (this program reads version 1)"},
        {"another format",
         [](auto l) {
             l[0] = SetField(l[0], "format", "\"other\"");
             return Join(l);
         },
         "line 1: not a match log"},
        {"an empty file", [](auto) { return std::string(); }, "line 1: the log is empty"},
        {"a line after the result",
         [](auto l) {
             l.push_back(l[17]);
             return Join(l);
         },
         "line 19: a line after the result line"},
        {"a digest of other letters",
         [](auto l) {
             // Still sixteen characters long, so the two letters that are not hex digits are what
             // is refused.
             l[7] = SetField(l[7], "digest", "\"zz3520515752ca00\"");
             return Join(l);
         },
         "line 8: digest is not 16 hex digits"},
        {"totals that do not add up",
         [](auto l) {
             l[17] = SetField(l[17], "totals", "[9,9]");
             return Join(l);
         },
         "line 18: totals do not add up the scores"},
        {"result scores of another end",
         [](auto l) {
             // The totals no longer add up either, but each end is held against its deliveries
             // first, and that is the message expected.
             l[17] = SetField(l[17], "scores", "[[0,0]]");
             return Join(l);
         },
         "line 18: scores: end 1 differs from its deliveries' points"},
        {"arrays nested too deep",
         [](auto l) {
             // Sixteen levels are allowed; the seventeenth bracket, at column 17, is refused.
             l[2] = std::string(40, '[') + std::string(40, ']');
             return Join(l);
         },
         "line 3: not JSON (column 17: nested too deep)"},
        {"bytes that are no text",
         [](auto l) {
             // The length is given because the text ends in a zero byte, which would otherwise be
             // left out.
             l[3] = std::string("\x01\xff{\0", 4);
             return Join(l);
         },
         "line 4: not JSON (column 1: unexpected character)"},
        {"a key given twice",
         [](auto l) {
             // The first pair and its comma take 19 characters and the second key runs to column
             // 25, so the repeat is reported at the colon, column 26.
             l[3] = "{\"type\":\"delivery\",\"type\":\"delivery\"}";
             return Join(l);
         },
         "line 4: not JSON (column 26: a key given twice)"},
        {"a draw that gives the other team",
         [](auto l) {
             // firstTeam stays as logged, and the changed draw no longer leads to it.
             l[0] = SetField(l[0], "draw", "{\"seed\":3,\"teamBefore\":1}");
             return Join(l);
         },
         "line 1: firstTeam"},
        {"a stone in play before its delivery",
         [](auto l) {
             // The offset 11 passes "stones": (nine characters) and two brackets, and lands on the
             // first stone's in-play flag.
             size_t at = l[0].find("\"stones\":[[0,");
             l[0][at + 11] = '1';
             return Join(l);
         },
         "line 1: start.stones[0]: a stone in play in a slot not yet delivered"},
        {"a new match that starts later",
         [](auto l) {
             l[0] = SetField(l[0], "delivery", "5");
             return Join(l);
         },
         "line 1: start: a match that is not resumed starts at end 1, delivery 1"},
        {"a side that is neither a level nor an engine",
         [](auto l) {
             // One letter more than a valid name, so a comparison of the beginning alone would let
             // it through.
             l[0] = SetField(l[0], "red", "\"ENGINES\"");
             return Join(l);
         },
         "line 1: levels.red is none of \"EASY\", \"NORMAL\", \"HARD\" or \"ENGINE\""},
    };
    for (const Case& c : cases) {
        test::RunResult r = Replay(dir, "damaged.jsonl", c.edit(good));
        EXPECT_EQ(r.exitCode, 2) << c.what << ": " << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << ": " << r.err;
        EXPECT_EQ(r.out, "") << c.what;
    }
}

TEST(MatchLogReplay, AChangedPowerIsNamedAtItsDelivery) {
    GLISSARA_REQUIRE_SIM(SimPath());
    test::ScratchDir dir;
    std::vector<std::string> lines = SimulatedLog(dir);
    ASSERT_EQ(lines.size(), 18u);
    // Delivery 5, line 6: a tenth more power, still a valid shot.
    std::string power = lines[5].substr(lines[5].find("\"power\":") + 8);
    // The power may be the last value of its object, so a closing brace ends it as well as a
    // comma.
    power = power.substr(0, power.find_first_of(",}"));
    lines[5] = SetField(lines[5], "power", std::to_string(std::stof(power) + 0.1f));
    test::RunResult r = Replay(dir, "changed.jsonl", Join(lines));
    // Status 1 and not 2: the log is well formed, and only its replay comes out differently.
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.err.find("line 6: end 1, delivery 5: the stones differ (replayed "), std::string::npos)
        << r.err;
    EXPECT_EQ(r.out, "");
}

TEST(MatchLogReplay, SimulatedMatchesAreLoggedAndReplay) {
    GLISSARA_REQUIRE_SIM(SimPath());
    test::ScratchDir dir;
    // Two matches from seed 21 take the seeds 21 and 22, which name the two logs looked for below.
    const std::vector<std::string> args = {"match",  "--red", "NORMAL",    "--blue", "EASY",   "--ends", "2",
                                           "--seed", "21",    "--matches", "2",      "--jobs", "2"};
    test::RunResult plain = test::RunProgram(SimPath(), args);
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    std::vector<std::string> logged = args;
    // The simulator puts each match's seed in place of {seed}, so the two matches do not share a
    // file.
    logged.insert(logged.end(), {"--match-log", (dir.path / "m-{seed}.jsonl").string()});
    test::RunResult r = test::RunProgram(SimPath(), logged);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, plain.out) << "logging changes none of the match lines";
    for (const char* name : {"m-21.jsonl", "m-22.jsonl"}) {
        std::string text = ReadText(dir.path / name);
        EXPECT_NE(
            text.find("\"mode\":\"computers\",\"ends\":2,\"levels\":{\"blue\":\"EASY\",\"red\":\"NORMAL\"}"),
            std::string::npos)
            << text.substr(0, 200);
        test::RunResult replay = test::RunProgram(SimPath(), {"replay", (dir.path / name).string()});
        EXPECT_EQ(replay.exitCode, 0) << name << ": " << replay.err;
        // Two ends of sixteen stones are 32 deliveries.
        EXPECT_NE(replay.out.find(": 32 deliveries agree; played out, Blue "), std::string::npos)
            << replay.out;
    }
    // A folder: match-<seed>.jsonl in it; one that cannot be written fails the run.
    test::RunResult folder =
        test::RunProgram(SimPath(), {"match", "--red", "NORMAL", "--blue", "NORMAL", "--ends", "1", "--seed",
                                     "4", "--match-log", dir.path.string()});
    EXPECT_EQ(folder.exitCode, 0) << folder.err;
    EXPECT_TRUE(fs::exists(dir.path / "match-4.jsonl"));
    test::RunResult bad =
        test::RunProgram(SimPath(), {"match", "--red", "NORMAL", "--blue", "NORMAL", "--ends", "1", "--seed",
                                     "4", "--match-log", "/nonexistent-glissara/x"});
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_NE(bad.err.find("cannot create /nonexistent-glissara/x/match-4.jsonl"), std::string::npos)
        << bad.err;
}
