// Panels, buttons and icons for every screen.
#include "ui.h"

#include <cmath>

#include "palette.h"

namespace assetgen {

// Paints panels, buttons and icons onto a Canvas as layered shapes, and turns finished canvases
// into palette-indexed frames with an anchor. The shape calls take float edges, right and bottom
// just past the last pixel, while a Rect holds inclusive pixels, so one is added to r.r and r.b on
// the way in. IconButton borrows Button's face by passing an empty label, then draws its icon
// twice. Text styles are returned by value, so Button can change its own copy.
const Theme kNavyTheme{Hex(0x2c4c8c), Hex(0x12224e), Hex(0x080e26), Hex(0x7898d0)};
const Theme kBlueTheme{Hex(0x4a8cff), Hex(0x1848b8), Hex(0x081850), Hex(0xb8d4ff)};
const Theme kRedTheme{Hex(0xff5a68), Hex(0xb81828), Hex(0x3c0508), Hex(0xffc0c8)};
const Theme kIceTheme{Hex(0xfdfeff), Hex(0xcfe0ee), Hex(0x22407c), Hex(0xffffff)};
const Theme kGoldTheme{Hex(0xffe060), Hex(0xd89810), Hex(0x5a3c00), Hex(0xfff4b0)};
const Theme kGreenTheme{Hex(0x58d070), Hex(0x1c8c34), Hex(0x0a3c14), Hex(0xc0f4c0)};
const Theme kGreyTheme{Hex(0xb0b0b8), Hex(0x6a6a72), Hex(0x202024), Hex(0xe8e8ec)};

// Three layers, back to front: a box in the border colour, the gradient one pixel inside it, and a
// translucent highlight stroke along the gradient's edge. The radius shrinks with the inset to
// keep the rim even, and the clamp stops it going negative when radius is below 1.
void Panel(Canvas& c, Rect r, const Theme& t, float radius) {
    float x0 = r.l, y0 = r.t, x1 = r.r + 1, y1 = r.b + 1;
    FillBox(c, x0, y0, x1, y1, t.border, radius);
    FillBoxLinear(c, x0 + 1, y0 + 1, x1 - 1, y1 - 1, std::max(0.0f, radius - 1), t.top, t.bottom);
    StrokeBox(c, x0 + 1, y0 + 1, x1 - 1, y1 - 1, std::max(0.0f, radius - 1), 1.0f, WithAlpha(t.highlight, 0.55f));
}

void Field(Canvas& c, Rect r, Colour fill, Colour rim) {
    FillBox(c, r.l, r.t, r.r + 1, r.b + 1, rim, 2);
    FillBox(c, r.l + 1, r.t + 1, r.r, r.b, fill, 1.5f);
    Line(c, r.l + 2, r.t + 1.5f, r.r - 1, r.t + 1.5f, 1, WithAlpha(Shade(fill, 0.7f), 0.8f));
}

void Button(Canvas& c, Rect r, const std::string& label, const Theme& t, bool pressed, const BitmapFont* font,
            float radius) {
    float x0 = r.l, y0 = r.t, x1 = r.r + 1, y1 = r.b + 1;
    FillBox(c, x0, y0, x1, y1, t.border, radius);
    if (pressed) {
        // Pressing swaps the gradient, bottom colour uppermost, and leaves out the light line, so
        // the face looks hollow.
        FillBoxLinear(c, x0 + 1, y0 + 1, x1 - 1, y1 - 1, radius - 1, Shade(t.bottom, 0.7f), Shade(t.top, 0.8f));
    } else {
        FillBoxLinear(c, x0 + 1, y0 + 1, x1 - 1, y1 - 1, radius - 1, t.top, t.bottom);
        Line(c, x0 + 2, y0 + 1.5f, x1 - 2, y0 + 1.5f, 1, WithAlpha(t.highlight, 0.8f));
    }
    if (label.empty()) return;
    // The passed font's height picks the style, then the font replaces the style's own. A null
    // font gets LabelStyle with its 5 x 7 font.
    TextStyle s = (font && font->height >= 10) ? MediumStyle() : LabelStyle();
    if (font) s.font = font;
    s.colour = pressed ? Hex(0xffe890) : Hex(0xffffff);
    s.shadow = WithAlpha(t.border, 0.9f);
    int w = TextWidth(s, label), h = s.font->height;
    // The extra 1 puts an odd leftover row above the text: height 20 with a font of 7 gives (20 -
    // 7 + 1) / 2 = 7 rows above and 6 below.
    int tx = r.l + (r.W() - w) / 2, ty = r.t + (r.H() - h + 1) / 2 + (pressed ? 1 : 0);
    DrawText(c, s, label, tx, ty);
}

// Points are fractions of s, half the shorter side, around the centre, so an icon keeps its
// proportions in an oblong r. y grows downward, hence Up has its tip at cy minus something.
void DrawIcon(Canvas& c, Rect r, Icon icon, Colour col) {
    float cx = (r.l + r.r + 1) * 0.5f, cy = (r.t + r.b + 1) * 0.5f;
    float s = std::min(r.W(), r.H()) * 0.5f;
    switch (icon) {
        case Icon::Next:
            FillPolygon(c, {{cx - s * 0.45f, cy - s * 0.55f}, {cx + s * 0.55f, cy}, {cx - s * 0.45f, cy + s * 0.55f}}, col);
            break;
        case Icon::Back:
            FillPolygon(c, {{cx + s * 0.45f, cy - s * 0.55f}, {cx - s * 0.55f, cy}, {cx + s * 0.45f, cy + s * 0.55f}}, col);
            break;
        case Icon::Menu:
            for (int i = -1; i <= 1; ++i)
                Line(c, cx - s * 0.5f, cy + i * s * 0.38f, cx + s * 0.5f, cy + i * s * 0.38f, std::max(1.5f, s * 0.2f), col);
            break;
        case Icon::Close:
        case Icon::Quit:
            // The floor of 1.5 keeps strokes visible in small icons: at s = 5 the cross would
            // otherwise be 1.1 wide.
            Line(c, cx - s * 0.45f, cy - s * 0.45f, cx + s * 0.45f, cy + s * 0.45f, std::max(1.5f, s * 0.22f), col);
            Line(c, cx + s * 0.45f, cy - s * 0.45f, cx - s * 0.45f, cy + s * 0.45f, std::max(1.5f, s * 0.22f), col);
            break;
        case Icon::Plus:
            Line(c, cx - s * 0.5f, cy, cx + s * 0.5f, cy, std::max(1.5f, s * 0.25f), col);
            Line(c, cx, cy - s * 0.5f, cx, cy + s * 0.5f, std::max(1.5f, s * 0.25f), col);
            break;
        case Icon::Minus:
            Line(c, cx - s * 0.5f, cy, cx + s * 0.5f, cy, std::max(1.5f, s * 0.25f), col);
            break;
        case Icon::Up:
            FillPolygon(c, {{cx, cy - s * 0.6f}, {cx + s * 0.7f, cy + s * 0.45f}, {cx - s * 0.7f, cy + s * 0.45f}}, col);
            break;
        case Icon::Down:
            FillPolygon(c, {{cx, cy + s * 0.6f}, {cx + s * 0.7f, cy - s * 0.45f}, {cx - s * 0.7f, cy - s * 0.45f}}, col);
            break;
        case Icon::Left:
            FillPolygon(c, {{cx - s * 0.6f, cy}, {cx + s * 0.45f, cy - s * 0.7f}, {cx + s * 0.45f, cy + s * 0.7f}}, col);
            break;
        case Icon::Right:
            FillPolygon(c, {{cx + s * 0.6f, cy}, {cx - s * 0.45f, cy - s * 0.7f}, {cx - s * 0.45f, cy + s * 0.7f}}, col);
            break;
        case Icon::Open:
            FillPolygon(c, {{cx, cy - s * 0.55f}, {cx + s * 0.55f, cy + s * 0.3f}, {cx - s * 0.55f, cy + s * 0.3f}}, col);
            break;
        case Icon::Stop:
            FillCircle(c, cx, cy, s * 0.45f, col);
            break;
        case Icon::Info:
            FillCircle(c, cx, cy - s * 0.45f, s * 0.16f, col);
            Line(c, cx, cy - s * 0.12f, cx, cy + s * 0.55f, s * 0.26f, col);
            break;
    }
}

void IconButton(Canvas& c, Rect r, Icon icon, const Theme& t, bool pressed) {
    Button(c, r, "", t, pressed, nullptr, std::min(r.W(), r.H()) * 0.3f);
    // Top and bottom both move by the pressed pixel, so the icon sinks with the face and keeps its
    // size.
    Rect ir{r.l + 3, r.t + 3 + (pressed ? 1 : 0), r.r - 3, r.b - 3 + (pressed ? 1 : 0)};
    Rect sr{ir.l + 1, ir.t + 1, ir.r + 1, ir.b + 1};
    DrawIcon(c, sr, icon, WithAlpha(t.border, 0.8f));
    DrawIcon(c, ir, icon, pressed ? Hex(0xffe890) : Hex(0xffffff));
}

TextStyle LabelStyle(Colour colour) {
    TextStyle s{&kFixed5x7, colour, 1};
    s.shadow = Hex(0x080e26, 0.85f);
    return s;
}

TextStyle SmallStyle(Colour colour) { return TextStyle{&kFixed5x7, colour, 1}; }

TextStyle MediumStyle(Colour colour) {
    TextStyle s{&kFixed6x10, colour, 0};
    s.shadow = Hex(0x080e26, 0.85f);
    return s;
}

TextStyle HeadingStyle(Colour colour) {
    TextStyle s{&kFixed9x15B, colour, 0};
    s.outline = Hex(0x080e26);
    return s;
}

// drawX and drawY are a screen position, turned here into the frame's own pixels. With r.l = 100
// and drawX = 110, ax is 10, so drawing at 110 puts the left edge back at 100.
Frame CutFrame(const Canvas& screen, Rect r, int drawX, int drawY, bool opaque) {
    Canvas part = Crop(screen, r.l, r.t, r.W(), r.H());
    Frame f;
    f.image = opaque ? QuantiseOpaque(part, 3.0f, r.l, r.t) : Quantise(part, 0.5f, 3.0f, r.l, r.t);
    f.ax = drawX - r.l;
    f.ay = drawY - r.t;
    return f;
}

Frame SpriteFrame(const Canvas& canvas, int ax, int ay) {
    Frame f;
    f.image = Quantise(canvas);
    f.ax = ax;
    f.ay = ay;
    return f;
}

}  // namespace assetgen
