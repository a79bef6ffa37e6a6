// The main loop's 50 ms tick, the window procedure's routing, and ending the program from the
// main loop and from nested loops.
#include "shell/main_loop.h"
#include "stage/animation_loop.h"

#include <gtest/gtest.h>

#include <vector>

#include "stage/flow.h"
#include "stage/match_state.h"
#include "test_support.h"

namespace {

std::vector<int64_t> TickTimes;
int TicksWanted;

void RecordingTick() {
    TickTimes.push_back(GetZulTime());
    if ((int)TickTimes.size() == TicksWanted) PostQuitMessage(3);
}

HWND StartWindow(const std::string& script) {
    static test::ScratchDir dir;
    TickTimes.clear();
    PlatformOptions options;
    options.headless = true;
    options.virtualClock = true;
    if (!script.empty()) {
        dir.Write("script.txt", script);
        options.inputFile = (dir.path / "script.txt").string();
    }
    std::string error;
    EXPECT_TRUE(PlatformInit(options, &error)) << error;
    TimerControl();
    WNDCLASSW wc{};
    wc.lpfnWndProc = WindowProc;
    wc.lpszClassName = u"Glissara";
    EXPECT_NE(RegisterClassW(&wc), 0u);
    return CreateWindowExW(0, u"Glissara", u"GLISSARA", WS_VISIBLE, 0, 0, 240, 320, nullptr, nullptr, nullptr,
                           nullptr);
}

}  // namespace

TEST(MainLoop, TicksComeStrictlyMoreThan50msApartWithoutMessages) {
    ASSERT_NE(StartWindow(""), nullptr);
    Flow.GameScreen = TitleMenu;
    Flow.ScreenTicks[TitleMenu] = RecordingTick;
    TicksWanted = 6;
    EXPECT_EQ(MainLoop(), 3);
    ASSERT_EQ(TickTimes.size(), 6u);
    EXPECT_EQ(TickTimes[0], 51);
    for (size_t i = 1; i < TickTimes.size(); i++) EXPECT_EQ(TickTimes[i] - TickTimes[i - 1], 51);
}

TEST(MainLoop, ContinuousPenMovementDelaysTicksWithoutCatchingUp) {
    // The pen moves at every millisecond from 60 to 400.
    std::string script = "60 down 10 10\n";
    for (int t = 61; t <= 400; t++) script += std::to_string(t) + " move " + std::to_string(t % 200) + " 20\n";
    script += "401 up 5 5\n";
    ASSERT_NE(StartWindow(script), nullptr);
    Flow.GameScreen = TitleMenu;
    Flow.ScreenTicks[TitleMenu] = RecordingTick;
    TicksWanted = 3;
    EXPECT_EQ(MainLoop(), 3);
    // One tick before the pen came down, then none while it moved, then the ticks resume at
    // their normal spacing: the lost ones are not made up.
    ASSERT_EQ(TickTimes.size(), 3u);
    EXPECT_EQ(TickTimes[0], 51);
    EXPECT_EQ(TickTimes[1], 402);
    EXPECT_EQ(TickTimes[2], 453);
    EXPECT_EQ(GetMouseXpos(), 5);
    EXPECT_EQ(CheckMouse(), 0);
}

TEST(MainLoop, DestroyingTheWindowEndsTheLoopWithZero) {
    ASSERT_NE(StartWindow("500 quit\n"), nullptr);
    Flow.GameScreen = TitleMenu;
    Flow.ScreenTicks[TitleMenu] = RecordingTick;
    TicksWanted = 1000;
    EXPECT_EQ(MainLoop(), 0);
    EXPECT_FALSE(PlatformWindowAlive());
    EXPECT_EQ(TickTimes.size(), 9u);  // 51, 102, ..., 459
}

TEST(MainLoop, WindowProcedureRoutesKeysAndPen) {
    ASSERT_NE(StartWindow("60 keydown 0x26\n61 down 30 40\n62 move 31 41\n300 quit\n"), nullptr);
    Flow.GameScreen = 200;  // no screen: nothing runs
    EXPECT_EQ(MainLoop(), 0);
    EXPECT_EQ(CheckKey(0), 1);
    EXPECT_EQ(CheckMouse(), 1);
    EXPECT_EQ(GetMouseXpos(), 31);
    EXPECT_EQ(GetMouseYpos(), 41);
}

namespace {
int AnimationFrames;
int AnimationResult = -1;
int NeverEnds(void*) {
    AnimationFrames++;
    return 0;
}
int CountsToThree(void*) { return ++AnimationFrames == 3; }
HWND StartAnimationWindow(const std::string& script) {
    AnimationFrames = 0;
    AnimationResult = -1;
    return StartWindow(script);
}
void AnimatingTick() {
    AnimationResult = AnimationLoop(40, NeverEnds, nullptr);
    TickTimes.push_back(GetZulTime());
}
}  // namespace

TEST(AnimationLoop, QuitInsideANestedLoopStillEndsTheProgram) {
    ASSERT_NE(StartAnimationWindow("1000 quit\n"), nullptr);
    Flow.GameScreen = TitleMenu;
    Flow.ScreenTicks[TitleMenu] = AnimatingTick;
    EXPECT_EQ(MainLoop(), 0);
    EXPECT_EQ(AnimationResult, 0);
    EXPECT_EQ(TickTimes.size(), 1u);  // the tick that ran the animation returned, and no other ran
    // The tick at 51 moved the shared mark; frames then come at 92, 133, ... 994.
    EXPECT_EQ(AnimationFrames, 23);
}

TEST(AnimationLoop, EndsNormallyOnItsLastFrame) {
    ASSERT_NE(StartAnimationWindow(""), nullptr);
    EXPECT_EQ(AnimationLoop(40, CountsToThree, nullptr), 1);
    EXPECT_EQ(AnimationFrames, 3);
    EXPECT_EQ(GetZulTime(), 123);
}
