// PNG output of the review sheets and the desktop icons.
#pragma once

#include <cstdint>
#include <string>

namespace assetgen {

// Writes w x h pixels, 8 bits a channel, rows top first: RGB, or RGBA when alpha is set.
bool WritePng(const std::string& path, int w, int h, bool alpha, const uint8_t* pixels, std::string* error);

}  // namespace assetgen
