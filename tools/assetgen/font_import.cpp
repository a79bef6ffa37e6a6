// One-off importer, not part of the build: turns bitmap fonts (PCF, through FreeType) into the
// glyph tables of font_tables.cpp. Build: g++ font_import.cpp -I/usr/include/freetype2 -lfreetype
// Run: ./a.out NAME=FILE ... > font_tables.cpp
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// Writes C++ source to standard output: for each NAME=FILE argument, a table of row masks and the
// BitmapFont that points to it. A font's glyphs are loaded twice, because the shared top row and
// height must be known before any row can be printed. Pass 0 measures the inked rows over the
// whole character range, and pass 1 prints masks aligned to that range. Exit code 1 means FreeType
// did not start, 2 that a font did not open.
int main(int argc, char** argv) {
    FT_Library library;
    if (FT_Init_FreeType(&library)) return 1;
    std::printf("// Glyph tables of the public-domain misc-fixed bitmap fonts, characters 33 to 126, made by\n");
    std::printf("// font_import.cpp. Each row is a bit mask, bit x = column x.\n");
    std::printf("#include \"fonts.h\"\n\nnamespace assetgen {\n\n");
    std::string list;
    for (int a = 1; a < argc; a++) {
        std::string arg = argv[a];
        size_t eq = arg.find('=');
        std::string name = arg.substr(0, eq), file = arg.substr(eq + 1);
        FT_Face face;
        if (FT_New_Face(library, file.c_str(), 0, &face)) return 2;
        int minRow = 99, maxRow = -99, advance = 0;
        for (int pass = 0; pass < 2; pass++) {
            if (pass == 1) std::printf("static const uint16_t k%sRows[] = {\n", name.c_str());
            for (int c = 33; c <= 126; c++) {
                FT_Load_Char(face, c, FT_LOAD_RENDER | FT_LOAD_MONOCHROME | FT_LOAD_TARGET_MONO);
                FT_GlyphSlot g = face->glyph;
                advance = (int)(g->advance.x >> 6);
                std::vector<unsigned> rows(maxRow - minRow + 1 > 0 ? maxRow - minRow + 1 : 1, 0);
                for (unsigned y = 0; y < g->bitmap.rows; y++)
                    for (unsigned x = 0; x < g->bitmap.width; x++) {
                        unsigned char* row = g->bitmap.buffer + y * g->bitmap.pitch;
                        // Monochrome bitmaps hold the leftmost pixel in the high bit: x = 10 is
                        // bit 5 of byte 1.
                        if (!((row[x >> 3] >> (7 - (x & 7))) & 1)) continue;
                        // Rows are counted downward from the baseline, so a bitmap_top of 7 puts
                        // the first row at -7.
                        int r = (int)y - g->bitmap_top;
                        int col = (int)x + g->bitmap_left;
                        if (pass == 0) {
                            if (r < minRow) minRow = r;
                            if (r > maxRow) maxRow = r;
                        } else if (col >= 0 && col < 16) {
                            rows[r - minRow] |= 1u << col;
                        }
                    }
                if (pass == 1) {
                    std::printf("    ");
                    for (unsigned v : rows) std::printf("0x%04x,", v);
                    // A backslash ending a // comment would pull the next table row into the
                    // comment, so a slash is printed instead.
                    std::printf("  // %c\n", c == '\\' ? '/' : c);
                }
            }
            if (pass == 1) std::printf("};\n");
        }
        // With minRow -7 and maxRow 1, the height is 9 and the baseline 7.
        std::printf("const BitmapFont k%s = {%d, %d, %d, k%sRows};\n\n", name.c_str(), advance, maxRow - minRow + 1,
                    -minRow, name.c_str());
        FT_Done_Face(face);
    }
    std::printf("}  // namespace assetgen\n");
    return 0;
}
