// A libFuzzer target for one picture loader (chosen at build time: FUZZ_MIF, FUZZ_MFF, FUZZ_MSF or
// FUZZ_MPF). Each input is written as a picture file and loaded; whatever loads is drawn at
// positions taken from the input, then released. Any crash, sanitizer report or heap block not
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

constexpr uint32_t kHeapBytes = 1u << 20;  // room for any picture of the maximum input size

#if FUZZ_MIF
// Only the MIF and MFF builds define this flag, because they share one branch of the target: both
// formats load into an Image and go through the same draw calls, so the flag merely picks the
// loader.
constexpr bool kFuzzMif = true;
const char kName[] = "fuzz.mif";
#elif FUZZ_MFF
constexpr bool kFuzzMif = false;
const char kName[] = "fuzz.mff";
#elif FUZZ_MSF
const char kName[] = "fuzz.msf";
#else
const char kName[] = "fuzz.mpf";
#endif

std::filesystem::path g_file;

LRESULT Quiet(HWND hwnd, UINT message, WPARAM w, LPARAM l) { return DefWindowProcW(hwnd, message, w, l); }

// Runs once per process. The random folder suffix keeps fuzzing processes that run side by side
// from overwriting each other's input file.
void Start() {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("glissara-fuzz-" + std::to_string(std::random_device{}()));
    // The loaders are given the bare file name, which they look up in the "picture" folder under
    // the game path, so the file has to lie there.
    std::filesystem::create_directories(dir / "picture");
    g_file = dir / "picture" / kName;
    setenv("XDG_CONFIG_HOME", "/nonexistent-glissara-config", 1);
    PlatformOptions options;
    options.headless = true;
    options.virtualClock = true;
    options.gamePathSet = true;
    options.gamePath = dir.string();
    std::string error;
    if (!PlatformInit(options, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::abort();
    }
    WNDCLASSW wc{};
    wc.lpfnWndProc = Quiet;
    wc.lpszClassName = u"Fuzz";
    RegisterClassW(&wc);
    HWND window = CreateWindowExW(0, u"Fuzz", u"Fuzz", 0, 0, 0, 240, 320, nullptr, nullptr, nullptr, nullptr);
    if (!CheckPrimarySurface(window, u"\\SOFTWARE\\Apps\\GLISSARA", 240, 320)) std::abort();
    // The sizing call before this budgets just the back buffer and the screen image. The room for
    // pictures has to be added before CreateHeapMemory makes the heap.
    PlusHeapMemory(kHeapBytes);
    if (!CreateHeapMemory(0) || !CreateLoadMemory(204800) || !CreatePrimarySurface(window, nullptr)) std::abort();
}

// Positions and numbers drawn from the input itself, so that a run repeats exactly.
struct Picker {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    // Folds four input bytes into a start value that depends on the position, rotating by eight
    // bits before each. The stride spreads neighbouring draws over the input: with size 10 the
    // first draw reads bytes 0, 9, 8 and 7. An empty input never advances the position, so it
    // gives the same number every time.
    uint32_t Next() {
        uint32_t v = 0x9E3779B9u * (uint32_t)(at + 1);
        for (int i = 0; i < 4 && size > 0; ++i) v = (v << 8 | v >> 24) ^ data[(at++ * 7919) % size];
        return v;
    }
    // An odd draw picks one of the edge values, an even one a position from -200 to 399. A draw of
    // 5 gives spots[2], which is 239; a draw of 7200 gives 450 - 200 = 250.
    int32_t Position() {
        const uint32_t v = Next();
        const int32_t spots[] = {0, -1, 239, 240, 319, 320, INT32_MIN, INT32_MAX};
        return v & 1 ? spots[(v >> 1) % 8] : (int32_t)((v >> 4) % 600) - 200;
    }
};

// The heap holds again what it held before the input: everything the load took was given back.
void ExpectHeapAsBefore(size_t before) {
    if (PlatformHeapBytesInUse() != before) {
        std::fprintf(stderr, "a heap block was not given back\n");
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The static's initialiser calls Start on the first input only; later inputs reuse the
    // platform, window and heap.
    static bool started = (Start(), true);
    (void)started;
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // the loader opens the file. Truncating drops the tail of a longer earlier input.
    std::ofstream(g_file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), (std::streamsize)size);
    const std::u16string name = PlatformToUtf16(kName);
    Picker pick{data, size};
    // Read after start-up, so that the surface's own blocks count in both readings and cancel out.
    const size_t heapBefore = PlatformHeapBytesInUse();
#if FUZZ_MIF || FUZZ_MFF
    Image image{};
    const int loaded = kFuzzMif ? LoadMIF(name.c_str(), &image, pick.Next() % 4 == 0 ? pick.Next() % 100000 : 0)
                                : LoadMFF(name.c_str(), &image);
    if (loaded) {
        static const WCHAR text[] = u"Glissara 10:3 ~!";
        for (int n = 0; n < 4; ++n) {
            DrawBackImage(&image, pick.Position(), pick.Position(), pick.Next());
            DrawSpriteImage(&image, pick.Position(), pick.Position(), pick.Next() % 8);
            DrawBackMirrorImage(&image, pick.Position(), pick.Position(), pick.Next() % 8);
            DrawSpriteMirrorImage(&image, pick.Position(), pick.Position(), pick.Next());
            DrawBackPartImage(&image, pick.Position(), pick.Position(), pick.Position(), pick.Position(),
                              pick.Position(), pick.Position());
            DrawSpritePartImage(&image, pick.Position(), pick.Position(), pick.Position(), pick.Position(),
                                pick.Position(), pick.Position());
            DrawFontImage(&image, text, 16, pick.Position(), pick.Position(), 7, (int8_t)pick.Next());
            DrawCrispFontImage(&image, text, 16, pick.Position(), pick.Position(), (int8_t)pick.Next());
            // The image is drawn onto itself, and on odd draws is passed as the third image too,
            // so source and target share the same pixels.
            DrawImageToImage(&image, &image, pick.Next() & 1 ? &image : nullptr, pick.Position(), pick.Position());
        }
        ReleaseImage(&image);
    }
#elif FUZZ_MSF
    FrameImage frames{};
    if (LoadMSF(name.c_str(), &frames)) {
        for (int n = 0; n < 16; ++n) {
            // The two extra values reach past the last frame: a set of 4 frames is asked for
            // frames 0 to 5. A set with no frames gets unrestricted numbers, which also avoids a
            // modulus on an empty set.
            const uint32_t frame = frames.frameCount ? pick.Next() % (frames.frameCount + 2) : pick.Next();
            DrawFrameImage(&frames, pick.Position(), pick.Position(), frame);
            DrawBackFrameImage(&frames, pick.Position(), pick.Position(), frame);
        }
        ReleaseFrameImage(&frames);
    }
#else
    Palette palette{};
    if (EntryPalette(name.c_str(), &palette)) {
        uint16_t* screen = BeginRain();
        RainFullPal(screen, &palette, pick.Next() % 300, pick.Next() % 400);
        RainPartPal(screen, &palette, pick.Next() % 300, pick.Next() % 400, pick.Position(), pick.Position());
        EndRain();
    }
    // Called whether or not the read above succeeded, since it loads the file by itself into the
    // current palette.
    ChangePalette(name.c_str());
#endif
    // Also checked when the load failed: a refused file must leave no block behind.
    ExpectHeapAsBefore(heapBefore);
    return 0;
}
