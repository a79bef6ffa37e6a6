// The graphics internals shared by the display, loading and drawing files: the back buffer and the
// screen image, and small helpers. Not exported, bar the pixel-path hooks of tests and benchmarks.
#pragma once

#include <cstddef>
#include <cstdint>

#include "frame.h"
#include "ravlib.h"

// The screen the game draws for: 240 columns by 320 rows of 16-bit pixels.
constexpr int32_t kScreenWidth = 240;
constexpr int32_t kScreenHeight = 320;
constexpr uint32_t kScreenPixels = 240 * 320;
constexpr uint32_t kScreenBytes = kScreenPixels * 2;  // 153600

// The display surface: the 8-bit back buffer every drawing call writes, and the 16-bit screen
// image laid out like the display's memory.
struct GfxSurface {
    uint32_t requestedWidth;  // as sized by CheckPrimarySurface
    uint32_t requestedHeight;
    uint8_t* back;         // backWidth * backHeight palette indices, row-major, top row first
    uint32_t backWidth;    // the size the back buffer was allocated with
    uint32_t backHeight;
    uint8_t* screenBlock;  // the screen image's 153600-byte block
    uint16_t* origin;      // the screen image's pixel (0, 0) inside the block
    int32_t originOffset;  // pixels from the block's start to pixel (0, 0)
    int32_t xStep;         // 16-bit pixels between horizontally adjacent pixels
    int32_t yStep;         // 16-bit pixels between vertically adjacent pixels
    uint32_t format;       // the display's format flags
    bool displayOpen;
};

extern GfxSurface gSurface;

// The picture folder part of every picture, font and palette path.
extern const WCHAR kGfxPictureFolder[];

// Opens a file for reading.
HANDLE GfxOpenForReading(const WCHAR* path);

// Reads exactly count bytes; a failed or short read is a failure.
bool GfxReadExactly(HANDLE file, void* buffer, uint32_t count);

inline uint32_t GfxLittleU32(const uint8_t* bytes) {
    return (uint32_t)bytes[0] | (uint32_t)bytes[1] << 8 | (uint32_t)bytes[2] << 16 | (uint32_t)bytes[3] << 24;
}

// Translates the w x h back-buffer rectangle at source (rows sourcePitch bytes apart) through the
// 256 colours into the screen pixels from (dx, dy), both already clipped. Screen rows whose bytes
// and colours are those they were last translated from are left as they are; the others are
// noted in gScreenChanges.
void GfxTranslate(const uint16_t* colours, const uint8_t* source, size_t sourcePitch, uint32_t dx,
                  uint32_t dy, uint32_t w, uint32_t h);

// The screen rows that the Rain calls changed since EndRain last copied the screen image to the
// display memory; all when the display memory is not known to match it (a new surface,
// RainClear). EndRain copies only these. Writes into the screen image other than by the Rain
// calls are not seen.
struct GfxScreenChanges {
    bool row[kScreenHeight];
    bool any;  // some row is set
    bool all;
};
extern GfxScreenChanges gScreenChanges;

// A new or released screen image: nothing is known of what its pixels were translated from, nor
// of the display memory.
void GfxForgetScreenImage();

// For the library's reset: the colour sets, the shadow of the screen image, the changed rows and
// any forced pixel path; and the pixel blocks known to the loaders.
void GfxForgetColours();
void GfxForgetPixelBlocks();

// The ways of translating pixels. All give the same pixels; the fastest the processor has is
// used, unless GLISSARA_PORTABLE=1 asks for the portable one (or, for measuring,
// GLISSARA_PIXEL_PATH names one), read once.
enum class GfxPixelPath : uint8_t { Portable, Avx2, Avx512 };

// The path the two settings' values (null when unset) choose on a processor with these
// instruction sets.
RAVLIB_INTERNAL GfxPixelPath GfxChoosePixelPath(const char* portable, const char* forced, bool hasAvx2,
                                                bool hasAvx512);
RAVLIB_INTERNAL bool GfxHasPixelPath(GfxPixelPath path);
RAVLIB_INTERNAL GfxPixelPath GfxPixelPathInUse();
RAVLIB_INTERNAL const char* GfxPixelPathName(GfxPixelPath path);
// Uses the path from now on, for tests and measurements; false, changing nothing, when the
// processor lacks it.
RAVLIB_INTERNAL bool GfxUsePixelPath(GfxPixelPath path);

// A loaded frame set's frame table holds, after its frameCount block pointers, each frame's run
// size: the bytes of its run-coded block, so that drawing never reads past a block.
inline const uint32_t* GfxFrameRunSizes(const FrameImage* set) {
    return reinterpret_cast<const uint32_t*>(set->frames + set->frameCount);
}
inline size_t GfxFrameTableBytes(uint32_t frameCount) {
    return (size_t)frameCount * (sizeof(uint8_t*) + sizeof(uint32_t));
}
