// The cost of presenting a full screen (RainFullNoPal and EndRain), unchanged and changing every
// frame, against a plain copy of the screen image's 153600 bytes, and of drawing a 24 x 24 stone
// frame whole and clipped. Each figure is labelled with the pixel path in use
// (GLISSARA_PORTABLE=1 or GLISSARA_PIXEL_PATH=portable|avx2|avx512 choose it).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "graphics.h"
#include "harness.h"
#include "ravlib.h"

namespace {

LRESULT BenchWindow(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

void Put32(std::vector<uint8_t>* out, uint32_t v) {
    for (int s = 0; s < 32; s += 8) out->push_back((uint8_t)(v >> s));
}

// A frame set of one 24 x 24 stone: a disc of shaded pixels on the key 0, stored raw.
std::vector<uint8_t> StoneSet() {
    std::vector<uint8_t> runs;
    for (int r = 23; r >= 0; --r) {
        int c = 0;
        while (c < 24) {
            const auto inside = [r](int col) { return (col - 11.5) * (col - 11.5) + (r - 11.5) * (r - 11.5) < 144; };
            const bool in = inside(c);
            int n = 0;
            while (c + n < 24 && inside(c + n) == in) ++n;
            if (in) {
                runs.push_back((uint8_t)n);
                for (int i = 0; i < n; ++i) runs.push_back((uint8_t)(1 + (c + i + r) % 30));
            } else {
                runs.push_back((uint8_t)(0x80 + n));
            }
            c += n;
        }
    }
    std::vector<uint8_t> file;
    Put32(&file, 8192);  // heap need
    Put32(&file, 1);     // one frame
    file.push_back(0);   // key
    Put32(&file, 0);     // stored raw
    Put32(&file, (uint32_t)runs.size());
    Put32(&file, 24);
    Put32(&file, 24);
    Put32(&file, 12);  // anchor at the centre
    Put32(&file, 12);
    Put32(&file, 0);  // no points
    Put32(&file, 0);
    file.insert(file.end(), runs.begin(), runs.end());
    return file;
}

FrameImage g_stone;
Palette g_otherPalette;

// Starts a headless platform with a surface and the stone set, once.
bool StartSurface() {
    static int started = 0;
    if (started) return started > 0;
    started = -1;
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "glissara-bench-graphics";
    std::filesystem::create_directories(dir / "picture");
    {
        const std::vector<uint8_t> set = StoneSet();
        std::ofstream(dir / "picture" / "stone.msf", std::ios::binary)
            .write(reinterpret_cast<const char*>(set.data()), (std::streamsize)set.size());
        std::vector<char> palette(768);
        for (int n = 0; n < 768; ++n) palette[n] = (char)(n * 7);
        std::ofstream(dir / "picture" / "bench.mpf", std::ios::binary).write(palette.data(), 768);
        for (int n = 0; n < 768; ++n) palette[n] = (char)(n * 5 + 3);
        std::ofstream(dir / "picture" / "other.mpf", std::ios::binary).write(palette.data(), 768);
    }
    PlatformOptions options;
    options.headless = true;
    options.virtualClock = true;
    options.gamePathSet = true;
    options.gamePath = dir.string();
    std::string error;
    if (!PlatformInit(options, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    WNDCLASSW wc{};
    wc.lpfnWndProc = BenchWindow;
    wc.lpszClassName = u"GraphicsBench";
    RegisterClassW(&wc);
    HWND window = CreateWindowExW(0, u"GraphicsBench", u"GraphicsBench", 0, 0, 0, 240, 320, nullptr, nullptr,
                                  nullptr, nullptr);
    if (!CheckPrimarySurface(window, u"\\SOFTWARE\\Apps\\GLISSARA", 240, 320)) return false;
    CheckMSF(u"stone.msf");
    if (!CreateHeapMemory(0) || !CreatePrimarySurface(window, u"bench.mpf")) return false;
    if (!LoadMSF(u"stone.msf", &g_stone)) return false;
    if (!EntryPalette(u"other.mpf", &g_otherPalette)) return false;
    uint8_t* back = GetPrimarySurfacePoint();
    for (int n = 0; n < 240 * 320; ++n) back[n] = (uint8_t)(n * 31 + n / 240);
    started = 1;
    return true;
}

void PlainCopy(benchmark::State& state) {
    std::vector<uint8_t> from(153600, 1), to(153600);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(PlainCopy);

void PresentFullScreen(benchmark::State& state) {
    if (!StartSurface()) {
        state.SkipWithError("no surface");
        return;
    }
    state.SetLabel(GfxPixelPathName(GfxPixelPathInUse()));
    for (auto _ : state) {
        RainFullNoPal(BeginRain(), 0, 0);
        EndRain();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(PresentFullScreen);

// Every frame through the other of two palettes: every pixel is translated and copied each time.
void PresentChangingScreen(benchmark::State& state) {
    if (!StartSurface()) {
        state.SkipWithError("no surface");
        return;
    }
    state.SetLabel(GfxPixelPathName(GfxPixelPathInUse()));
    bool other = false;
    for (auto _ : state) {
        if (other)
            RainFullPal(BeginRain(), &g_otherPalette, 0, 0);
        else
            RainFullNoPal(BeginRain(), 0, 0);
        EndRain();
        other = !other;
        benchmark::ClobberMemory();
    }
}
BENCHMARK(PresentChangingScreen);

void DrawStone(benchmark::State& state) {
    if (!StartSurface()) {
        state.SkipWithError("no surface");
        return;
    }
    // Whole: inside the screen; clipped: crossing the left edge.
    const int32_t x = state.range(0) ? 120 : 5;
    for (auto _ : state) {
        DrawFrameImage(&g_stone, x, 160, 0);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(DrawStone)->Arg(1)->Arg(0)->ArgName("whole");

void DrawStoneOpaque(benchmark::State& state) {
    if (!StartSurface()) {
        state.SkipWithError("no surface");
        return;
    }
    const int32_t x = state.range(0) ? 120 : 5;
    for (auto _ : state) {
        DrawBackFrameImage(&g_stone, x, 160, 0);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(DrawStoneOpaque)->Arg(1)->Arg(0)->ArgName("whole");

}  // namespace

BENCHMARK_MAIN();
