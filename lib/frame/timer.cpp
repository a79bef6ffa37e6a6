// The millisecond clock, interval timers on a clock reduced modulo 10 s, and a wait that keeps
// the window's messages flowing.
#include "frame.h"

static int64_t CounterFrequency;
static int32_t MainMark;
constexpr uint32_t kSlotCount = 16;
static int32_t SlotMarks[kSlotCount];

void RavResetTimers() {
    CounterFrequency = 0;
    MainMark = 0;
    for (int32_t& mark : SlotMarks) mark = 0;
}

RAVLIB_API int TimerControl(void) {
    LARGE_INTEGER f;
    if (!QueryPerformanceFrequency(&f)) return 0;
    CounterFrequency = f.QuadPart;
    return 1;
}

RAVLIB_API int64_t GetZulTime(void) {
    LARGE_INTEGER c;
    QueryPerformanceCounter(&c);
    // Before TimerControl there is no rate; answer 0 rather than divide by it.
    if (CounterFrequency == 0) return 0;
    return c.QuadPart * 1000 / CounterFrequency;
}

// One interval timer: 1 when more than the period has passed since its mark, which then moves.
static int IntervalElapsed(int32_t* mark, int32_t period) {
    int32_t now = (int32_t)(GetZulTime() % 10000);
    int32_t elapsed = now - *mark;
    if (now < *mark) elapsed += 10000;
    if (elapsed > period) {
        *mark = now;
        return 1;
    }
    return 0;
}

RAVLIB_API int TimerMainManager(int32_t period) { return IntervalElapsed(&MainMark, period); }

RAVLIB_API int TimerSubManager(int32_t period, uint32_t slot) {
    uint32_t s = slot & 0xFF;
    if (s >= kSlotCount) return 0;  // outside the table: refused
    return IntervalElapsed(&SlotMarks[s], period);
}

RAVLIB_API void ZulSleep(uint32_t duration) {
    int32_t limit = (int32_t)(duration & 0xFFFF);
    int32_t start = (int32_t)(uint32_t)GetZulTime();
    for (;;) {
        int32_t now = (int32_t)(uint32_t)GetZulTime();
        int32_t elapsed = (int32_t)((uint32_t)now - (uint32_t)start + 100000u) % 100000;
        if (elapsed > limit) return;
        MSG msg;
        if (PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            // A quit request ends the wait and stays queued for the main loop.
            if (msg.message == WM_QUIT) return;
            GetMessageW(&msg, nullptr, 0, 0);
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
}
