// The window hosts' rule for drawing: a presented frame reaches the screen only when its pixels
// changed since the frame last drawn, or when the window needs repainting.
#include <gtest/gtest.h>

#include <vector>

#include "frame_change.h"

TEST(FrameChange, DrawsOnlyNewPixelsOrARepaint) {
    std::vector<uint16_t> a(240 * 320, 0x1234), b = a;
    b[240 * 320 - 1] = 0x1235;  // only the last pixel differs
    enum Step { ShowA, ShowB, ShowNone, Repaint };
    struct Case {
        Step step;
        bool draw;
        const char* why;
    };
    const Case steps[] = {
        {ShowNone, true, "a new window is drawn even before the display opens (black)"},
        {ShowNone, false, "still no display: nothing new"},
        {ShowA, true, "the first frame"},
        {ShowA, false, "the same frame again"},
        {ShowB, true, "one pixel changed"},
        {ShowB, false, "unchanged"},
        {Repaint, true, "exposed or resized: drawn though unchanged"},
        {ShowB, false, "the repaint drew it"},
        {ShowA, true, "back to the earlier frame"},
        {ShowNone, true, "the display closed"},
    };
    FrameChange change;
    uint64_t draws = 0;
    for (const Case& c : steps) {
        bool drew;
        if (c.step == Repaint) {
            FrameChangeRepaint(&change);
            drew = FrameChangeNeedsDraw(&change, b.data());
        } else {
            drew = FrameChangeNeedsDraw(&change, c.step == ShowA ? a.data() : c.step == ShowB ? b.data() : nullptr);
        }
        EXPECT_EQ(drew, c.draw) << c.why;
        draws += drew;
    }
    EXPECT_EQ(change.presents, sizeof steps / sizeof steps[0]);
    EXPECT_EQ(change.draws, draws);
}
