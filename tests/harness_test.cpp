// The headless harness on a small program of the real process start: scripted input at its
// clock times, screenshots, audio capture, recording and replay, and reproducible runs.
#include <gtest/gtest.h>

#include "test_support.h"

static const std::string kProbe = std::string(GLISSARA_BINARY_DIR) + "/tests/probe_harness";

static const char* kScript =
    "# a tap, a drag, a key\n"
    "100 down 10 20\n"
    "150 move 12 22   # trailing comment\n"
    "150 move 13 23\n"
    "200 up 14 24\n"
    "300 keydown 0x26\n"
    "350 keyup 38\n"
    "900 quit\n";

TEST(Harness, ScriptedEventsArriveAtTheirClockTimes) {
    test::ScratchDir dir;
    dir.Write("in.txt", std::string(kScript));
    auto r = test::RunProgram(kProbe, {"--headless", "--virtual-clock", "--input", (dir.path / "in.txt").string()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out,
              "100 pen 0201 10 20\n"
              "150 pen 0200 12 22\n"
              "150 pen 0200 13 23\n"
              "200 pen 0202 14 24\n"
              "300 keydown 26\n"
              "900 exit 0\n");
}

TEST(Harness, TwoRunsGiveIdenticalScreenshotsAndAudio) {
    test::ScratchDir dir;
    dir.Write("in.txt", std::string(kScript));
    std::vector<std::vector<unsigned char>> shots, exitShots, audio;
    for (int run = 0; run < 2; run++) {
        std::string n = std::to_string(run);
        auto r = test::RunProgram(
            kProbe, {"--headless", "--virtual-clock", "--input", (dir.path / "in.txt").string(), "--screenshot",
                     "175:" + (dir.path / ("mid" + n + ".png")).string(), "--screenshot-on-exit",
                     (dir.path / ("end" + n + ".png")).string(), "--audio-out", (dir.path / ("a" + n + ".wav")).string()});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        shots.push_back(dir.Read("mid" + n + ".png"));
        exitShots.push_back(dir.Read("end" + n + ".png"));
        audio.push_back(dir.Read("a" + n + ".wav"));
    }
    ASSERT_GT(shots[0].size(), 100u);
    EXPECT_EQ(shots[0], shots[1]);
    EXPECT_EQ(exitShots[0], exitShots[1]);
    EXPECT_NE(shots[0], exitShots[0]);  // the pen-up mark came after 175 ms
    EXPECT_EQ(audio[0], audio[1]);
    // 900 ms of buffers at 11025 Hz, plus the two queued ahead: 1100-sample blocks.
    ASSERT_GT(audio[0].size(), 44u);
    size_t samples = (audio[0].size() - 44) / 2;
    EXPECT_EQ(samples % 1100, 0u);
    EXPECT_EQ(samples, 1100u * 11);  // done at 100, 200, ..., 898 → 9 refills, plus 2 queued
    // The tone of the key at 300 ms is in the capture, the start is silent.
    const unsigned char* pcm = audio[0].data() + 44;
    auto sample = [&](size_t i) { return (int16_t)(pcm[2 * i] | (pcm[2 * i + 1] << 8)); };
    EXPECT_EQ(sample(0), 0);
    bool loud = false;
    for (size_t i = 0; i < samples; i++) loud |= sample(i) == 8000;
    EXPECT_TRUE(loud);
}

TEST(Harness, RecordingReplaysExactly) {
    test::ScratchDir dir;
    dir.Write("in.txt", std::string(kScript));
    auto first = test::RunProgram(kProbe, {"--headless", "--virtual-clock", "--input", (dir.path / "in.txt").string(),
                                           "--record", (dir.path / "rec.txt").string(), "--screenshot-on-exit",
                                           (dir.path / "a.png").string()});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    auto replay = test::RunProgram(kProbe, {"--headless", "--virtual-clock", "--input", (dir.path / "rec.txt").string(),
                                            "--screenshot-on-exit", (dir.path / "b.png").string()});
    ASSERT_EQ(replay.exitCode, 0) << replay.err;
    EXPECT_EQ(first.out, replay.out);
    EXPECT_EQ(dir.Read("a.png"), dir.Read("b.png"));
}

TEST(Harness, BadScriptLineStopsBeforeStartUp) {
    struct Case {
        const char* script;
        const char* message;
    };
    const Case cases[] = {
        {"10 down 1 2\n20 tap 3 4\n", "in.txt:2: unknown event"},
        {"10 down 1\n", "in.txt:1: expected X Y"},
        {"# ok\n\n30 down 240 5\n", "in.txt:3: position outside the screen"},
        {"50 quit\n40 quit\n", "in.txt:2: time goes backwards"},
        {"x keydown 13\n", "in.txt:1: bad time"},
    };
    for (const Case& c : cases) {
        test::ScratchDir dir;
        dir.Write("in.txt", std::string(c.script));
        auto r = test::RunProgram(kProbe, {"--headless", "--virtual-clock", "--input", (dir.path / "in.txt").string()});
        EXPECT_EQ(r.exitCode, 2) << c.script;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "") << "the program must not have started";
    }
}

TEST(Harness, ExitAfterDestroysTheWindow) {
    auto r = test::RunProgram(kProbe, {"--headless", "--virtual-clock", "--exit-after", "250"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "250 exit 0\n");
    auto bad = test::RunProgram(kProbe, {"--headless", "--bogus"});
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_NE(bad.err.find("unknown option --bogus"), std::string::npos);
}

TEST(Program, StartUpFailureEndsWithZeroBeforeTheTitle) {
    // An empty game path is no answer at all: the install check fails first.
    auto r = test::RunProgram(std::string(GLISSARA_BINARY_DIR) + "/Glissara",
                              {"--headless", "--virtual-clock", "--gamepath", "", "--exit-after", "60000"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "OpenError: This is a problem in process of installation please reinstall\n");
}
