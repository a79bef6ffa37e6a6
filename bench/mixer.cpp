// The cost of one mixer refill (RunSound on a buffer-done message) with the background and four
// effects playing, on the headless waveform output.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <vector>

#include "harness.h"
#include "ravlib.h"

namespace {

WAVEHDR* g_finished = nullptr;  // the header of the first buffer-done message

LRESULT BenchWindow(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == MM_WOM_DONE && g_finished == nullptr) g_finished = reinterpret_cast<WAVEHDR*>(lParam);
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Starts a headless output and waits for its first finished buffer.
bool StartOutput() {
    static bool started = false;
    if (started) return g_finished != nullptr;
    started = true;
    PlatformOptions options;
    options.headless = true;
    options.virtualClock = true;
    std::string error;
    if (!PlatformInit(options, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    WNDCLASSW wc{};
    wc.lpfnWndProc = BenchWindow;
    wc.lpszClassName = u"MixerBench";
    RegisterClassW(&wc);
    HWND window = CreateWindowExW(0, u"MixerBench", u"MixerBench", 0, 0, 0, 240, 320, nullptr, nullptr,
                                  nullptr, nullptr);
    if (InitSpeaker(window) != 1) return false;
    while (g_finished == nullptr && PlatformClockMs() < 1000) {
        MSG m;
        if (!PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE)) continue;
        GetMessageW(&m, nullptr, 0, 0);
        DispatchMessageW(&m);
    }
    return g_finished != nullptr;
}

// Nine seconds of sound, the longest the game's files hold.
constexpr uint32_t kBlocks = 90;

void RunSoundRefill(benchmark::State& state) {
    if (!StartOutput()) {
        state.SkipWithError("no waveform output");
        return;
    }
    const int effects = (int)state.range(0);
    std::vector<int16_t> samples(kBlocks * 1100);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = (int16_t)(i * 7 % 4001 - 2000);
    Wave wave{kBlocks, samples.data()};
    SoundChannel background{}, effect[4]{};
    InitSound(&background, &wave);
    ReviveBGSound(&background);
    for (int i = 0; i < effects; ++i) {
        InitSound(&effect[i], &wave);
        ReviveSound(&effect[i]);
    }
    const LPARAM header = reinterpret_cast<LPARAM>(g_finished);
    for (auto _ : state) {
        for (int i = 0; i < effects; ++i)
            if (effect[i].slot == 0) ReviveSound(&effect[i]);  // keep four playing
        auto start = std::chrono::steady_clock::now();
        RunSound(MM_WOM_DONE, header);
        auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    StopBGSound();
    for (int i = 0; i < effects; ++i) StopSound(&effect[i]);
}
BENCHMARK(RunSoundRefill)->Arg(0)->Arg(4)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
