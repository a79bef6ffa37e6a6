// The display surface: the back buffer, the 16-bit screen image, MPF palettes and the Rain calls
// that translate back-buffer rectangles through a palette and present them.
#include <cstring>

#include "frame.h"
#include "graphics.h"

GfxSurface gSurface;
const WCHAR kGfxPictureFolder[] = u"\\picture\\";

namespace {

// The palette of RainFullNoPal and RainPartNoPal; black until the first ChangePalette.
Palette gPalette;

// An MPF file is 256 entries of red, green and blue, with no header.
constexpr uint32_t kMpfBytes = 256 * 3;
static_assert(sizeof(Palette::rgb) == kMpfBytes, "palette entries are three packed bytes");

void ConvertPalette(Palette* palette) {
    const uint32_t format = gSurface.format;
    for (int n = 0; n < 256; ++n) {
        const uint32_t r = palette->rgb[n].r, g = palette->rgb[n].g, b = palette->rgb[n].b;
        if (format & kfDirect565) {
            palette->colours[n] = (uint16_t)(((r & 0xF8) << 8) | ((g & 0xFC) << 3) | (b >> 3));
        } else if (format & kfDirect555) {
            palette->colours[n] = (uint16_t)(((r & 0xF8) << 7) | ((g & 0xF8) << 2) | (b >> 3));
        }
        // Any other format leaves the entry's colour as it was.
    }
}

int LoadPalette(const WCHAR* name, Palette* palette) {
    if (name == nullptr) return 0;
    WCHAR path[kPathChars];
    RavBuildPath(path, kGfxPictureFolder, name);  // a name too long leaves the path empty: it will not open
    HANDLE file = GfxOpenForReading(path);
    if (file == INVALID_HANDLE_VALUE) {
        RavShowOpenFail(path);
        return 0;
    }
    // A short file fills the entries it holds; the rest keep their previous values.
    uint32_t got = 0;
    if (!RavReadFile(file, palette->rgb, kMpfBytes, &got)) {
        CloseHandle(file);
        return 0;
    }
    ConvertPalette(palette);
    CloseHandle(file);
    return 1;
}

// Places the screen image in its block for the display's steps: pixel (0, 0) goes as far into the
// block as the pixels with negative offsets need, so that all 240 x 320 pixels lie inside it.
// False for steps whose pixels cannot all fit the 153600 bytes.
bool PlaceScreenImage(int64_t xStep, int64_t yStep) {
    if (xStep == 0 || yStep == 0) return false;
    const int64_t across = xStep * (kScreenWidth - 1), down = yStep * (kScreenHeight - 1);
    const int64_t lowest = (across < 0 ? across : 0) + (down < 0 ? down : 0);
    const int64_t highest = (across > 0 ? across : 0) + (down > 0 ? down : 0);
    if (highest - lowest + 1 > (int64_t)kScreenPixels) return false;
    gSurface.xStep = (int32_t)xStep;
    gSurface.yStep = (int32_t)yStep;
    gSurface.originOffset = (int32_t)-lowest;
    return true;
}

void FreeSurfaceBlocks() {
    if (gSurface.back != nullptr) FreeHeapMemory(gSurface.back);
    if (gSurface.screenBlock != nullptr) FreeHeapMemory(gSurface.screenBlock);
    gSurface.back = nullptr;
    gSurface.screenBlock = nullptr;
    gSurface.origin = nullptr;
    gSurface.backWidth = 0;
    gSurface.backHeight = 0;
}

// Translates the w x h rectangle of screen pixels at (dx, dy) from the back-buffer rectangle at
// (sx, sy), both already clipped.
void Translate(const uint16_t* colours, uint32_t sx, uint32_t sy, uint32_t dx, uint32_t dy, uint32_t w,
               uint32_t h) {
    GfxTranslate(colours, gSurface.back + (size_t)sy * gSurface.backWidth + sx, gSurface.backWidth, dx, dy, w,
                 h);
}

// The visible extent of a span from start of count items inside [0, limit).
uint32_t ClipSpan(uint64_t start, uint64_t count, uint64_t limit) {
    if (start >= limit) return 0;
    return (uint32_t)(count < limit - start ? count : limit - start);
}

bool IsScreenImage(const uint16_t* screen) { return screen != nullptr && screen == gSurface.origin; }

void RainFull(uint16_t* screen, const uint16_t* colours, uint32_t x, uint32_t y) {
    if (!IsScreenImage(screen)) return;
    // Screen pixels whose source lies beyond the back buffer keep their colours.
    const uint32_t w = ClipSpan(x, kScreenWidth, gSurface.backWidth);
    const uint32_t h = ClipSpan(y, kScreenHeight, gSurface.backHeight);
    Translate(colours, x, y, 0, 0, w, h);
}

void RainPart(uint16_t* screen, const uint16_t* colours, uint32_t x, uint32_t y, int32_t w, int32_t h) {
    if (!IsScreenImage(screen) || w <= 0 || h <= 0) return;
    const uint32_t columns = gSurface.backWidth < (uint32_t)kScreenWidth ? gSurface.backWidth : kScreenWidth;
    const uint32_t rows = gSurface.backHeight < (uint32_t)kScreenHeight ? gSurface.backHeight : kScreenHeight;
    Translate(colours, x, y, x, y, ClipSpan(x, (uint32_t)w, columns), ClipSpan(y, (uint32_t)h, rows));
}

// The display memory that the screen image's block maps onto, or null.
uint8_t* BeginDisplay() {
    uint8_t* pixel00 = static_cast<uint8_t*>(GXBeginDraw());
    if (pixel00 == nullptr) return nullptr;
    return pixel00 - (ptrdiff_t)gSurface.originOffset * 2;
}

// Copies the screen rows that changed since the last copy into the display memory.
void CopyChangedRows(uint8_t* memory) {
    GfxScreenChanges& changes = gScreenChanges;
    // Only rows of adjacent pixels can be copied one by one.
    if (changes.all || (changes.any && gSurface.xStep != 1)) {
        std::memcpy(memory, gSurface.screenBlock, kScreenBytes);
    } else if (changes.any) {
        const size_t rowBytes = kScreenWidth * 2;
        const bool contiguous = gSurface.yStep == kScreenWidth;
        for (int32_t y = 0; y < kScreenHeight; ++y) {
            if (!changes.row[y]) continue;
            int32_t end = y + 1;
            if (contiguous)
                while (end < kScreenHeight && changes.row[end]) ++end;
            const ptrdiff_t at = ((ptrdiff_t)gSurface.originOffset + (ptrdiff_t)y * gSurface.yStep) * 2;
            std::memcpy(memory + at, gSurface.screenBlock + at, rowBytes * (size_t)(end - y));
            y = end - 1;
        }
    }
    std::memset(changes.row, 0, sizeof changes.row);
    changes.any = false;
    changes.all = false;
}

}  // namespace

void GfxResetState() {
    gSurface = GfxSurface{};
    gPalette = Palette{};
    GfxForgetColours();
    GfxForgetPixelBlocks();
}

HANDLE GfxOpenForReading(const WCHAR* path) {
    return CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

bool GfxReadExactly(HANDLE file, void* buffer, uint32_t count) {
    uint32_t got = 0;
    return RavReadFile(file, buffer, count, &got) && got == count;
}

RAVLIB_API int CheckPrimarySurface(HWND owner, const WCHAR* keyPath, int32_t width, int32_t height) {
    if (!OpenRegFile(owner, keyPath)) return 0;
    // A back buffer needs a positive size whose bytes, with the screen image's, fit the budget's
    // 32 bits.
    if (width <= 0 || height <= 0 || (uint64_t)width * (uint64_t)height > UINT32_MAX - kScreenBytes) return 0;
    gSurface.requestedWidth = (uint32_t)width;
    gSurface.requestedHeight = (uint32_t)height;
    PlusHeapMemory((uint32_t)width * (uint32_t)height);
    PlusHeapMemory(kScreenBytes);
    return 1;
}

RAVLIB_API int CreatePrimarySurface(HWND owner, const WCHAR* mpfName) {
    ReleasePrimarySurface();
    const uint32_t bytes = gSurface.requestedWidth * gSurface.requestedHeight;
    if (bytes == 0) return 0;
    uint8_t* back = static_cast<uint8_t*>(AllocHeapMemory(bytes));
    if (back == nullptr) return 0;

    if (!GXOpenDisplay(owner, GX_FULLSCREEN)) {
        FreeHeapMemory(back);
        MessageBoxW(owner, u"Open display : Fail", u"ERROR ", MB_OK);
        return 0;
    }
    const GXDisplayProperties properties = GXGetDisplayProperties();
    // Only a 16-bit display of at least the screen's size whose pixels all fit the screen image's
    // block can be presented to without writing past its memory.
    if (properties.cBPP != 16 || properties.cxWidth < (DWORD)kScreenWidth ||
        properties.cyHeight < (DWORD)kScreenHeight ||
        !PlaceScreenImage(properties.cbxPitch >> 1, properties.cbyPitch >> 1)) {
        GXCloseDisplay();
        FreeHeapMemory(back);
        MessageBoxW(owner, u"Open display : Fail", u"ERROR ", MB_OK);
        return 0;
    }
    gSurface.format = properties.ffFormat;

    uint8_t* block = static_cast<uint8_t*>(AllocHeapMemory(kScreenBytes));
    if (block == nullptr) {
        GXCloseDisplay();
        FreeHeapMemory(back);
        return 0;
    }
    // A screen image starts black, so that presenting an untouched region shows nothing stray.
    std::memset(block, 0, kScreenBytes);
    GfxForgetScreenImage();
    gSurface.back = back;
    gSurface.backWidth = gSurface.requestedWidth;
    gSurface.backHeight = gSurface.requestedHeight;
    gSurface.screenBlock = block;
    gSurface.origin = reinterpret_cast<uint16_t*>(block) + gSurface.originOffset;
    gSurface.displayOpen = true;

    if (mpfName != nullptr && !ChangePalette(mpfName)) return 0;
    return 1;
}

RAVLIB_API uint8_t* GetPrimarySurfacePoint(void) { return gSurface.back; }

RAVLIB_API void ReleasePrimarySurface(void) {
    FreeSurfaceBlocks();
    GfxForgetScreenImage();
    if (gSurface.displayOpen) GXCloseDisplay();
    gSurface.displayOpen = false;
}

RAVLIB_API int ChangePalette(const WCHAR* mpfName) { return LoadPalette(mpfName, &gPalette); }

RAVLIB_API int EntryPalette(const WCHAR* mpfName, Palette* palette) {
    if (palette == nullptr) return 0;
    return LoadPalette(mpfName, palette);
}

RAVLIB_API uint16_t* BeginRain(void) { return gSurface.origin; }

RAVLIB_API void RainFullNoPal(uint16_t* screen, uint32_t x, uint32_t y) {
    RainFull(screen, gPalette.colours, x, y);
}

RAVLIB_API void RainFullPal(uint16_t* screen, const Palette* palette, uint32_t x, uint32_t y) {
    if (palette != nullptr) RainFull(screen, palette->colours, x, y);
}

RAVLIB_API void RainPartNoPal(uint16_t* screen, uint32_t x, uint32_t y, int32_t w, int32_t h) {
    RainPart(screen, gPalette.colours, x, y, w, h);
}

RAVLIB_API void RainPartPal(uint16_t* screen, const Palette* palette, uint32_t x, uint32_t y, int32_t w,
                            int32_t h) {
    if (palette != nullptr) RainPart(screen, palette->colours, x, y, w, h);
}

RAVLIB_API void EndRain(void) {
    if (!gSurface.displayOpen || gSurface.screenBlock == nullptr) return;
    uint8_t* memory = BeginDisplay();
    if (memory == nullptr) return;
    CopyChangedRows(memory);
    GXEndDraw();
}

RAVLIB_API void RainClear(uint32_t value) {
    if (!gSurface.displayOpen) return;
    uint8_t* memory = BeginDisplay();
    if (memory == nullptr) return;
    std::memset(memory, (int)(value & 0xFF), kScreenBytes);
    gScreenChanges.all = true;  // the display memory no longer shows the screen image
    GXEndDraw();
}
