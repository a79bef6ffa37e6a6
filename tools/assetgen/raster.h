// The generator's drawing toolkit: a floating-point RGBA canvas with anti-aliased shapes
// (signed-distance coverage), gradients and compositing, and 8-bit index rasters quantised
// to the master palette.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace assetgen {

// Colour components on the 0..255 scale, alpha 0..1, not premultiplied.
struct Colour {
    float r = 0, g = 0, b = 0, a = 0;
};

constexpr Colour Hex(uint32_t rgb, float alpha = 1.0f) {
    return Colour{(float)((rgb >> 16) & 255), (float)((rgb >> 8) & 255), (float)(rgb & 255), alpha};
}
Colour Mix(Colour a, Colour b, float t);           // straight interpolation, alpha too
Colour Shade(Colour c, float factor);              // factor < 1 darkens, > 1 lightens toward white
Colour WithAlpha(Colour c, float alpha);
inline float Smooth01(float t) { return t * t * (3 - 2 * t); }  // ease in and out, 0..1

struct Canvas {
    int w = 0, h = 0;
    std::vector<Colour> px;
    Canvas() = default;
    Canvas(int width, int height, Colour fill = Colour{});
    Colour& At(int x, int y) { return px[(size_t)y * w + x]; }
    const Colour& At(int x, int y) const { return px[(size_t)y * w + x]; }
    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
};

// Composites src over the pixel with coverage cover (0..1).
void Blend(Colour& dst, Colour src, float cover);
void Plot(Canvas& c, int x, int y, Colour col, float cover = 1.0f);

// Fills every pixel of the box whose centre lies inside sdf (signed distance in pixels,
// negative inside) with paint(x, y), with one pixel of anti-aliasing across the edge.
template <class Sdf, class Paint>
void FillSdf(Canvas& c, float x0, float y0, float x1, float y1, Sdf sdf, Paint paint) {
    int ix0 = std::max(0, (int)std::floor(x0) - 1), iy0 = std::max(0, (int)std::floor(y0) - 1);
    int ix1 = std::min(c.w - 1, (int)std::ceil(x1) + 1), iy1 = std::min(c.h - 1, (int)std::ceil(y1) + 1);
    for (int y = iy0; y <= iy1; ++y)
        for (int x = ix0; x <= ix1; ++x) {
            float px = x + 0.5f, py = y + 0.5f;
            float d = sdf(px, py);
            float cover = std::clamp(0.5f - d, 0.0f, 1.0f);
            if (cover > 0) Blend(c.At(x, y), paint(px, py), cover);
        }
}

// Paints.
struct Solid {
    Colour c;
    Colour operator()(float, float) const { return c; }
};
struct Linear {  // from colour a at (x0, y0) to colour b at (x1, y1)
    float x0, y0, x1, y1;
    Colour a, b;
    Colour operator()(float x, float y) const;
};
struct Radial {  // colour a at the centre to b at radius r
    float cx, cy, r;
    Colour a, b;
    Colour operator()(float x, float y) const;
};

// Signed distances.
float SdCircle(float x, float y, float cx, float cy, float r);
float SdBox(float x, float y, float x0, float y0, float x1, float y1, float radius);
float SdSegment(float x, float y, float ax, float ay, float bx, float by, float halfWidth);
float SdEllipse(float x, float y, float cx, float cy, float rx, float ry);
struct Vec {
    float x, y;
};
float SdPolygon(float x, float y, const std::vector<Vec>& points);

// Convenience shapes (coordinates in pixels; a box covers x0..x1 as continuous bounds, so
// Box(0, 0, 10, 10) fills pixels 0..9).
void FillCircle(Canvas& c, float cx, float cy, float r, Colour col);
void FillRing(Canvas& c, float cx, float cy, float r, float width, Colour col);
void FillEllipse(Canvas& c, float cx, float cy, float rx, float ry, Colour col);
void FillBox(Canvas& c, float x0, float y0, float x1, float y1, Colour col, float radius = 0);
void FillBoxLinear(Canvas& c, float x0, float y0, float x1, float y1, float radius, Colour top, Colour bottom);
void StrokeBox(Canvas& c, float x0, float y0, float x1, float y1, float radius, float width, Colour col);
void Line(Canvas& c, float ax, float ay, float bx, float by, float width, Colour col);
void FillPolygon(Canvas& c, const std::vector<Vec>& points, Colour col);
// Hard-edged pixel rectangle, inclusive bounds, no blending of alpha (replaces).
void SetRect(Canvas& c, int x0, int y0, int x1, int y1, Colour col);

// Draws src onto dst with its top-left at (x, y), compositing.
void Blit(Canvas& dst, const Canvas& src, int x, int y);
Canvas Crop(const Canvas& src, int x, int y, int w, int h);  // outside = transparent
// Scales down by an integer factor (box filter, alpha-weighted).
Canvas Downsample(const Canvas& src, int factor);

// Deterministic pseudo-random numbers (xorshift), for noise and pebbles.
struct Random {
    uint32_t state;
    explicit Random(uint32_t seed) : state(seed ? seed : 1u) {}
    uint32_t Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    float Unit() { return (Next() >> 8) * (1.0f / 16777216.0f); }  // 0 <= u < 1
    float Range(float a, float b) { return a + (b - a) * Unit(); }
};

// An 8-bit index picture, top row first.
struct Raster {
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    Raster() = default;
    Raster(int width, int height, uint8_t fill = 0) : w(width), h(height), px((size_t)width * height, fill) {}
    uint8_t& At(int x, int y) { return px[(size_t)y * w + x]; }
    uint8_t At(int x, int y) const { return px[(size_t)y * w + x]; }
};

// Maps a canvas onto the master palette. Pixels with alpha below alphaCut become the key
// index 0; others take the nearest non-key entry. ditherAmount > 0 adds an ordered dither of
// that many levels (0..255 scale) before the look-up, for smooth gradients.
Raster Quantise(const Canvas& c, float alphaCut = 0.5f, float ditherAmount = 0.0f, int ditherX = 0, int ditherY = 0);
// Any pixel of an opaque raster that came out as the key is forced to the nearest dark entry.
// (ditherX, ditherY) is the canvas's place on the screen, so cut pieces dither alike.
Raster QuantiseOpaque(const Canvas& c, float ditherAmount = 0.0f, int ditherX = 0, int ditherY = 0);

}  // namespace assetgen
