// The sheet of ice, 240 x 1975: pebbled ice between the side boards, centre, hog, tee and
// back lines, the far house on the button (119, 1742), the near house and the hack.
#include <cmath>

#include "assets.h"
#include "fonts.h"
#include "palette.h"

namespace assetgen {

namespace {

constexpr int kWidth = 240, kHeight = 1975;
constexpr float kCentreX = 119.5f;  // centre of pixel column 119

const Colour kIce = Hex(0xeef5fb);
const Colour kIceShade = Hex(0xdbe8f3);
const Colour kRingBlue = Hex(0x2a66d4);
const Colour kRingRed = Hex(0xd42436);
const Colour kLine = Hex(0x5a6e96);
const Colour kHogRed = Hex(0xc81c2e);
const Colour kBoard = Hex(0x22407c);
const Colour kBoardDark = Hex(0x111f44);
const Colour kBoardLight = Hex(0x5880c0);

void House(Canvas& c, float cy, float alpha) {
    float cx = kCentreX;
    FillCircle(c, cx, cy, 88, WithAlpha(kRingBlue, alpha));
    FillCircle(c, cx, cy, 59, WithAlpha(kIce, 1.0f));
    FillCircle(c, cx, cy, 29.5f, WithAlpha(kRingRed, alpha));
    FillCircle(c, cx, cy, 7.5f, WithAlpha(kIce, 1.0f));
    // Thin rims give the painted rings a crisp edge.
    FillRing(c, cx, cy, 88, 1.0f, WithAlpha(Shade(kRingBlue, 0.75f), alpha));
    FillRing(c, cx, cy, 59, 1.0f, WithAlpha(Shade(kRingBlue, 0.8f), alpha * 0.6f));
    FillRing(c, cx, cy, 29.5f, 1.0f, WithAlpha(Shade(kRingRed, 0.75f), alpha));
    FillRing(c, cx, cy, 7.5f, 1.0f, WithAlpha(Shade(kRingRed, 0.8f), alpha * 0.6f));
}

void CrossLine(Canvas& c, int row, int thickness, Colour col) {
    for (int y = row - thickness / 2; y < row - thickness / 2 + thickness; ++y)
        for (int x = 24; x <= 216; ++x) Plot(c, x, y, col);
}

Strip MakeSheet();

}  // namespace

Strip BuildSheet() { return SheetStrip(); }

const Strip& SheetStrip() {
    static const Strip sheet = MakeSheet();
    return sheet;
}

namespace {

Strip MakeSheet() {
    Canvas c(kWidth, kHeight, kIce);
    // Soft sheen: slow bands of slightly bluer ice along the sheet.
    for (int y = 0; y < kHeight; ++y)
        for (int x = 24; x <= 216; ++x) {
            float s = 0.5f + 0.5f * std::sin(y * 0.011f + std::sin(x * 0.045f) * 0.9f);
            float edge = std::min(1.0f, std::min(x - 24, 216 - x) / 14.0f);
            c.At(x, y) = Mix(kIceShade, kIce, 0.35f + 0.65f * edge * (0.55f + 0.45f * s));
        }
    // Houses, painted under the ice.
    House(c, 1742.5f, 1.0f);
    House(c, 198.5f, 1.0f);
    // Lines: centre, tee, back and hog lines.
    for (int y = 0; y < kHeight; ++y) Plot(c, 119, y, kLine, 0.85f);
    CrossLine(c, 1742, 1, kLine);
    CrossLine(c, 1833, 2, kLine);
    CrossLine(c, 1473, 3, kHogRed);
    CrossLine(c, 198, 1, kLine);
    CrossLine(c, 107, 2, kLine);
    CrossLine(c, 467, 3, kHogRed);
    // Faint lettering in the ice between the hog lines.
    TextStyle painted{&kFixed10x20, Hex(0xc4d6ea), 0, 1, 2};
    const std::string name = "GLISSARA";
    DrawText(c, painted, name, (kWidth - TextWidth(painted, name)) / 2, 950);
    // Pebble: sparse droplets, a darker rim below a lighter top.
    Random rng(0x51ce);
    for (int i = 0; i < 9000; ++i) {
        int x = 24 + (int)(rng.Unit() * 193), y = (int)(rng.Unit() * kHeight);
        if (x == 119) continue;
        // Shaded relative to what is under it, so pebble on the rings keeps the ring's colour.
        c.At(x, y) = Shade(c.At(x, y), 0.93f);
        if (rng.Unit() < 0.5f && y > 0) c.At(x, y - 1) = Shade(c.At(x, y - 1), 1.35f);
    }
    // The hack: two rubber foot-holds under the thrower's feet at the start (the figure stands
    // at x 134, ThrowerY 60, feet about 24 rows below), on a darker pad.
    FillBox(c, 143.5f, 78, 175.5f, 91, Hex(0xb8c8da, 0.6f), 3);
    for (float x0 : {146.5f, 162.5f}) {
        FillBox(c, x0, 80, x0 + 10, 89, Hex(0x1c1c22), 2);
        FillBox(c, x0 + 1.5f, 81, x0 + 8.5f, 83.5f, Hex(0x4a4a52), 1);
    }
    // Boards: padded sides, darker toward the outside, a bright line at the ice edge.
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x <= 22; ++x) c.At(x, y) = Mix(kBoardDark, kBoard, x / 22.0f);
        for (int x = 218; x < kWidth; ++x) c.At(x, y) = Mix(kBoard, kBoardDark, (x - 218) / 21.0f);
        c.At(23, y) = kBoardLight;
        c.At(217, y) = kBoardLight;
        // A seam every 64 rows on the padding.
        if (y % 64 == 0)
            for (int x = 2; x <= 21; ++x) {
                c.At(x, y) = kBoardDark;
                c.At(kWidth - x, y) = kBoardDark;
            }
    }
    Strip s;
    s.name = "cl_rk.mif";
    s.image = QuantiseOpaque(c, 6.0f);
    s.cellWidth = kWidth;
    return s;
}

}  // namespace

}  // namespace assetgen
