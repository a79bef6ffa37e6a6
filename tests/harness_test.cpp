// The headless harness on a small program of the real process start: scripted input at its
// clock times, screenshots, audio capture, recording and replay, and reproducible runs.
#include <gtest/gtest.h>
#include <fstream>
#include <unistd.h>
#include <sys/wait.h>
#include <signal.h>

#include "host.h"
#include "test_support.h"

// Small program that most tests here run as a separate process, so that exit code, standard output
// and standard error can be checked from outside.
static const std::string kProbe = std::string(GLISSARA_BINARY_DIR) + "/tests/probe_harness";

// Script shared by the tests below: each line is a clock time in milliseconds, an event and its
// arguments. It deliberately covers what the parser must accept: a full-line comment, a trailing
// comment, two events at the same time, and key codes in both hex and decimal (0x26 and 38 are the
// same key).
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
    // Comparing the whole output checks order and the absence of extra events as well as the
    // times. The two moves at 150 stay separate and in script order. The second column is the
    // window message in hex, 0201 for pen down, 0200 for move and 0202 for pen up; the probe
    // prints nothing for the key release at 350.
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
        // Each run writes its own numbered files, so the second cannot overwrite what the first is
        // compared with. The screenshot at 175 falls between the last move at 150 and the pen-up
        // at 200.
        auto r = test::RunProgram(
            kProbe, {"--headless", "--virtual-clock", "--input", (dir.path / "in.txt").string(), "--screenshot",
                     "175:" + (dir.path / ("mid" + n + ".png")).string(), "--screenshot-on-exit",
                     (dir.path / ("end" + n + ".png")).string(), "--audio-out", (dir.path / ("a" + n + ".wav")).string()});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        shots.push_back(dir.Read("mid" + n + ".png"));
        exitShots.push_back(dir.Read("end" + n + ".png"));
        audio.push_back(dir.Read("a" + n + ".wav"));
    }
    // Two empty pictures would also compare equal, so the size is checked first.
    ASSERT_GT(shots[0].size(), 100u);
    EXPECT_EQ(shots[0], shots[1]);
    EXPECT_EQ(exitShots[0], exitShots[1]);
    EXPECT_NE(shots[0], exitShots[0]);  // the pen-up mark came after 175 ms
    EXPECT_EQ(audio[0], audio[1]);
    // 900 ms of buffers at 11025 Hz, plus the two queued ahead: 1100-sample blocks.
    ASSERT_GT(audio[0].size(), 44u);
    // A 44-byte WAV header comes before 16-bit mono samples. The size check above must stay fatal:
    // with a shorter file this unsigned subtraction would wrap round. The expected 12100 samples
    // make a file of 24244 bytes.
    size_t samples = (audio[0].size() - 44) / 2;
    EXPECT_EQ(samples % 1100, 0u);
    EXPECT_EQ(samples, 1100u * 11);  // done at 100, 200, ..., 898 → 9 refills, plus 2 queued
    // The tone of the key at 300 ms is in the capture, the start is silent.
    const unsigned char* pcm = audio[0].data() + 44;
    // Joins two little-endian bytes; the cast to int16_t restores the sign of negative samples.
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
    // The recording is itself a valid input script, so it is passed back through --input. Equal
    // output shows that the events kept their times and order, and equal exit pictures show that
    // they had the same effect.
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
    // With no input the only line is the exit, at exactly the requested clock time.
    EXPECT_EQ(r.out, "250 exit 0\n");
    auto bad = test::RunProgram(kProbe, {"--headless", "--bogus"});
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_NE(bad.err.find("unknown option --bogus"), std::string::npos);
}

// Every option with a value takes only values in its range: the scale 1 to 16, milliseconds from
// 0, a screenshot's time and file; anything else is refused naming the option.
TEST(Harness, OptionValuesOutsideTheirRangesAreRefused) {
    struct Case {
        std::vector<std::string> args;
        bool accepted;
        // For accepted values this is empty, and find then succeeds at position 0, so the message
        // check below passes without testing anything.
        const char* message;  // in the refusal
    } cases[] = {
        {{"--scale", "0"}, false, "--scale wants 1 to 16, not 0"},
        {{"--scale", "17"}, false, "--scale wants 1 to 16, not 17"},
        {{"--scale", "-2"}, false, "--scale wants"},
        {{"--scale", "2x"}, false, "--scale wants"},
        {{"--scale", ""}, false, "--scale wants"},
        {{"--scale"}, false, "--scale needs a value"},
        {{"--scale", "1"}, true, ""},
        {{"--scale", "16"}, true, ""},
        {{"--exit-after", "-1"}, false, "--exit-after wants milliseconds"},
        {{"--exit-after", "12.5"}, false, "--exit-after wants milliseconds"},
        {{"--exit-after", "0"}, true, ""},
        {{"--screenshot", "100"}, false, "--screenshot wants MS:FILE.png"},
        {{"--screenshot", "100:"}, false, "--screenshot wants MS:FILE.png"},
        {{"--screenshot", "-5:a.png"}, false, "--screenshot wants MS:FILE.png"},
        {{"--screenshot", "0:a.png"}, true, ""},
        {{"--gamepath"}, false, "--gamepath needs a value"},
        {{"--match-log"}, false, "--match-log needs a value"},
        {{"--watch"}, false, "--watch needs a value"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> words = {"program"};
        words.insert(words.end(), c.args.begin(), c.args.end());
        std::vector<char*> argv;
        // The argument pointers refer into the strings of words, which must not grow or change
        // after this point.
        for (std::string& w : words) argv.push_back(w.data());
        PlatformOptions options;
        std::vector<std::string> rest;
        std::string error;
        // A case that leaves out the value has only one argument, so args[1] must not be read for
        // it.
        std::string shown = words.size() > 2 ? c.args[0] + " " + c.args[1] : c.args[0];
        EXPECT_EQ(PlatformParseOptions((int)argv.size(), argv.data(), &options, &rest, &error), c.accepted) << shown;
        EXPECT_NE(error.find(c.message), std::string::npos) << shown << ": " << error;
        if (c.accepted && c.args[0] == "--scale") {
            EXPECT_EQ(options.scale, std::stoi(c.args[1]));
        }
    }
    // The program itself refuses before anything starts.
    auto r = test::RunProgram(kProbe, {"--headless", "--virtual-clock", "--exit-after", "100", "--scale", "0"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("--scale wants 1 to 16, not 0"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
}

// The window's scale at the start never makes a window larger than the display's usable area;
// in a window of any size the screen keeps a whole scale only where it fills the window well.
TEST(Harness, TheWindowFitsTheDisplayAndTheScreenItsWindow) {
    // The screen is 240x320, so on 1920x1080 a scale of 3 needs 960 rows and fits, while 4 would
    // need 1280. The result does not drop below 1, even on 400x300 where 320 rows do not fit. A
    // usable size of 0 sets no limit: an asked scale of 5 stays 5.
    struct Start {
        int asked, usableW, usableH, scale;
    } starts[] = {{5, 1920, 1080, 3}, {5, 1024, 1024, 3}, {2, 1920, 1080, 2}, {16, 3840, 2160, 6},
                  {3, 400, 300, 1},   {0, 1920, 1080, 3}, {0, 400, 300, 2},   {5, 0, 0, 5}, {0, 0, 0, 2}};
    for (const Start& s : starts)
        EXPECT_EQ(PlatformStartScale(s.asked, s.usableW, s.usableH), s.scale)
            << s.asked << " on " << s.usableW << "x" << s.usableH;
    // The largest fitting scale is the smaller of w/240 and h/320. It is rounded down to a whole
    // number unless that wastes too much of the window: 639x850 allows about 2.66 and still gets
    // 2, which is 75% of it, but 700x930 allows 2.90625, where 2 would be only 69%, so the
    // fraction is kept.
    struct Fit {
        int w, h;
        bool whole;
        double scale;
    } fits[] = {{480, 640, true, 2.0},   {500, 500, false, 1.5625}, {240, 320, true, 1.0},
                {639, 850, true, 2.0},   {600, 800, true, 2.0},     {700, 930, false, 2.90625},
                {1000, 640, true, 2.0},  {300, 400, true, 1.0},     {360, 640, false, 1.5},
                {960, 1280, true, 4.0},  {1200, 1300, true, 4.0},   {1199, 1599, true, 4.0}};
    for (const Fit& f : fits) {
        PlatformScreenFit fit = PlatformFitScreen(f.w, f.h);
        EXPECT_EQ(fit.whole, f.whole) << f.w << "x" << f.h;
        EXPECT_DOUBLE_EQ(fit.scale, f.scale) << f.w << "x" << f.h;
    }
}

// A test that dies (an assertion's crash, a runner's timeout) leaves no program it started behind.
TEST(Harness, AProgramStartedByATestEndsWithTheTestHoweverItEnds) {
    // The pipe carries the sleeper's process id from the forked child, which plays the dying test,
    // back to this one.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // Output still buffered at the fork would exist in both processes and could be printed twice.
    fflush(nullptr);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        test::ReaperAfterFork();
        pid_t sleeper = test::StartProgram({"sleep", "60"}, "", "");
        ssize_t n = write(fds[1], &sleeper, sizeof sleeper);
        (void)n;
        // The child must never return into the test framework, or it would run the remaining tests
        // a second time; it waits here to be killed.
        for (;;) pause();
    }
    // While this process held the write end open, the read below could block forever if the child
    // died before writing.
    close(fds[1]);
    pid_t sleeper = -1;
    ASSERT_EQ(read(fds[0], &sleeper, sizeof sleeper), (ssize_t)sizeof sleeper);
    close(fds[0]);
    ASSERT_GT(sleeper, 0);
    // Signal 0 delivers nothing and only checks that the process exists.
    EXPECT_EQ(kill(sleeper, 0), 0) << "the program did not start";
    // SIGKILL cannot be caught, so no destructor or exit handler of the child gets a chance to
    // stop the sleeper.
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    // Gone, or a zombie that only waits for whoever adopted it.
    auto ended = [&] {
        // The first three fields are process id, name and state. Reading them by whitespace works
        // because the name, (sleep), contains no space. If the process is gone the file cannot be
        // read, which counts as ended.
        std::ifstream stat("/proc/" + std::to_string(sleeper) + "/stat");
        std::string pid, name, state;
        return !(stat >> pid >> name >> state) || state == "Z";
    };
    bool gone = false;
    // Waits at most about 3 seconds, far less than the sleeper's 60, so its normal end cannot be
    // mistaken for being stopped.
    for (int i = 0; i < 150 && !(gone = ended()); i++) usleep(20000);
    EXPECT_TRUE(gone) << "the program outlived the test that started it";
    if (!gone) kill(sleeper, SIGKILL);
}

TEST(Program, StartUpFailureEndsWithZeroBeforeTheTitle) {
    // An empty game path is no answer at all: the install check fails first.
    auto r = test::RunProgram(std::string(GLISSARA_BINARY_DIR) + "/Glissara",
                              {"--headless", "--virtual-clock", "--gamepath", "", "--exit-after", "60000"});
    EXPECT_EQ(r.exitCode, 0);
    // The exit code is 0 here, so this message is what shows that start-up failed. The exact
    // comparison also rules out any further error output.
    EXPECT_EQ(r.err, "OpenError: This is a problem in process of installation please reinstall\n");
}
