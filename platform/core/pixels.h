// The display's 16-bit pixels as 8-bit red, green and blue, each field widened by repeating its
// top bits: the one conversion of screenshots and of every host that shows the screen.
#pragma once

#include <cstdint>

inline void PlatformPixelToRgb(uint16_t c, bool is555, uint8_t rgb[3]) {
    unsigned r, g, b;
    if (is555) {
        r = (c >> 10) & 31, g = (c >> 5) & 31, b = c & 31;
        g = (g << 1) | (g >> 4);
    } else {
        r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
    }
    rgb[0] = (uint8_t)((r << 3) | (r >> 2));
    rgb[1] = (uint8_t)((g << 2) | (g >> 4));
    rgb[2] = (uint8_t)((b << 3) | (b >> 2));
}
