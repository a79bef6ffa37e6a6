// The master palette, written to all nine palette files: key entry 0 black, the program's
// reserved text colours at fixed indices, and colour ramps for the art.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "raster.h"

namespace assetgen {

// Indices the program names for its text (see the reserved-colour rules of the palettes).
constexpr uint8_t kKeyIndex = 0;
constexpr uint8_t kTextNavy = 1;     // in-match text over ice and the information panel
constexpr uint8_t kTextYellow = 34;  // ranking prompt
constexpr uint8_t kTextRed = 64;     // scoring prompt behind the house
constexpr uint8_t kTextCyan = 102;   // ranking, odd places
constexpr uint8_t kTextWhite = 197;  // ranking, even places

// The reserved colours, for art that must match them exactly.
constexpr Colour kNavy = Hex(0x101c4a);
constexpr Colour kYellow = Hex(0xffd628);
constexpr Colour kDarkRed = Hex(0x960f1e);
constexpr Colour kLightCyan = Hex(0x80e0ff);
constexpr Colour kWhite = Hex(0xffffff);

struct Rgb8 {
    uint8_t r, g, b;
};

const std::array<Rgb8, 256>& MasterPalette();
// 768 bytes: red, green, blue of entries 0 to 255.
std::vector<uint8_t> PaletteBytes();
// Nearest non-key entry (perceptually weighted distance).
uint8_t NearestIndex(Colour c);
Colour IndexColour(uint8_t index);

}  // namespace assetgen
