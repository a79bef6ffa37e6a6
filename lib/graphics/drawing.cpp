// Picture, point and text drawing into the back buffer: cells of a picture strip, mirrored cells,
// parts of a picture, single points, masked picture-to-picture copies and the two text calls.
// Every call clips to the back buffer and reads only inside its pictures.
#include <algorithm>
#include <cstring>

#include "graphics.h"

namespace {

enum class Ink {
    Opaque,  // every byte
    Sprite,  // bytes other than the key
    Colour,  // the given colour wherever the byte is not the key
};

// A half-open range [first, last) of int64 positions.
struct Span {
    int64_t first;
    int64_t last;
    bool Empty() const { return first >= last; }
};

Span Intersect(Span a, Span b) { return {std::max(a.first, b.first), std::min(a.last, b.last)}; }

// Writes the count bytes of source to target with the ink; step -1 writes target leftward.
template <Ink ink, int step>
void WriteRow(uint8_t* target, const uint8_t* source, int64_t count, uint8_t key, uint8_t colour) {
    if constexpr (ink == Ink::Opaque && step == 1) {
        std::memcpy(target, source, (size_t)count);
    } else {
        for (int64_t t = 0; t < count; ++t) {
            const uint8_t value = source[t];
            uint8_t* at = target + t * step;
            if constexpr (ink == Ink::Opaque) {
                *at = value;
            } else if constexpr (ink == Ink::Sprite) {
                if (value != key) *at = value;
            } else {
                if (value != key) *at = colour;
            }
        }
    }
}

// Draws cell `cell` of the picture with its top-left at back-buffer (x, y), rows bottom-up.
// Only cell columns that exist in the picture and pixels inside the back buffer are touched.
template <Ink ink, bool mirror>
void DrawCell(const Image* image, int64_t x, int64_t y, uint32_t cell, uint8_t colour) {
    if (image == nullptr || image->pixels == nullptr || gSurface.back == nullptr) return;
    const int64_t width = image->width, height = image->height, cellWidth = image->cellWidth;
    const int64_t bw = gSurface.backWidth, bh = gSurface.backHeight;
    const int64_t cellStart = (int64_t)cell * cellWidth;

    // t counts the cell's stored columns, k its stored rows.
    Span columns = {0, std::min(cellWidth, width - cellStart)};
    if (mirror) {
        columns = Intersect(columns, {x + cellWidth - bw, x + cellWidth});
    } else {
        columns = Intersect(columns, {-x, bw - x});
    }
    const Span rows = Intersect({0, height}, {y + height - bh, y + height});
    if (columns.Empty() || rows.Empty()) return;

    const int64_t count = columns.last - columns.first;
    for (int64_t k = rows.first; k < rows.last; ++k) {
        const uint8_t* source = image->pixels + k * width + cellStart + columns.first;
        uint8_t* row = gSurface.back + (y + height - 1 - k) * bw;
        if (mirror) {
            WriteRow<ink, -1>(row + x + cellWidth - 1 - columns.first, source, count, image->key, colour);
        } else {
            WriteRow<ink, 1>(row + x + columns.first, source, count, image->key, colour);
        }
    }
}

// Draws the w x h part of the picture whose top-left is picture column sx, row sy (from the top)
// with its top-left at back-buffer (x, y).
template <Ink ink>
void DrawPart(const Image* image, int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx, int32_t sy) {
    if (image == nullptr || image->pixels == nullptr || gSurface.back == nullptr || w <= 0 || h <= 0) return;
    const int64_t width = image->width, height = image->height;
    const int64_t bw = gSurface.backWidth, bh = gSurface.backHeight;
    // t counts the part's columns, r its rows from the top.
    const Span columns = Intersect(Intersect({0, w}, {-(int64_t)sx, width - sx}), {-(int64_t)x, bw - x});
    const Span rows = Intersect(Intersect({0, h}, {-(int64_t)sy, height - sy}), {-(int64_t)y, bh - y});
    if (columns.Empty() || rows.Empty()) return;

    const int64_t count = columns.last - columns.first;
    for (int64_t r = rows.last - 1; r >= rows.first; --r) {
        const int64_t stored = height - 1 - (sy + r);
        const uint8_t* source = image->pixels + stored * width + sx + columns.first;
        uint8_t* target = gSurface.back + (y + r) * bw + x + columns.first;
        WriteRow<ink, 1>(target, source, count, image->key, 0);
    }
}

template <Ink ink>
void DrawText(const FontImage* font, const WCHAR* text, uint32_t length, int32_t x, int32_t y, uint8_t colour,
              int8_t spacing) {
    if (font == nullptr || text == nullptr) return;
    const uint32_t count = length & 0xFFFF;
    const int64_t cellWidth = font->cellWidth;
    const int64_t advance = cellWidth + spacing;
    // Each space pulls the later characters back by half a cell; the shift is a signed byte and
    // wraps like one.
    int8_t shift = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const WCHAR c = text[i];
        if (c == 32) {
            shift = (int8_t)(shift + (int32_t)font->cellWidth / 2);
        } else if (c >= 33 && c <= 126) {
            DrawCell<ink, false>(font, (int64_t)x + (int64_t)i * advance - shift, y, c - 33u, colour);
        }
    }
}

}  // namespace

RAVLIB_API void DrawBackImage(const Image* image, int32_t x, int32_t y, uint32_t cell) {
    DrawCell<Ink::Opaque, false>(image, x, y, cell & 0xFFFF, 0);
}

RAVLIB_API void DrawSpriteImage(const Image* image, int32_t x, int32_t y, uint32_t cell) {
    DrawCell<Ink::Sprite, false>(image, x, y, cell & 0xFFFF, 0);
}

RAVLIB_API void DrawBackMirrorImage(const Image* image, int32_t x, int32_t y, uint32_t cell) {
    DrawCell<Ink::Opaque, true>(image, x, y, cell & 0xFFFF, 0);
}

RAVLIB_API void DrawSpriteMirrorImage(const Image* image, int32_t x, int32_t y, uint32_t cell) {
    DrawCell<Ink::Sprite, true>(image, x, y, cell & 0xFFFF, 0);
}

RAVLIB_API void DrawBackPartImage(const Image* image, int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx,
                                  int32_t sy) {
    DrawPart<Ink::Opaque>(image, x, y, w, h, sx, sy);
}

RAVLIB_API void DrawSpritePartImage(const Image* image, int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx,
                                    int32_t sy) {
    DrawPart<Ink::Sprite>(image, x, y, w, h, sx, sy);
}

RAVLIB_API void DrawPoint(int32_t x, int32_t y, uint8_t colour) {
    // The screen's bounds, whatever the back buffer's size, and the back buffer's own.
    if (x < 0 || y < 0 || x >= kScreenWidth || y >= kScreenHeight || gSurface.back == nullptr) return;
    if ((uint32_t)x >= gSurface.backWidth || (uint32_t)y >= gSurface.backHeight) return;
    gSurface.back[(size_t)y * gSurface.backWidth + x] = colour;
}

RAVLIB_API void DrawImageToImage(Image* destination, const Image* source, const Image* mask, int32_t cx,
                                 int32_t cy) {
    if (destination == nullptr || source == nullptr || destination->pixels == nullptr || source->pixels == nullptr)
        return;
    const int64_t dw = destination->width, dh = destination->height;
    const int64_t sw = source->width, sh = source->height;
    if (mask == nullptr) {
        if (dw == sw && dh == sh) {
            std::memcpy(destination->pixels, source->pixels, (size_t)(dw * dh));
            return;
        }
        // Pictures of different sizes share their top-left corner.
        const int64_t w = std::min(dw, sw), h = std::min(dh, sh);
        for (int64_t p = 0; p < h; ++p)
            std::memcpy(destination->pixels + (dh - 1 - p) * dw, source->pixels + (sh - 1 - p) * sw, (size_t)w);
        return;
    }
    if (mask->pixels == nullptr) return;
    const int64_t mw = mask->width, mh = mask->height;
    const int64_t left = (int64_t)cx - mw / 2, top = (int64_t)cy - mh / 2;
    // Mask columns u and rows v (from the top) whose pixel lies inside both pictures.
    const Span columns = Intersect({0, mw}, Intersect({-left, dw - left}, {-left, sw - left}));
    const Span rows = Intersect({0, mh}, Intersect({-top, dh - top}, {-top, sh - top}));
    if (columns.Empty() || rows.Empty()) return;
    for (int64_t v = rows.first; v < rows.last; ++v) {
        const int64_t p = top + v;
        const uint8_t* m = mask->pixels + (mh - 1 - v) * mw;
        const uint8_t* s = source->pixels + (sh - 1 - p) * sw;
        uint8_t* d = destination->pixels + (dh - 1 - p) * dw;
        for (int64_t u = columns.first; u < columns.last; ++u) {
            if (m[u] != mask->key) d[left + u] = s[left + u];
        }
    }
}

RAVLIB_API void DrawFontImage(const FontImage* font, const WCHAR* text, uint32_t length, int32_t x, int32_t y,
                              uint8_t colour, int8_t spacing) {
    DrawText<Ink::Colour>(font, text, length, x, y, colour, spacing);
}

RAVLIB_API void DrawCrispFontImage(const FontImage* font, const WCHAR* text, uint32_t length, int32_t x,
                                   int32_t y, int8_t spacing) {
    DrawText<Ink::Sprite>(font, text, length, x, y, 0, spacing);
}
