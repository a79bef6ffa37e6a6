// The library frame's shared internals: the asset heap, the load buffer and path building, for
// the library's loaders. Not exported.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ravlib.h"

// Visible to the library's own tests, though not part of its interface.
#define RAVLIB_INTERNAL __attribute__((visibility("default")))

// Puts the library back as a new process finds it: no asset heap and a budget of 0, no load
// buffer or install path, timers, keys and stylus cleared, no surface, a black palette, no
// colour caches, no sound output and no playing channels. The test program calls it before each
// test (with the platform's reset), so that all of them can run in one process.
RAVLIB_INTERNAL void RavResetState();
// Each part's share of it.
void RavResetTimers();
void RavResetInput();
void GfxResetState();
void RavResetSpeaker();
void RavResetChannels();

// Room for a path, terminator included.
constexpr size_t kPathChars = 260;

// The load buffer, or null when it does not exist, and its size in bytes.
RAVLIB_INTERNAL uint8_t* RavLoadBuffer();
RAVLIB_INTERNAL uint32_t RavLoadBufferSize();

// Forms install path + directory part + name into out (kPathChars characters). Returns false,
// with out holding an empty string, when the result would not fit.
RAVLIB_INTERNAL bool RavBuildPath(WCHAR* out, const WCHAR* directory, const WCHAR* name);

// Length of a terminated wide string.
RAVLIB_INTERNAL size_t RavWideLength(const WCHAR* text);

// The "Open file : Fail" and "Unompress error." boxes, with the full path as text.
RAVLIB_INTERNAL void RavShowOpenFail(const WCHAR* path);
RAVLIB_INTERNAL void RavShowUncompressError(const WCHAR* path);

// Reads exactly count bytes (fewer only at the end of the file). Returns false on a failed read;
// *got receives the count read.
RAVLIB_INTERNAL bool RavReadFile(HANDLE file, void* buffer, uint32_t count, uint32_t* got);
