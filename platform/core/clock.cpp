// The one clock: milliseconds that advance by exactly one each time the program finds its
// message queue empty. Paced runs first wait for the wall clock to catch up; virtual runs don't.
#include <ctime>

#include <time.h>

#include "internal.h"

namespace plat {

int64_t g_clockMs = 0;
static timespec g_wallBase;  // wall time of clock 0
static bool g_pacing = false;

static int64_t WallNs(const timespec& t) { return (int64_t)t.tv_sec * 1000000000LL + t.tv_nsec; }

void ClockReset() {
    g_clockMs = 0;
    g_pacing = false;
}

void ClockStartPacing() {
    clock_gettime(CLOCK_MONOTONIC, &g_wallBase);
    g_pacing = !g_options.virtualClock;
}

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

// Wall time, in ns, at which the clock's current millisecond is due.
static int64_t DueNs() { return WallNs(g_wallBase) + g_clockMs * 1000000LL; }

void ClockAdvance() {
    g_clockMs++;
    if (!g_pacing) return;
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    int64_t behind = WallNs(now) - DueNs();
    if (behind > 250 * 1000000LL) {
        // The program was held up (a message box, a long load): carry on from now rather than
        // racing through the lost time.
        int64_t base = WallNs(now) - g_clockMs * 1000000LL;
        g_wallBase.tv_sec = base / 1000000000LL;
        g_wallBase.tv_nsec = base % 1000000000LL;
        return;
    }
    const int64_t lead = g_host->clockLeadMs > 0 ? g_host->clockLeadMs * 1000000LL : kLeadNs;
    if (-behind > lead) SleepUntil(DueNs());
}

void WaitForWall() {
    if (!g_pacing) return;
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    if (WallNs(now) < DueNs()) SleepUntil(DueNs());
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
