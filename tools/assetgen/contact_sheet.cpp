// Review sheets: every frame set, picture and font as a numbered grid (key pixels checkered,
// anchors as a red cross, points in green), and every screen composed as the game draws it with
// its button rectangles outlined.
#include "contact_sheet.h"

#include <cstdio>
#include <filesystem>
#include <functional>

#include "fonts.h"
#include "palette.h"
#include "png_out.h"
#include "screens.h"

namespace assetgen {

namespace {

// Turns palette-indexed art into RGB pictures for checking by eye. WriteContactSheets walks the
// game data and hands each item to a sheet function, which works out its grid first, allocates an
// Image24 of exactly that size, paints labels, pixels and marks into it and writes one PNG.
// Painting goes through Put, which clips at the edges, so labels and crosses may overrun the
// picture. The first failed write ends the run, leaving the PNGs already written in place.
struct Image24 {
    int w, h;
    std::vector<uint8_t> rgb;
    Image24(int width, int height, uint32_t fill) : w(width), h(height), rgb((size_t)width * height * 3) {
        for (size_t i = 0; i < (size_t)w * h; ++i) Set(i, fill);
    }
    // The index counts pixels, not bytes, and is not checked; coordinates that may lie outside
    // must go through Put.
    void Set(size_t i, uint32_t c) {
        rgb[i * 3] = (uint8_t)(c >> 16), rgb[i * 3 + 1] = (uint8_t)(c >> 8), rgb[i * 3 + 2] = (uint8_t)c;
    }
    void Put(int x, int y, uint32_t c) {
        if (x >= 0 && y >= 0 && x < w && y < h) Set((size_t)y * w + x, c);
    }
};

uint32_t PaletteRgb(uint8_t i) {
    const Rgb8& e = MasterPalette()[i];
    return (uint32_t)e.r << 16 | (uint32_t)e.g << 8 | e.b;
}

bool WriteSheet(const std::string& path, const Image24& img, std::string* error) {
    return WritePng(path, img.w, img.h, false, img.rgb.data(), error);
}

void Label(Image24& img, const std::string& text, int x, int y, uint32_t colour) {
    for (size_t i = 0; i < text.size(); ++i)
        for (int r = 0; r < kFixed5x7.height; ++r)
            for (int c = 0; c < kFixed5x7.advance; ++c)
                if (GlyphBit(kFixed5x7, text[i], c, r)) img.Put(x + (int)i * 6 + c, y + r, colour);
}

void Outline(Image24& img, int x0, int y0, int x1, int y1, uint32_t colour) {
    for (int x = x0; x <= x1; ++x) img.Put(x, y0, colour), img.Put(x, y1, colour);
    for (int y = y0; y <= y1; ++y) img.Put(x0, y, colour), img.Put(x1, y, colour);
}

// Draws a raster scaled by s with its top-left at (x, y); key pixels checkered.
void PutRaster(Image24& img, const Raster& r, int x, int y, int s, bool showKey) {
    for (int j = 0; j < r.h * s; ++j)
        for (int i = 0; i < r.w * s; ++i) {
            // Integer division repeats each source pixel as an s by s block, with no smoothing.
            uint8_t v = r.At(i / s, j / s);
            // The checker squares are 4 output pixels wide at every scale. With showKey off, key
            // pixels take their palette colour like the rest.
            uint32_t c = (v == kKeyIndex && showKey) ? ((((i / 4) + (j / 4)) & 1) ? 0xff80ff : 0xc040c0) : PaletteRgb(v);
            img.Put(x + i, y + j, c);
        }
}

bool FrameSetSheet(const FrameSet& set, const std::string& dir, std::string* error) {
    int maxW = 0, maxH = 0;
    for (const Frame& f : set.frames) maxW = std::max(maxW, f.image.w), maxH = std::max(maxH, f.image.h);
    // One scale serves the whole set, chosen from its largest frame, so sizes stay comparable
    // between frames.
    int s = maxW <= 40 && maxH <= 40 ? 4 : (maxW <= 120 && maxH <= 120 ? 2 : 1);
    int cellW = std::max(maxW * s + 8, 60), cellH = maxH * s + 22;
    // At least one column, even for an empty set or a cell wider than 1400, because the row count
    // and cell positions divide by it. The thrower's 42 frames of up to 84 x 164 give cells of 92
    // x 186, hence 15 columns and 3 rows.
    int cols = std::max(1, std::min((int)set.frames.size(), 1400 / cellW));
    int rows = ((int)set.frames.size() + cols - 1) / cols;
    Image24 img(cols * cellW, rows * cellH + 14, 0x303038);
    Label(img, set.name, 4, 3, 0xffffff);
    for (size_t n = 0; n < set.frames.size(); ++n) {
        const Frame& f = set.frames[n];
        int x = (int)(n % cols) * cellW + 4, y = (int)(n / cols) * cellH + 14;
        char text[64];
        std::snprintf(text, sizeof text, "%zu %dx%d (%d,%d)", n, f.image.w, f.image.h, f.ax, f.ay);
        Label(img, text, x, y + 1, 0xffff80);
        PutRaster(img, f.image, x, y + 10, s, true);
        // Centres the cross on the enlarged pixel. Marks are drawn after the frame so that they
        // stay on top.
        auto mark = [&](int px, int py, uint32_t c) {
            int cx = x + px * s + s / 2, cy = y + 10 + py * s + s / 2;
            for (int d = -3; d <= 3; ++d) img.Put(cx + d, cy, c), img.Put(cx, cy + d, c);
        };
        mark(f.ax, f.ay, 0xff2020);
        // Points are offsets from the anchor: (-15, 102) with anchor (32, 52) marks frame pixel
        // (17, 154).
        for (const FramePointXY& p : f.points) mark(f.ax + p.x, f.ay + p.y, 0x20ff20);
    }
    return WriteSheet(dir + "/" + set.name + ".png", img, error);
}

bool StripSheet(const Strip& strip, const std::string& dir, std::string* error) {
    int s = strip.image.w <= 240 && strip.image.h <= 40 ? 4 : (strip.image.h <= 40 ? 2 : 1);
    if (strip.image.h > 400) {  // the sheet: shown in columns of 400 rows
        // Rounds up, so the last column may be short: 900 rows would give columns of 400, 400 and
        // 100.
        int columns = (strip.image.h + 399) / 400;
        Image24 img(columns * 250, 420, 0x303038);
        for (int k = 0; k < columns; ++k) {
            Raster part(strip.image.w, std::min(400, strip.image.h - k * 400));
            for (int y = 0; y < part.h; ++y)
                for (int x = 0; x < part.w; ++x) part.At(x, y) = strip.image.At(x, k * 400 + y);
            PutRaster(img, part, k * 250, 16, 1, true);
            // The label is the strip row at which the column starts.
            Label(img, std::to_string(k * 400), k * 250 + 2, 4, 0xffff80);
        }
        return WriteSheet(dir + "/" + strip.name + ".png", img, error);
    }
    int perRow = std::max(1, 1200 / (strip.cellWidth * s + 2));
    // The cell width must be set by now, since it divides here; the tall branch above returns
    // without using it. Columns left over after the last full cell are not shown.
    int cells = strip.image.w / strip.cellWidth;
    int rows = (cells + perRow - 1) / perRow;
    Image24 img(perRow * (strip.cellWidth * s + 2) + 4, rows * (strip.image.h * s + 4) + 16, 0x303038);
    Label(img, strip.name, 4, 3, 0xffffff);
    for (int n = 0; n < cells; ++n) {
        Raster cell(strip.cellWidth, strip.image.h);
        for (int y = 0; y < cell.h; ++y)
            for (int x = 0; x < cell.w; ++x) cell.At(x, y) = strip.image.At(n * strip.cellWidth + x, y);
        PutRaster(img, cell, 2 + (n % perRow) * (strip.cellWidth * s + 2), 14 + (n / perRow) * (strip.image.h * s + 4), s,
                  true);
    }
    return WriteSheet(dir + "/" + strip.name + ".png", img, error);
}

bool ScreenSheet(const ScreenView& view, const std::string& dir, std::string* error) {
    constexpr int s = 2;
    Image24 img(240 * s, 320 * s + 14, 0x303038);
    Label(img, view.name, 2, 3, 0xffffff);
    Raster r(240, 320);
    // The view must supply one palette index for each of the 240 x 320 pixels.
    r.px = view.pixels;
    PutRaster(img, r, 0, 14, s, false);
    // Button edges are inclusive, so the far sides add s - 1 to reach the last output pixel: a
    // right edge of 9 is drawn at 19.
    for (const Rect& b : view.buttons) Outline(img, b.l * s, 14 + b.t * s, b.r * s + s - 1, 14 + b.b * s + s - 1, 0xff00ff);
    return WriteSheet(dir + "/screen_" + view.name + ".png", img, error);
}

}  // namespace

bool WriteContactSheets(const GameData& data, const std::string& dir, std::string* error) {
    std::error_code ec;
    // An existing folder is no error. This overload reports through ec instead of throwing, and ec
    // is not examined, so the result rests on the PNG writes.
    std::filesystem::create_directories(dir, ec);
    for (const FrameSet& set : data.frameSets)
        if (!FrameSetSheet(set, dir, error)) return false;
    for (const Strip& strip : data.pictures)
        if (!StripSheet(strip, dir, error)) return false;
    for (const Strip& strip : data.fonts)
        if (!StripSheet(strip, dir, error)) return false;
    for (const ScreenView& view : ComposeScreens(data))
        if (!ScreenSheet(view, dir, error)) return false;
    return true;
}

}  // namespace assetgen
