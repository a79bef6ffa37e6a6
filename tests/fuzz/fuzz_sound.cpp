// A libFuzzer target for the sound loader: each input is written as an MWF file and loaded;
// whatever loads is played as an effect and as the looping background through real refills of
// the headless waveform output, then released. Any crash, sanitizer report or heap block not
// given back is a failure.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "harness.h"
#include "ravlib.h"

namespace {

constexpr uint32_t kHeapBytes = 8u << 20;
std::filesystem::path g_file;

LRESULT Mixing(HWND hwnd, UINT message, WPARAM w, LPARAM l) {
    RunSound(message, l);
    return DefWindowProcW(hwnd, message, w, l);
}

void Start() {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("glissara-fuzz-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(dir / "sound");
    g_file = dir / "sound" / "fuzz.mwf";
    setenv("XDG_CONFIG_HOME", "/nonexistent-glissara-config", 1);
    PlatformOptions options;
    options.headless = true;
    options.virtualClock = true;
    options.gamePathSet = true;
    options.gamePath = dir.string();
    std::string error;
    if (!PlatformInit(options, &error)) std::abort();
    WNDCLASSW wc{};
    wc.lpfnWndProc = Mixing;
    wc.lpszClassName = u"Fuzz";
    RegisterClassW(&wc);
    HWND window = CreateWindowExW(0, u"Fuzz", u"Fuzz", 0, 0, 0, 240, 320, nullptr, nullptr, nullptr, nullptr);
    if (!OpenRegFile(window, u"\\SOFTWARE\\Apps\\GLISSARA")) std::abort();
    PlusHeapMemory(kHeapBytes);
    if (!CreateHeapMemory(0) || !CreateLoadMemory(204800) || !InitSpeaker(window)) std::abort();
}

// Lets the output finish n buffers, each refilled by the mixer.
void Refills(int n) {
    for (int done = 0; done < n;) {
        MSG m;
        if (!PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE)) continue;
        GetMessageW(&m, nullptr, 0, 0);
        DispatchMessageW(&m);
        done += m.message == MM_WOM_DONE;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool started = (Start(), true);
    (void)started;
    std::ofstream(g_file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), (std::streamsize)size);
    const size_t heapBefore = PlatformHeapBytesInUse();
    Wave wave{};
    SoundChannel effect{}, background{};
    if (LoadMWF(u"fuzz.mwf", &wave)) {
        InitSound(&effect, &wave);
        InitSound(&background, &wave);
        ReviveSound(&effect);
        ReviveBGSound(&background);
        Refills(3);
        StopSound(&effect);
        StopBGSound();
        Refills(1);
        ReleaseWave(&wave);
    }
    // The heap holds again what it held before the input: everything the load took was given back.
    if (PlatformHeapBytesInUse() != heapBefore) {
        std::fprintf(stderr, "a heap block was not given back\n");
        std::abort();
    }
    return 0;
}
