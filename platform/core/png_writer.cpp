// Screenshots: the 16-bit display as a 240 x 320 RGB PNG.
#include <png.h>

#include <cstdio>
#include <vector>

#include "internal.h"
#include "pixels.h"

bool PlatformWritePng(const std::string& path, const uint16_t* pixels, std::string* error) {
    if (!pixels) {
        if (error) *error = "the display is not open";
        return false;
    }
    // Written beside its place and renamed into it once whole: whoever sees the file (a test waiting
    // for a screenshot) reads all of it.
    const std::string part = path + ".part";
    FILE* f = fopen(part.c_str(), "wb");
    if (!f) {
        if (error) *error = "cannot create " + path;
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        fclose(f);
        std::remove(part.c_str());
        if (error) *error = "cannot write " + path;
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, 240, 320, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(240 * 3);
    const bool is555 = PlatformDisplay555();
    for (int y = 0; y < 320; y++) {
        for (int x = 0; x < 240; x++) PlatformPixelToRgb(pixels[y * 240 + x], is555, &row[x * 3]);
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    bool ok = fclose(f) == 0 && std::rename(part.c_str(), path.c_str()) == 0;
    if (!ok) {
        std::remove(part.c_str());
        if (error) *error = "cannot write " + path;
    }
    return ok;
}
