// Bitmap fonts: the glyph tables, text drawing onto canvases for the art, and the three game
// fonts (rink, saved-match and results) built as glyph strips.
#pragma once

#include <cstdint>
#include <string>

#include "raster.h"

namespace assetgen {

// Glyphs for characters 33 to 126; rows[(c - 33) * height + row], bit x = column x.
struct BitmapFont {
    int advance;   // cell width
    int height;    // rows
    int baseline;  // rows above the baseline
    const uint16_t* rows;
};

extern const BitmapFont kFixed4x6, kFixed5x7, kFixed6x10, kFixed8x13B, kFixed9x15B, kFixed10x20;
extern const BitmapFont kRink5x7;  // the rink font's glyphs

bool GlyphBit(const BitmapFont& font, char c, int x, int y);

// Text styles for the art.
struct TextStyle {
    const BitmapFont* font = &kFixed5x7;
    Colour colour = Hex(0xffffff);
    int spacing = 0;    // extra pixels between cells
    int bold = 0;       // 1: each glyph also drawn one pixel to the right
    int scale = 1;      // integer magnification
    Colour shadow{};    // drawn one pixel down and right when its alpha > 0
    Colour outline{};   // drawn around the glyph when its alpha > 0
};

int TextWidth(const TextStyle& style, const std::string& text);  // inked width incl. bold
int TextHeight(const TextStyle& style);
// Draws text with its top-left cell corner at (x, y).
void DrawText(Canvas& c, const TextStyle& style, const std::string& text, int x, int y);
// Centres text in the box x0..x1 (inclusive pixels) horizontally, y = top.
void DrawTextCentred(Canvas& c, const TextStyle& style, const std::string& text, int x0, int x1, int y);

}  // namespace assetgen
