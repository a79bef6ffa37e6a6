// Review sheets: PNG pictures of every frame and of every screen as the game composes it, with
// the button rectangles outlined.
#pragma once

#include <string>

#include "assets.h"

namespace assetgen {

// Writes one PNG per file and per screen into dir. Returns false with a message on failure.
bool WriteContactSheets(const GameData& data, const std::string& dir, std::string* error);

}  // namespace assetgen
