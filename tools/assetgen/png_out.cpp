// PNG output of the review sheets and the desktop icons, through libpng.
#include "png_out.h"

#include <png.h>

#include <cstdio>

namespace assetgen {

// Writes the pixels to path through libpng and returns true when the file is complete; every
// failure fills *error, closes what was opened and returns false.
bool WritePng(const std::string& path, int w, int h, bool alpha, const uint8_t* pixels, std::string* error) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        *error = "cannot write " + path;
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports errors by jumping back to this setjmp, so a failure in a later png call runs
    // the same cleanup as a failed allocation.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        *error = "png error on " + path;
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, (png_uint_32)w, (png_uint_32)h, 8, alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const size_t stride = (size_t)w * (alpha ? 4 : 3);
    for (int y = 0; y < h; ++y) png_write_row(png, const_cast<png_bytep>(pixels + (size_t)y * stride));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // The last buffered bytes may reach the disk only at fclose, so its result decides success
    // too.
    if (std::fclose(f) != 0) {
        *error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace assetgen
