// The one clock: milliseconds that advance by exactly one each time the program finds its
// message queue empty. Paced runs first wait for the wall clock to catch up; virtual runs don't.
// Fast-forward (Tab held) only shortens the wall time each millisecond waits for.
#include <ctime>

#include <time.h>

#include "internal.h"

namespace plat {

int64_t g_clockMs = 0;
static int64_t g_dueNs = 0;  // wall time (CLOCK_MONOTONIC, ns) at which the current millisecond is due
static bool g_pacing = false;
static bool g_fastForward = false;

static int64_t WallNs(const timespec& t) { return (int64_t)t.tv_sec * 1000000000LL + t.tv_nsec; }

static int64_t NowNs() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return WallNs(now);
}

void ClockReset() {
    g_clockMs = 0;
    g_dueNs = 0;
    g_pacing = false;
    g_fastForward = false;
}

void ClockStartPacing() {
    g_dueNs = NowNs() + g_clockMs * 1000000LL;
    g_pacing = !g_options.virtualClock;
    g_fastForward = false;
}

void ClockFastForward(bool on) { g_fastForward = on; }
bool ClockFastForwarding() { return g_fastForward; }

// In a real-time run the clock may lead the wall clock by a few milliseconds, so that polling
// costs a wake-up only every few milliseconds; whatever the program shows waits for the wall
// clock first (WaitForWall), so frames still appear at their exact times.
constexpr int64_t kLeadNs = 8 * 1000000LL;

static void SleepUntil(int64_t ns) {
    if (g_host->waitUntil) {
        g_host->waitUntil(ns);
        return;
    }
    timespec t;
    t.tv_sec = ns / 1000000000LL;
    t.tv_nsec = ns % 1000000000LL;
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) != 0) {
    }
}

// Fast-forward: a clock millisecond takes a quarter of a wall millisecond.
constexpr int64_t kMsNs = 1000000LL, kFastMsNs = kMsNs / 4;

void ClockAdvance() {
    g_clockMs++;
    if (!g_pacing) return;
    g_dueNs += g_fastForward ? kFastMsNs : kMsNs;
    const int64_t now = NowNs();
    int64_t behind = now - g_dueNs;
    if (behind > 250 * 1000000LL) {
        // The program was held up (a message box, a long load): carry on from now rather than
        // racing through the lost time.
        g_dueNs = now;
        return;
    }
    const int64_t lead = g_host->clockLeadMs > 0 ? g_host->clockLeadMs * 1000000LL : kLeadNs;
    if (-behind > lead) SleepUntil(g_dueNs);
}

void WaitForWall() {
    if (!g_pacing) return;
    if (NowNs() < g_dueNs) SleepUntil(g_dueNs);
}

}  // namespace plat

int64_t PlatformClockMs() { return plat::g_clockMs; }

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
    if (!frequency) return FALSE;
    frequency->QuadPart = 1000;
    return TRUE;
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* counter) {
    if (!counter) return FALSE;
    counter->QuadPart = plat::g_clockMs;
    return TRUE;
}

void GetLocalTime(SYSTEMTIME* out) {
    if (!out) return;
    struct tm t;
    if (plat::g_options.virtualClock) {
        // Virtual runs must replay exactly, dates included: a fixed day plus the clock.
        time_t base = 978350400;  // 2001-01-01 12:00:00 UTC
        time_t s = base + (time_t)(plat::g_clockMs / 1000);
        gmtime_r(&s, &t);
        out->wMilliseconds = (WORD)(plat::g_clockMs % 1000);
    } else {
        timespec now;
        clock_gettime(CLOCK_REALTIME, &now);
        localtime_r(&now.tv_sec, &t);
        out->wMilliseconds = (WORD)(now.tv_nsec / 1000000);
    }
    out->wYear = (WORD)(t.tm_year + 1900);
    out->wMonth = (WORD)(t.tm_mon + 1);
    out->wDayOfWeek = (WORD)t.tm_wday;
    out->wDay = (WORD)t.tm_mday;
    out->wHour = (WORD)t.tm_hour;
    out->wMinute = (WORD)t.tm_min;
    out->wSecond = (WORD)t.tm_sec;
}
