// Screens composed from the generated frames as the program draws them, for the review
// sheets: what each screen shows and where its buttons are.
#pragma once

#include <string>
#include <vector>

#include "assets.h"

namespace assetgen {

struct ScreenView {
    std::string name;
    std::vector<uint8_t> pixels;  // 240 x 320 palette indices
    std::vector<Rect> buttons;
};

std::vector<ScreenView> ComposeScreens(const GameData& data);

}  // namespace assetgen
