// Builds the master palette from colour ramps around the reserved entries, and finds the
// nearest entry for a colour (cached, so quantising a whole sheet stays fast).
#include "palette.h"

#include <cmath>

namespace assetgen {

namespace {

struct Ramp {
    int count;
    std::vector<uint32_t> stops;  // evenly spread along the ramp
};

// Ramps chosen for the art: neutral greys and granite, ice whites, the two team colours,
// gold, greens, the navy and steel of the panels, wood, skin, orange, teal, purple.
const Ramp kRamps[] = {
    {22, {0x0d0d10, 0x5a5a60, 0xb0b0b4, 0xf4f4f6}},
    {10, {0x3a3840, 0x7c787c, 0xc8c2c4}},
    {22, {0x9fb8d0, 0xcfe0ee, 0xeaf2f9, 0xfdfeff}},
    {18, {0x081850, 0x1d5ad0, 0x6fa6ff, 0xd8e8ff}},
    {18, {0x3c0508, 0xc01c2a, 0xff6070, 0xffd8dc}},
    {12, {0x5a3c00, 0xe6aa14, 0xfff09a}},
    {10, {0x0a3c14, 0x28aa3c, 0xb0f0b0}},
    {18, {0x080e26, 0x22407c, 0x5880c0, 0xc4d4ee}},
    {10, {0x321c0c, 0x965f2d, 0xe6c08c}},
    {8, {0x7a4632, 0xe6aa82, 0xffe4cc}},
    {8, {0x782800, 0xfa8214, 0xffd296}},
    {12, {0x003246, 0x1496be, 0xc8f5ff}},
    {10, {0x280a3c, 0x823cb4, 0xdcbeff}},
    {6, {0x500a32, 0xe0408c, 0xffc0e0}},
};

std::array<Rgb8, 256> Build() {
    std::array<Rgb8, 256> p{};
    bool used[256] = {};
    auto put = [&](int i, uint32_t rgb) {
        p[i] = Rgb8{(uint8_t)(rgb >> 16), (uint8_t)(rgb >> 8), (uint8_t)rgb};
        used[i] = true;
    };
    put(kKeyIndex, 0x000000);
    put(kTextNavy, 0x101c4a);
    put(kTextYellow, 0xffd628);
    put(kTextRed, 0x960f1e);
    put(kTextCyan, 0x80e0ff);
    put(kTextWhite, 0xffffff);
    std::vector<uint32_t> colours;
    for (const Ramp& ramp : kRamps) {
        int segments = (int)ramp.stops.size() - 1;
        for (int i = 0; i < ramp.count; ++i) {
            float t = ramp.count == 1 ? 0 : (float)i / (ramp.count - 1) * segments;
            int s = std::min(segments - 1, (int)t);
            float f = t - s;
            uint32_t a = ramp.stops[s], b = ramp.stops[s + 1];
            uint32_t rgb = 0;
            for (int shift = 16; shift >= 0; shift -= 8) {
                float va = (float)((a >> shift) & 255), vb = (float)((b >> shift) & 255);
                rgb |= (uint32_t)std::lround(va + (vb - va) * f) << shift;
            }
            colours.push_back(rgb);
        }
    }
    // The rest: an even colour cube for whatever mixes the ramps miss.
    for (int r = 0; r < 4 && colours.size() < 250; ++r)
        for (int g = 0; g < 4 && colours.size() < 250; ++g)
            for (int b = 0; b < 4 && colours.size() < 250; ++b)
                colours.push_back((uint32_t)(r * 85) << 16 | (uint32_t)(g * 85) << 8 | (uint32_t)(b * 85));
    size_t next = 0;
    for (int i = 0; i < 256 && next < colours.size(); ++i)
        if (!used[i]) put(i, colours[next++] == 0 ? 0x0d0d10 : colours[next - 1]);
    return p;
}

std::vector<uint8_t> g_cache;  // 6-6-6 bit colour -> index + 1, 0 = not yet known

}  // namespace

const std::array<Rgb8, 256>& MasterPalette() {
    static const std::array<Rgb8, 256> palette = Build();
    return palette;
}

std::vector<uint8_t> PaletteBytes() {
    std::vector<uint8_t> bytes;
    for (const Rgb8& e : MasterPalette()) bytes.insert(bytes.end(), {e.r, e.g, e.b});
    return bytes;
}

Colour IndexColour(uint8_t index) {
    const Rgb8& e = MasterPalette()[index];
    return Colour{(float)e.r, (float)e.g, (float)e.b, 1.0f};
}

uint8_t NearestIndex(Colour c) {
    int r = std::clamp((int)std::lround(c.r), 0, 255), g = std::clamp((int)std::lround(c.g), 0, 255),
        b = std::clamp((int)std::lround(c.b), 0, 255);
    if (g_cache.empty()) g_cache.assign(1u << 18, 0);
    uint32_t key = (uint32_t)(r >> 2) << 12 | (uint32_t)(g >> 2) << 6 | (uint32_t)(b >> 2);
    if (g_cache[key]) return (uint8_t)(g_cache[key] - 1);
    // Look up the cell's centre so the answer does not depend on which colour came first.
    int cr = (r & ~3) + 2, cg = (g & ~3) + 2, cb = (b & ~3) + 2;
    const auto& p = MasterPalette();
    int best = 1;
    long bestDistance = -1;
    for (int i = 1; i < 256; ++i) {
        long dr = cr - p[i].r, dg = cg - p[i].g, db = cb - p[i].b;
        long rmean = (cr + p[i].r) / 2;
        long d = ((512 + rmean) * dr * dr >> 8) + 4 * dg * dg + ((767 - rmean) * db * db >> 8);
        if (bestDistance < 0 || d < bestDistance) bestDistance = d, best = i;
    }
    g_cache[key] = (uint8_t)(best + 1);
    return (uint8_t)best;
}

}  // namespace assetgen
