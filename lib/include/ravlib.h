// Ravlib: the game library's exported interface, shared by the library and the game program.
// Memory pools and install path, clock and frame pacing, palette display, picture, font and
// sound formats, the software mixer, and the stylus and keys.
#pragma once

#include <cstdint>

#include "platform.h"

#if defined(RAVLIB_BUILD)
#define RAVLIB_API extern "C" __attribute__((visibility("default")))
#else
#define RAVLIB_API extern "C"
#endif

// ---- Records the program owns and the library fills --------------------------------------------

// A loaded MIF picture, or a loaded MFF font (the same record).
struct Image {
    uint32_t width;      // pixels per stored row: the whole strip
    uint32_t height;     // rows
    uint32_t cellWidth;  // width of one cell; cell n starts at column n * cellWidth
    uint16_t extra;      // carried from the file header, unused
    uint8_t key;         // transparent palette index
    uint8_t* pixels;     // width * height bytes, bottom row first; null when nothing is loaded
};
typedef Image FontImage;

struct FramePoint {
    int32_t x;
    int32_t y;
};

// A loaded MSF frame set; frames stay in the frame run coding.
struct FrameImage {
    uint32_t frameCount;
    uint8_t key;
    uint32_t* frameWidths;
    uint32_t* frameHeights;
    FramePoint* anchors;      // the frame's pixel placed on the drawing position
    uint32_t* pointCounts;
    FramePoint** pointLists;  // per frame, pointCounts[i] points, or null
    uint8_t** frames;         // per frame, its run-coded rows, bottom row first
};

struct PaletteRGB {
    uint8_t r, g, b;
};

struct Palette {
    PaletteRGB rgb[256];   // as read from the MPF file
    uint16_t colours[256]; // the same colours in the display's pixel format
};

// A loaded MWF sound.
struct Wave {
    uint32_t blockCount;  // blocks of 1100 samples
    int16_t* samples;     // blockCount * 1100 samples in the asset heap, or null
};

// One playable binding of a wave and a play position.
struct SoundChannel {
    uint8_t slot;    // channel-table entry 1 to 4 that holds it, or 0
    uint32_t block;  // next block to mix
    Wave* wave;
};

// ---- Memory pools, install path and registry ---------------------------------------------------
RAVLIB_API void PlusHeapMemory(uint32_t bytes);
RAVLIB_API int CreateHeapMemory(uint32_t initialSize);
RAVLIB_API void* AllocHeapMemory(uint32_t bytes);
RAVLIB_API int FreeHeapMemory(void* block);
RAVLIB_API int ReleaseHeapMemory(void);
RAVLIB_API int CreateLoadMemory(uint32_t bytes);
RAVLIB_API void ReleaseLoadMemory(void);
RAVLIB_API int OpenRegFile(HWND owner, const WCHAR* keyPath);
RAVLIB_API WCHAR* GetDirPath(WCHAR* destination);

// ---- Clock, frame pacing and sleeping ----------------------------------------------------------
RAVLIB_API int TimerControl(void);
RAVLIB_API int64_t GetZulTime(void);
RAVLIB_API int TimerMainManager(int32_t period);
RAVLIB_API int TimerSubManager(int32_t period, uint32_t slot);
RAVLIB_API void ZulSleep(uint32_t duration);

// ---- Display surface, palettes and presentation ------------------------------------------------
RAVLIB_API int CheckPrimarySurface(HWND owner, const WCHAR* keyPath, int32_t width, int32_t height);
RAVLIB_API int CreatePrimarySurface(HWND owner, const WCHAR* mpfName);
RAVLIB_API uint8_t* GetPrimarySurfacePoint(void);
RAVLIB_API void ReleasePrimarySurface(void);
RAVLIB_API int ChangePalette(const WCHAR* mpfName);
RAVLIB_API int EntryPalette(const WCHAR* mpfName, Palette* palette);
RAVLIB_API uint16_t* BeginRain(void);
RAVLIB_API void RainFullNoPal(uint16_t* screen, uint32_t x, uint32_t y);
RAVLIB_API void RainFullPal(uint16_t* screen, const Palette* palette, uint32_t x, uint32_t y);
RAVLIB_API void RainPartNoPal(uint16_t* screen, uint32_t x, uint32_t y, int32_t w, int32_t h);
RAVLIB_API void RainPartPal(uint16_t* screen, const Palette* palette, uint32_t x, uint32_t y, int32_t w, int32_t h);
RAVLIB_API void EndRain(void);
RAVLIB_API void RainClear(uint32_t value);

// ---- Picture files -----------------------------------------------------------------------------
RAVLIB_API void CheckMIF(const WCHAR* name, int32_t size);
RAVLIB_API void CheckMFF(const WCHAR* name);
RAVLIB_API void CheckMSF(const WCHAR* name);
RAVLIB_API int LoadMIF(const WCHAR* name, Image* image, uint32_t blockSize);
RAVLIB_API int LoadMFF(const WCHAR* name, FontImage* font);
RAVLIB_API int LoadMSF(const WCHAR* name, FrameImage* frames);
RAVLIB_API void ReleaseImage(Image* image);
RAVLIB_API void ReleaseFontImage(FontImage* font);
RAVLIB_API void ReleaseFrameImage(FrameImage* frames);

// ---- Drawing -----------------------------------------------------------------------------------
RAVLIB_API void DrawBackImage(const Image* image, int32_t x, int32_t y, uint32_t cell);
RAVLIB_API void DrawSpriteImage(const Image* image, int32_t x, int32_t y, uint32_t cell);
RAVLIB_API void DrawBackMirrorImage(const Image* image, int32_t x, int32_t y, uint32_t cell);
RAVLIB_API void DrawSpriteMirrorImage(const Image* image, int32_t x, int32_t y, uint32_t cell);
RAVLIB_API void DrawBackPartImage(const Image* image, int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx,
                                  int32_t sy);
RAVLIB_API void DrawSpritePartImage(const Image* image, int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx,
                                    int32_t sy);
RAVLIB_API void DrawPoint(int32_t x, int32_t y, uint8_t colour);
RAVLIB_API void DrawImageToImage(Image* destination, const Image* source, const Image* mask, int32_t cx,
                                 int32_t cy);
RAVLIB_API void DrawFontImage(const FontImage* font, const WCHAR* text, uint32_t length, int32_t x, int32_t y,
                              uint8_t colour, int8_t spacing);
RAVLIB_API void DrawCrispFontImage(const FontImage* font, const WCHAR* text, uint32_t length, int32_t x,
                                   int32_t y, int8_t spacing);
RAVLIB_API void DrawFrameImage(const FrameImage* frames, int32_t x, int32_t y, uint32_t frame);
RAVLIB_API void DrawBackFrameImage(const FrameImage* frames, int32_t x, int32_t y, uint32_t frame);

// ---- Sound -------------------------------------------------------------------------------------
RAVLIB_API int InitSpeaker(HWND window);
RAVLIB_API void RunSound(UINT message, LPARAM parameter);
RAVLIB_API void CheckMWF(const WCHAR* name);
RAVLIB_API int LoadMWF(const WCHAR* name, Wave* wave);
RAVLIB_API void ReleaseWave(Wave* wave);
RAVLIB_API int InitSound(SoundChannel* channel, Wave* wave);
RAVLIB_API void ReviveSound(SoundChannel* channel);
RAVLIB_API void ReviveBGSound(SoundChannel* channel);
RAVLIB_API void StopSound(SoundChannel* channel);
RAVLIB_API void StopBGSound(void);
RAVLIB_API void CarrySound(SoundChannel* channel);
RAVLIB_API void CarryBGSound(SoundChannel* channel);

// ---- Keys, stylus and input panel --------------------------------------------------------------
RAVLIB_API int KeyControl(void);
RAVLIB_API void ReleaseKey(void);
RAVLIB_API void KeyManage(UINT message, WPARAM code);
RAVLIB_API int CheckKey(uint32_t slot);
RAVLIB_API int CheckKeyNFalse(uint32_t slot);
RAVLIB_API void KeyFalseSet(uint32_t slot);
RAVLIB_API void MouseManage(UINT message, uint32_t position);
RAVLIB_API int CheckMouse(void);
RAVLIB_API void MouseFalseSet(void);
RAVLIB_API void SetClickMouse(void);
RAVLIB_API void SetUpMouse(void);
RAVLIB_API int CheckClick(void);
RAVLIB_API uint16_t GetMouseXpos(void);
RAVLIB_API uint16_t GetMouseYpos(void);
RAVLIB_API int CheckRectMouse(int32_t left, int32_t top, int32_t right, int32_t bottom);
RAVLIB_API int RectSetting(HWND window);
RAVLIB_API int RaiseSip(void);
RAVLIB_API int LowerSip(void);
