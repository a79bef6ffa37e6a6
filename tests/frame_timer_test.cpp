// The millisecond clock, the interval timers on the reduced clock, and the message-pumping wait.
#include <gtest/gtest.h>

#include "ravlib.h"
#include "test_support.h"

// The clock moves on by one millisecond at each poll of an empty queue.
static void AdvanceTo(int64_t ms) {
    MSG m;
    while (PlatformClockMs() < ms) ASSERT_FALSE(PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE));
}

TEST(Clock, MillisecondsFollowEmptyPolls) {
    test::StartHeadless("");
    ASSERT_NE(TimerControl(), 0);
    EXPECT_EQ(GetZulTime(), 0);
    AdvanceTo(1234);
    EXPECT_EQ(GetZulTime(), 1234);
    // A waiting message stops the clock: a non-empty poll does not advance it.
    PostMessageW(nullptr, WM_NULL, 0, 0);
    MSG m;
    EXPECT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(GetZulTime(), 1234);
}

TEST(Clock, IntervalTimerOnTheReducedClock) {
    test::StartHeadless("");
    TimerControl();
    struct Step {
        int64_t clock;  // absolute milliseconds
        int32_t period;
        int expected;
    };
    // Reduced clock = clock mod 10000; the mark starts at 0.
    const Step steps[] = {
        {50, 50, 0},      // elapsed 50 is not more than 50
        {51, 50, 1},      // mark 51
        {51, 50, 0},      // same millisecond: elapsed 0
        {100, 48, 1},     // elapsed 49 > 48; mark 100
        {150, 50, 0},     // mark 100, reduced 150: elapsed 50
        {151, 50, 1},     // mark 151
        {9990, 10, 1},    // mark 9990
        {10005, 10, 1},   // reduced 5: elapsed 5 - 9990 + 10000 = 15; mark 5
        {10006, 0, 1},    // period 0: any advance answers yes
        {30008, 1, 1},    // a 20 s gap is seen modulo 10 s: elapsed 2
    };
    for (const Step& s : steps) {
        AdvanceTo(s.clock);
        EXPECT_EQ(TimerMainManager(s.period), s.expected) << "clock " << s.clock << " period " << s.period;
    }
    // Periods of 9999 ms or more never succeed.
    AdvanceTo(19000);
    EXPECT_EQ(TimerMainManager(9999), 0);
    AdvanceTo(24005);
    EXPECT_EQ(TimerMainManager(9999), 0);
}

TEST(Clock, SlotTimersKeepTheirOwnMarksAndRefuseSlotsOutsideTheTable) {
    test::StartHeadless("");
    TimerControl();
    AdvanceTo(60);
    EXPECT_EQ(TimerSubManager(50, 3), 1);
    EXPECT_EQ(TimerSubManager(50, 3), 0);
    EXPECT_EQ(TimerSubManager(50, 4), 1);        // its own mark, still 0
    EXPECT_EQ(TimerSubManager(50, 256 + 5), 1);  // only the low 8 bits count: slot 5
    EXPECT_EQ(TimerSubManager(50, 5), 0);
    EXPECT_EQ(TimerSubManager(50, 15), 1);       // the table's last slot
    EXPECT_EQ(TimerSubManager(50, 16), 0);       // the first one outside it
    EXPECT_EQ(TimerSubManager(50, 200), 0);      // outside the table
    EXPECT_EQ(TimerMainManager(50), 1);          // the main mark is separate
}

TEST(Sleep, WaitLengths) {
    struct Case {
        uint32_t duration;
        int64_t waited;
    };
    const Case cases[] = {{1000, 1001}, {65536 + 40, 41}, {0, 1}};
    for (const Case& c : cases) {
        test::StartHeadless("");
        TimerControl();
        int64_t before = GetZulTime();
        ZulSleep(c.duration);
        EXPECT_EQ(GetZulTime() - before, c.waited) << c.duration;
    }
}

static int Dispatched;
static LRESULT CountingProc(HWND, UINT message, WPARAM, LPARAM) {
    if (message != WM_CREATE) Dispatched++;
    return 0;
}

TEST(Sleep, DispatchesMessagesAndStopsOnQuitLeavingItQueued) {
    test::StartHeadless("");
    TimerControl();
    WNDCLASSW wc{};
    wc.lpfnWndProc = CountingProc;
    wc.lpszClassName = u"Counting";
    ASSERT_NE(RegisterClassW(&wc), 0u);
    HWND w = CreateWindowExW(0, u"Counting", u"", WS_VISIBLE, 0, 0, 240, 320, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    PlatformInjectEvent(ScriptEvent{0, ScriptKind::Down, 5, 5});
    PlatformInjectEvent(ScriptEvent{0, ScriptKind::Up, 5, 5});
    PostQuitMessage(7);
    int64_t before = GetZulTime();
    ZulSleep(1000);
    EXPECT_EQ(Dispatched, 2);
    EXPECT_LT(GetZulTime() - before, 5);
    MSG m;
    ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(m.message, (UINT)WM_QUIT);
    EXPECT_FALSE(GetMessageW(&m, nullptr, 0, 0));
    EXPECT_EQ(m.wParam, 7u);
}
