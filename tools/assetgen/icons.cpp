// The desktop icons, drawn from the game's own art: the granite stone with the Red team's
// handle, standing on the button of a house on a rounded tile of ice. Each size is drawn from
// the shapes at four or eight times its size and reduced, and small sizes leave out the
// speckle and glints that would only blur, so every size stays crisp.
#include "icons.h"

#include "png_out.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

namespace assetgen {

namespace {

// The game's team colours (stones.cpp) and the house colours of the sheet.
const Colour kHandle = Hex(0xe02838), kHandleLight = Hex(0xff8c98), kHandleDark = Hex(0x680a14);
const Colour kGranite = Hex(0x8a8690), kOutline = Hex(0x22202a);
const Colour kIceFar = Hex(0xc8def2), kIceTop = Hex(0xf4fafe), kIceBottom = Hex(0xbcd8ee),
             kIceEdge = Hex(0x3c5f94);
const Colour kHouseBlue = Hex(0x2a66d4), kHouseRed = Hex(0xd42436), kHouseWhite = Hex(0xeef5fb);

// Fills the whole canvas through sdf and paint given in units of the icon (0..1 across).
template <class Sdf, class Paint>
void FillUnit(Canvas& c, float unit, Sdf sdf, Paint paint, float x0 = 0, float y0 = 0, float x1 = 1,
              float y1 = 1) {
    FillSdf(
        c, x0 * unit, y0 * unit, x1 * unit, y1 * unit,
        [&](float x, float y) { return sdf(x / unit, y / unit) * unit; },
        [&](float x, float y) { return paint(x / unit, y / unit); });
}

float Union(float a, float b) { return std::min(a, b); }

}  // namespace

const std::vector<int>& IconSizes() {
    static const std::vector<int> sizes = {32, 48, 64, 128, 192, 256, 512};
    return sizes;
}

Canvas IconCanvas(int size) {
    const int super = size <= 64 ? 8 : 4;
    const float unit = (float)(size * super);
    const float px = 1.0f / (float)size;  // one pixel of the finished icon, in units
    const bool detailed = size >= 64, glints = size >= 48;
    Canvas c(size * super, size * super);

    // The tile of ice, lit from above, with a darker rim.
    auto tile = [](float x, float y) { return SdBox(x, y, 0.03f, 0.03f, 0.97f, 0.97f, 0.19f); };
    FillUnit(c, unit, tile, [](float, float) { return kIceEdge; });
    auto inner = [&](float x, float y) { return tile(x, y) + std::max(0.022f, 1.2f * px); };
    FillUnit(c, unit, inner, [](float, float y) {
        // Deeper in the distance, brightest round the house, shaded again toward the front.
        return y < 0.45f ? Mix(kIceFar, kIceTop, Smooth01(std::clamp((y - 0.05f) / 0.4f, 0.0f, 1.0f)))
                         : Mix(kIceTop, kIceBottom, std::clamp((y - 0.45f) / 0.5f, 0.0f, 1.0f));
    });
    // The house the stone rests in, seen at a low angle.
    const float hx = 0.5f, hy = 0.74f;
    const struct {
        float rx, ry;
        Colour col;
    } rings[] = {{0.45f, 0.2f, kHouseBlue},
                 {0.34f, 0.15f, kHouseWhite},
                 {0.23f, 0.102f, kHouseRed},
                 {0.09f, 0.04f, kHouseWhite}};
    for (const auto& r : rings)
        FillUnit(
            c, unit, [&](float x, float y) { return SdEllipse(x, y, hx, hy, r.rx, r.ry); },
            [&](float, float) { return r.col; });
    // The tee line across the house.
    FillUnit(
        c, unit,
        [&](float x, float y) { return SdSegment(x, y, 0.08f, hy, 0.92f, hy, std::max(0.004f, 0.4f * px)); },
        [](float, float) { return Hex(0x5a6e96, 0.55f); });

    // The stone: a granite body between two ellipses, the top polished and the sides banded.
    const float cx = 0.5f, rx = 0.35f, ry = 0.13f, top = 0.45f, bottom = 0.62f;
    auto body = [&](float x, float y) {
        return Union(Union(SdEllipse(x, y, cx, top, rx, ry), SdEllipse(x, y, cx, bottom, rx, ry)),
                     SdBox(x, y, cx - rx, top, cx + rx, bottom, 0.0f));
    };
    // Its soft shadow on the ice, falling to the lower right.
    const float soft = 0.05f;
    FillUnit(
        c, unit,
        [&](float x, float y) { return SdEllipse(x, y, cx + 0.03f, bottom + 0.035f, rx + 0.02f, ry) - soft; },
        [&](float x, float y) {
            float d = SdEllipse(x, y, cx + 0.03f, bottom + 0.035f, rx + 0.02f, ry);
            return Hex(0x14284a, 0.4f * std::clamp(0.5f - d / (2 * soft), 0.0f, 1.0f));
        });
    const float outline = std::max(0.014f, 1.0f * px);
    FillUnit(
        c, unit, [&](float x, float y) { return body(x, y) - outline; },
        [](float, float) { return kOutline; });
    FillUnit(c, unit, body, [&](float x, float y) {
        float h = std::clamp((x - cx) / rx, -1.0f, 1.0f);
        float front = top + ry * std::sqrt(std::max(0.0f, 1 - h * h));
        float t = std::clamp((y - front) / (bottom - top), 0.0f, 1.0f);
        // Lit from the upper left: bright left of the middle, dark at the right edge.
        float light = 0.55f + 0.55f * std::max(0.0f, 1.0f - std::fabs(h + 0.3f) * 0.85f);
        if (t > 0.36f && t < 0.62f) light *= 1.25f;  // the polished striking band
        if (t > 0.78f) light *= 0.55f;               // the running band
        return Shade(kGranite, light);
    });
    // The top, with its highlight and the rim of the cup.
    FillUnit(
        c, unit,
        [&](float x, float y) { return SdEllipse(x, y, cx, top, rx - 0.4f * outline, ry - 0.4f * outline); },
        Radial{cx - 0.12f, top - 0.06f, 0.4f, Hex(0xe6e2e8), Hex(0x88848e)});
    FillUnit(
        c, unit,
        [&](float x, float y) {
            return std::fabs(SdEllipse(x, y, cx, top, rx * 0.8f, ry * 0.8f)) - std::max(0.006f, 0.5f * px);
        },
        [](float, float) { return Hex(0x4a4650, 0.45f); });
    if (detailed) {
        Random rng(7);
        for (int i = 0; i < 40; ++i) {
            float a = rng.Range(0, 6.2831853f), d = std::sqrt(rng.Unit()) * 0.95f;
            float sx = cx + std::cos(a) * d * rx, sy = top + std::sin(a) * d * ry;
            float r = rng.Range(0.004f, 0.008f);
            Colour col = rng.Unit() < 0.5f ? Hex(0x4a464e, 0.7f) : Hex(0xf6f4f6, 0.7f);
            FillUnit(
                c, unit, [&](float x, float y) { return SdEllipse(x, y, sx, sy, r, r * 0.6f); },
                [&](float, float) { return col; }, sx - 0.02f, sy - 0.02f, sx + 0.02f, sy + 0.02f);
        }
        for (int i = 0; i < 50; ++i) {
            float h = rng.Range(-0.95f, 0.95f), t = rng.Range(0.05f, 0.75f);
            float sx = cx + h * rx, sy = top + ry * std::sqrt(1 - h * h) + t * (bottom - top);
            Colour col = rng.Unit() < 0.5f ? Hex(0x3a363e, 0.6f) : Hex(0xdedae0, 0.5f);
            FillUnit(
                c, unit, [&](float x, float y) { return SdCircle(x, y, sx, sy, 0.005f); },
                [&](float, float) { return col; }, sx - 0.02f, sy - 0.02f, sx + 0.02f, sy + 0.02f);
        }
    }
    FillUnit(
        c, unit, [&](float x, float y) { return SdEllipse(x, y, cx - 0.13f, top - 0.045f, 0.1f, 0.03f); },
        [](float, float) { return Hex(0xffffff, 0.5f); });

    // The handle: a short post from the centre of the top and the grip reaching forward-left.
    const float postX = 0.57f, postTop = top - 0.13f;
    const float gx0 = 0.6f, gy0 = postTop - 0.02f, gx1 = 0.27f, gy1 = top - 0.075f;
    const float postW = 0.038f, gripW = 0.055f, edge = std::max(0.012f, 0.9f * px);
    auto boss = [&](float x, float y) { return SdEllipse(x, y, postX, top + 0.005f, 0.075f, 0.03f); };
    auto post = [&](float x, float y) { return SdSegment(x, y, postX, top, postX, postTop, postW); };
    auto grip = [&](float x, float y) { return SdSegment(x, y, gx0, gy0, gx1, gy1, gripW); };
    FillUnit(
        c, unit, [&](float x, float y) { return Union(boss(x, y), post(x, y)) - edge; },
        [](float, float) { return kHandleDark; });
    FillUnit(c, unit, boss, [](float, float) { return Shade(kHandle, 0.7f); });
    FillUnit(c, unit, post, Linear{postX - postW, 0, postX + postW, 0, kHandle, Shade(kHandle, 0.6f)});
    FillUnit(
        c, unit, [&](float x, float y) { return grip(x, y) - edge; },
        [](float, float) { return kHandleDark; });
    FillUnit(c, unit, grip,
             Linear{0, gy1 - gripW, 0, gy1 + gripW, Shade(kHandle, 1.1f), Shade(kHandle, 0.62f)});
    // The grip's shine along its upper side.
    float shine = std::max(0.012f, 0.8f * px);
    FillUnit(
        c, unit,
        [&](float x, float y) {
            return SdSegment(x, y, gx0 - 0.02f, gy0 - gripW * 0.45f, gx1 + 0.03f, gy1 - gripW * 0.45f, shine);
        },
        [](float, float) { return WithAlpha(kHandleLight, 0.9f); });

    // A glint on the polished top.
    if (glints) {
        const float gx = cx + 0.19f, gy = top - 0.035f, arm = 0.05f, w = std::max(0.006f, 0.5f * px);
        for (int k = 0; k < 2; ++k)
            FillUnit(
                c, unit,
                [&](float x, float y) {
                    return k == 0 ? SdSegment(x, y, gx - arm, gy, gx + arm, gy, w)
                                  : SdSegment(x, y, gx, gy - arm, gx, gy + arm, w);
                },
                [](float, float) { return Hex(0xffffff, 0.9f); });
        FillUnit(
            c, unit, [&](float x, float y) { return SdCircle(x, y, gx, gy, 1.5f * w); },
            [](float, float) { return Hex(0xffffff); });
    }
    return Downsample(c, super);
}

bool WriteIcons(const std::string& dir, std::string* error) {
    namespace fs = std::filesystem;
    const fs::path folder = dir;
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        *error = "cannot create " + folder.string();
        return false;
    }
    for (int size : IconSizes()) {
        Canvas icon = IconCanvas(size);
        std::vector<uint8_t> rgba((size_t)size * size * 4);
        for (size_t i = 0; i < icon.px.size(); ++i) {
            const Colour& p = icon.px[i];
            auto byte = [](float v) { return (uint8_t)std::lround(std::clamp(v, 0.0f, 255.0f)); };
            bool clear = p.a < 0.5f / 255.0f;
            rgba[4 * i] = clear ? 0 : byte(p.r);
            rgba[4 * i + 1] = clear ? 0 : byte(p.g);
            rgba[4 * i + 2] = clear ? 0 : byte(p.b);
            rgba[4 * i + 3] = byte(p.a * 255.0f);
        }
        const std::string path = (folder / ("glissara-" + std::to_string(size) + ".png")).string();
        if (!WritePng(path, size, size, true, rgba.data(), error)) return false;
    }
    return true;
}

}  // namespace assetgen
