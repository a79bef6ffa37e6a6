// The graphics internals shared by the display, loading and drawing files: the back buffer and the
// screen image, and small helpers. Not exported.
#pragma once

#include <cstddef>
#include <cstdint>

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

// Translates h rows of w back-buffer bytes into 16-bit pixels through the 256 colours; rows are
// sourcePitch bytes and targetPitch pixels apart, the pixels of a row adjacent.
void GfxTranslate(const uint16_t* colours, const uint8_t* source, size_t sourcePitch, uint16_t* target,
                  ptrdiff_t targetPitch, uint32_t w, uint32_t h);

// A loaded frame set's frame table holds, after its frameCount block pointers, each frame's run
// size: the bytes of its run-coded block, so that drawing never reads past a block.
inline const uint32_t* GfxFrameRunSizes(const FrameImage* set) {
    return reinterpret_cast<const uint32_t*>(set->frames + set->frameCount);
}
inline size_t GfxFrameTableBytes(uint32_t frameCount) {
    return (size_t)frameCount * (sizeof(uint8_t*) + sizeof(uint32_t));
}
