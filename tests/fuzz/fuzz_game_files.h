// Shared start for the fuzz targets of the game's data files: a headless platform whose game
// folder is a fresh temporary folder, and the data file under its data/ replaced by each input.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "harness.h"
#include "ravlib.h"

namespace fuzz_game {

inline LRESULT Quiet(HWND hwnd, UINT message, WPARAM w, LPARAM l) {
    return DefWindowProcW(hwnd, message, w, l);
}

// Starts the platform once; returns the data folder of the game folder it answers.
inline const std::filesystem::path& DataFolder() {
    static const std::filesystem::path folder = [] {
        // Under /dev/shm when there is one: every replacing write syncs, and memory syncs fast.
        std::filesystem::path base = std::filesystem::exists("/dev/shm")
                                         ? std::filesystem::path("/dev/shm")
                                         : std::filesystem::temp_directory_path();
        std::filesystem::path dir = base / ("glissara-fuzz-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(dir / "data");
        setenv("XDG_CONFIG_HOME", "/nonexistent-glissara-config", 1);
        PlatformOptions options;
        options.headless = true;
        options.virtualClock = true;
        options.gamePathSet = true;
        options.gamePath = dir.string();
        std::string error;
        if (!PlatformInit(options, &error)) std::abort();
        WNDCLASSW wc{};
        wc.lpfnWndProc = Quiet;
        wc.lpszClassName = u"Fuzz";
        RegisterClassW(&wc);
        HWND window =
            CreateWindowExW(0, u"Fuzz", u"Fuzz", 0, 0, 0, 240, 320, nullptr, nullptr, nullptr, nullptr);
        if (!OpenRegFile(window, u"\\SOFTWARE\\Apps\\GLISSARA")) std::abort();
        return dir / "data";
    }();
    return folder;
}

// Replaces data/<name> with the input's bytes.
inline void WriteDataFile(const char* name, const uint8_t* data, size_t size) {
    std::ofstream(DataFolder() / name, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), (std::streamsize)size);
}

// Ends the run with a report on standard output (the fuzzer's runs keep standard error closed).
[[noreturn]] inline void Fail(const char* what) {
    std::printf("fuzz failure: %s\n", what);
    std::fflush(stdout);
    std::abort();
}

}  // namespace fuzz_game
