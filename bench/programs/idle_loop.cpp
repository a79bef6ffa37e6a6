// The game's own main loop with a screen whose tick only notes the time: how much CPU the loop
// costs while idling between ticks, and how evenly its ticks come against the wall clock.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include <sys/resource.h>

#include "shell/main_loop.h"
#include "stage/flow.h"
#include "stage/match_state.h"

static std::vector<double> TickWall;
static std::chrono::steady_clock::time_point Start;

// Like every screen tick, it presents the display.
static void NotingTick() {
    GXBeginDraw();
    GXEndDraw();
    TickWall.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - Start).count());
}

extern "C" int WinMain(HINSTANCE instance, HINSTANCE, WCHAR*, int) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = instance;
    wc.lpszClassName = u"Glissara";
    RegisterClassW(&wc);
    HWND w = CreateWindowExW(0, u"Glissara", u"GLISSARA", WS_VISIBLE, 0, 0, 240, 320, nullptr, nullptr, instance,
                             nullptr);
    if (!w || !GXOpenDisplay(w, GX_FULLSCREEN)) return 1;
    TimerControl();
    Flow.GameScreen = TitleMenu;
    Flow.ScreenTicks[TitleMenu] = NotingTick;
    Start = std::chrono::steady_clock::now();
    rusage before;
    getrusage(RUSAGE_SELF, &before);
    int code = MainLoop();
    rusage after;
    getrusage(RUSAGE_SELF, &after);
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
    auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    double cpu = seconds(after.ru_utime) - seconds(before.ru_utime) + seconds(after.ru_stime) - seconds(before.ru_stime);
    double sum = 0, worst = 0;
    for (size_t i = 1; i < TickWall.size(); i++) {
        double gap = TickWall[i] - TickWall[i - 1];
        sum += gap;
        worst = std::fmax(worst, std::fabs(gap - 51.0));
    }
    size_t gaps = TickWall.size() > 1 ? TickWall.size() - 1 : 1;
    printf("wall %.2f s, cpu %.3f s: %.2f%% of one core\n", wall, cpu, 100.0 * cpu / wall);
    printf("ticks %zu, mean spacing %.3f ms, worst deviation from 51 ms %.3f ms\n", TickWall.size(), sum / gaps,
           worst);
    return code;
}
