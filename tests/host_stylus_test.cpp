// The window hosts' stylus: one owner at a time, presses off the screen ignored, moves folded into
// the last of a batch, and a lift sooner than the shortest touch held back until its time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stylus.h"
#include "test_support.h"

namespace {

std::vector<std::string> g_log;

// Polls the queue until the clock reaches ms (each empty poll is a millisecond), noting every
// stylus message with the clock time it was posted at.
void RunTo(int64_t ms) {
    MSG m;
    while (PlatformClockMs() < ms) {
        if (!PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) continue;
        const int x = (int)(m.lParam & 0xFFFF), y = (int)((m.lParam >> 16) & 0xFFFF);
        const char* kind = m.message == WM_LBUTTONDOWN ? "down" : m.message == WM_MOUSEMOVE ? "move"
                           : m.message == WM_LBUTTONUP ? "up" : nullptr;
        if (kind) g_log.push_back(std::string(kind) + " " + std::to_string(x) + " " + std::to_string(y) + " @" +
                                  std::to_string(m.time));
    }
}

LRESULT Proc(HWND, UINT, WPARAM, LPARAM) { return 0; }

}  // namespace

TEST(Stylus, OneOwnerFoldedMovesAndHeldBackQuickLifts) {
    test::StartHeadless("");
    WNDCLASSW wc{};
    wc.lpfnWndProc = Proc;
    wc.lpszClassName = u"Stylus";
    ASSERT_NE(RegisterClassW(&wc), 0u);
    ASSERT_NE(CreateWindowExW(0, u"Stylus", u"", WS_VISIBLE, 0, 0, 240, 320, nullptr, nullptr, nullptr, nullptr),
              nullptr);
    const int64_t mouse = -1, finger = 5;
    Stylus s;
    RunTo(100);

    // A press, moves folded into the last, another owner's moves, press and lift ignored.
    StylusPress(&s, mouse, 10, 20);
    StylusDrag(&s, mouse, 11, 21);
    StylusDrag(&s, finger, 99, 99);
    StylusDrag(&s, mouse, 12, 22);
    StylusPress(&s, finger, 50, 50);
    StylusLift(&s, finger, 50, 50);
    StylusFlush(&s);
    RunTo(110);
    // The owner lifts 10 ms after its press: held back until 60 ms have passed.
    StylusLift(&s, mouse, 13, 23);
    for (int64_t t = 111; t <= 170; t++) {
        RunTo(t);
        StylusReleaseDue(&s);
    }
    RunTo(180);
    // Off the screen (a letterbox border): no press, so no lift either.
    StylusPress(&s, mouse, -1, 5);
    StylusPress(&s, mouse, 240, 5);
    StylusPress(&s, mouse, 5, 320);
    StylusLift(&s, mouse, 5, 5);
    RunTo(190);
    // A quick tap and a new press before its lift was due: the held lift comes first.
    StylusPress(&s, finger, 1, 1);
    RunTo(195);
    StylusLift(&s, finger, 1, 1);
    RunTo(200);
    StylusPress(&s, mouse, 0, 0);
    RunTo(300);
    // A move waiting to be posted goes before the lift, and the lift is kept on the screen.
    StylusDrag(&s, mouse, 3, 3);
    StylusLift(&s, mouse, 300, -5);
    RunTo(310);

    const std::vector<std::string> want = {
        "down 10 20 @100", "move 12 22 @100", "up 13 23 @160", "down 1 1 @190",
        "up 1 1 @200",     "down 0 0 @200",   "move 3 3 @300", "up 239 0 @300",
    };
    EXPECT_EQ(g_log, want);
}
