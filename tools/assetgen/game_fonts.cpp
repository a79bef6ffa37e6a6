// The three game fonts as glyph strips of characters 33 to 126: the rink font (5 x 7 cells, its
// glyphs at most six rows high), the saved-match font (8-wide cells, 12 rows) and the results
// font (9-wide cells, 10 rows, whose "&" is the name-entry cursor).
#include "assets.h"
#include "fonts.h"
#include "palette.h"

namespace assetgen {

namespace {

// Copies each glyph of font into a cell of the strip, columns shifted by dx, with colourOf
// giving the index of each inked pixel by its row.
template <class ColourOf>
void PutGlyphs(Raster& strip, int cellWidth, const BitmapFont& font, int dx, int dy, int bold, ColourOf colourOf) {
    for (int g = 0; g < 94; ++g)
        for (int y = 0; y < strip.h; ++y)
            for (int x = 0; x < cellWidth; ++x) {
                int fx = x - dx, fy = y - dy;
                bool on = GlyphBit(font, (char)(33 + g), fx, fy) || (bold && GlyphBit(font, (char)(33 + g), fx - 1, fy));
                if (on) strip.At(g * cellWidth + x, y) = colourOf(y);
            }
}

}  // namespace

std::vector<Strip> BuildGameFonts() {
    std::vector<Strip> fonts;

    // Rink font: only the glyph shapes count (the program chooses the colour).
    Strip rink{"cl_rk_ft.mff", Raster(94 * 5, 7, kKeyIndex), 5};
    PutGlyphs(rink.image, 5, kRink5x7, 0, 0, 0, [](int) { return kTextWhite; });
    fonts.push_back(rink);

    // Saved-match font: bold 8-wide glyphs in navy, for the light small panel.
    Strip saved{"cl_int_ft.mff", Raster(94 * 8, 12, kKeyIndex), 8};
    uint8_t navy = kTextNavy, navyLow = NearestIndex(Hex(0x22407c));
    PutGlyphs(saved.image, 8, kFixed8x13B, 0, 0, 0, [&](int y) { return y < 7 ? navy : navyLow; });
    fonts.push_back(saved);

    // Results font: white-to-ice glyphs with a dark shadow, for the dark results board.
    Strip results{"cl_gmov_ft.mff", Raster(94 * 9, 10, kKeyIndex), 9};
    uint8_t shadow = NearestIndex(Hex(0x080e26));
    PutGlyphs(results.image, 9, kFixed6x10, 2, 1, 1, [&](int) { return shadow; });
    uint8_t face[10];
    for (int y = 0; y < 10; ++y) face[y] = NearestIndex(Mix(Hex(0xffffff), Hex(0x9cc8ff), y / 9.0f));
    PutGlyphs(results.image, 9, kFixed6x10, 1, 0, 1, [&](int y) { return face[y]; });
    // "&" is the cursor: a bright bar under the letter's place.
    int amp = '&' - 33;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 9; ++x) results.image.At(amp * 9 + x, y) = kKeyIndex;
    for (int y = 7; y <= 9; ++y)
        for (int x = 1; x <= 7; ++x) results.image.At(amp * 9 + x, y) = y == 9 ? NearestIndex(Hex(0xe6aa14)) : kTextYellow;
    fonts.push_back(results);
    return fonts;
}

}  // namespace assetgen
