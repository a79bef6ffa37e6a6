// Text drawing with the bitmap glyph tables.
#include "fonts.h"

namespace assetgen {

// Draws strings by testing single bits of the glyph tables and plotting a scale by scale block for
// each set bit. GlyphBit answers false outside the character range or the cell, so spaces advance
// without ink and the bold test may probe column -1. TextWidth repeats the pitch formula of
// Glyphs; the two must stay equal, or centred text drifts.
bool GlyphBit(const BitmapFont& font, char c, int x, int y) {
    if (c < 33 || c > 126 || x < 0 || y < 0 || x >= font.advance || y >= font.height || x >= 16) return false;
    return (font.rows[(size_t)(c - 33) * font.height + y] >> x) & 1;
}

int TextWidth(const TextStyle& s, const std::string& text) {
    if (text.empty()) return 0;
    // The last cell's trailing blank columns are not ink.
    int inkLast = 0;
    char last = text.back();
    for (int x = 0; x < s.font->advance; ++x)
        for (int y = 0; y < s.font->height; ++y)
            if (GlyphBit(*s.font, last, x, y)) inkLast = std::max(inkLast, x + 1);
    if (last == ' ') inkLast = 0;
    int pitch = s.font->advance + s.spacing + s.bold;
    // Two characters with advance 5, no spacing or bold, inkLast 4 and scale 2 give (1 * 5 + 4) *
    // 2 = 18.
    return ((int)(text.size() - 1) * pitch + inkLast + s.bold) * s.scale;
}

int TextHeight(const TextStyle& s) { return s.font->height * s.scale; }

namespace {

void Glyphs(Canvas& c, const TextStyle& s, const std::string& text, int x, int y, Colour col, int dx, int dy) {
    int pitch = s.font->advance + s.spacing + s.bold;
    for (size_t i = 0; i < text.size(); ++i) {
        int gx = x + (int)i * pitch * s.scale;
        for (int row = 0; row < s.font->height; ++row)
            for (int column = 0; column < s.font->advance + s.bold; ++column) {
                bool on = GlyphBit(*s.font, text[i], column, row) ||
                          (s.bold && GlyphBit(*s.font, text[i], column - 1, row));
                if (!on) continue;
                for (int j = 0; j < s.scale; ++j)
                    for (int k = 0; k < s.scale; ++k) {
                        // dx and dy are canvas pixels, added after scaling, so the outline's
                        // offset stays one pixel at any scale.
                        int px = gx + column * s.scale + k + dx, py = y + row * s.scale + j + dy;
                        Plot(c, px, py, col);
                    }
            }
    }
}

}  // namespace

void DrawText(Canvas& c, const TextStyle& s, const std::string& text, int x, int y) {
    if (s.outline.a > 0)
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (dx || dy) Glyphs(c, s, text, x, y, s.outline, dx, dy);
    if (s.shadow.a > 0) Glyphs(c, s, text, x, y, s.shadow, s.scale, s.scale);
    Glyphs(c, s, text, x, y, s.colour, 0, 0);
}

void DrawTextCentred(Canvas& c, const TextStyle& s, const std::string& text, int x0, int x1, int y) {
    int w = TextWidth(s, text);
    // The + 1 counts x1 itself: a box from 10 to 19 with w = 4 starts the text at 13.
    DrawText(c, s, text, x0 + (x1 - x0 + 1 - w) / 2, y);
}

}  // namespace assetgen
