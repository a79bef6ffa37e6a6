// The desktop icons: a polished stone with a red handle standing in the house on a tile of ice,
// drawn at each icon size and written as RGBA PNG files glissara-<size>.png.
#pragma once

#include <string>
#include <vector>

#include "raster.h"

namespace assetgen {

// The sizes written, in pixels.
const std::vector<int>& IconSizes();

// The icon drawn at size x size pixels, transparent outside the tile of ice.
Canvas IconCanvas(int size);

// Writes glissara-<size>.png for every size into dir, creating it.
bool WriteIcons(const std::string& dir, std::string* error);

}  // namespace assetgen
