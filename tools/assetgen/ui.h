// Shared interface art: panels, plates, buttons with pressed states, arrows and icons, in the
// game's bright navy-and-ice style.
#pragma once

#include <string>

#include "assets.h"
#include "fonts.h"

namespace assetgen {

struct Theme {
    Colour top, bottom, border, highlight;
};
extern const Theme kNavyTheme, kBlueTheme, kRedTheme, kIceTheme, kGoldTheme, kGreenTheme, kGreyTheme;

// A rounded panel with a vertical gradient, a dark border and a light inner rim. Bounds are
// inclusive pixels.
void Panel(Canvas& c, Rect r, const Theme& theme, float radius = 6);
// A recessed field (for numbers and names).
void Field(Canvas& c, Rect r, Colour fill, Colour rim);
// A push button filling r exactly; pressed buttons are darker and sunk by one pixel.
void Button(Canvas& c, Rect r, const std::string& label, const Theme& theme, bool pressed,
            const BitmapFont* font = nullptr, float radius = 3);
// A round icon button (for next, menu, back).
enum class Icon { Next, Menu, Back, Close, Open, Plus, Minus, Up, Down, Left, Right, Stop, Info, Quit };
void IconButton(Canvas& c, Rect r, Icon icon, const Theme& theme, bool pressed);
void DrawIcon(Canvas& c, Rect r, Icon icon, Colour col);

// Text styles used across the screens.
TextStyle LabelStyle(Colour colour = Hex(0xffffff));          // 5 x 7, shadowed
TextStyle SmallStyle(Colour colour = Hex(0xffffff));          // 5 x 7, plain
TextStyle MediumStyle(Colour colour = Hex(0xffffff));         // 6 x 10, shadowed
TextStyle HeadingStyle(Colour colour = Hex(0xffd628));        // 9 x 15 bold, outlined

}  // namespace assetgen
