// Canvas compositing, signed-distance shapes and quantisation to the master palette.
#include "raster.h"

#include "palette.h"

namespace assetgen {

// Draws anti-aliased shapes on a floating-point canvas and turns the result into palette indices.
// A Fill function hands FillSdf a bounding box, a signed-distance function and a paint; FillSdf
// turns the distance at each pixel centre into coverage and composites through Blend. Blit also
// goes through Blend, while SetRect and Crop copy pixels outright. Quantise comes last, since it
// leaves the canvas and yields a Raster of indices; QuantiseOpaque first lays the canvas over a
// solid dark colour and then calls it.
Colour Mix(Colour a, Colour b, float t) {
    return Colour{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Colour Shade(Colour c, float f) {
    if (f <= 1.0f) return Colour{c.r * f, c.g * f, c.b * f, c.a};
    // Above 1 the excess is the share of the way to white: at 1.5 a channel of 100 becomes 100 +
    // 155 * 0.5 = 177.5, and from 2 upward the result is white.
    float t = std::min(1.0f, f - 1.0f);
    return Colour{c.r + (255 - c.r) * t, c.g + (255 - c.g) * t, c.b + (255 - c.b) * t, c.a};
}

Colour WithAlpha(Colour c, float alpha) { return Colour{c.r, c.g, c.b, alpha}; }

Canvas::Canvas(int width, int height, Colour fill) : w(width), h(height), px((size_t)width * height, fill) {}

void Blend(Colour& d, Colour s, float cover) {
    float sa = std::clamp(s.a * cover, 0.0f, 1.0f);
    // Leaving here keeps oa above zero, so the divisions below are defined even on a fully
    // transparent pixel.
    if (sa <= 0) return;
    // The old pixel counts only as far as the new one lets it through. With both alphas at 0.5, da
    // is 0.25 and oa 0.75, so the new colour weighs two thirds and the old one third.
    float da = d.a * (1 - sa);
    float oa = sa + da;
    d.r = (s.r * sa + d.r * da) / oa;
    d.g = (s.g * sa + d.g * da) / oa;
    d.b = (s.b * sa + d.b * da) / oa;
    d.a = oa;
}

void Plot(Canvas& c, int x, int y, Colour col, float cover) {
    if (c.Inside(x, y)) Blend(c.At(x, y), col, cover);
}

Colour Linear::operator()(float x, float y) const {
    float dx = x1 - x0, dy = y1 - y0;
    float len2 = dx * dx + dy * dy;
    // Projects the point onto the line from start to end as a fraction of its length. When both
    // ends coincide, t stays 0 and the paint is plain colour a.
    float t = len2 > 0 ? ((x - x0) * dx + (y - y0) * dy) / len2 : 0;
    return Mix(a, b, std::clamp(t, 0.0f, 1.0f));
}

Colour Radial::operator()(float x, float y) const {
    float t = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy)) / r;
    return Mix(a, b, std::clamp(t, 0.0f, 1.0f));
}

float SdCircle(float x, float y, float cx, float cy, float r) {
    return std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy)) - r;
}

float SdBox(float x, float y, float x0, float y0, float x1, float y1, float radius) {
    float cx = (x0 + x1) * 0.5f, cy = (y0 + y1) * 0.5f;
    // The half sizes shrink by the radius, which is subtracted again at the end, so corners round
    // while the outer bounds stay put. For a box 0..10 with radius 2, hx is 3; at (10, 5) qx is 2
    // and the result 2 + 0 - 2 = 0, on the edge.
    float hx = (x1 - x0) * 0.5f - radius, hy = (y1 - y0) * 0.5f - radius;
    float qx = std::fabs(x - cx) - hx, qy = std::fabs(y - cy) - hy;
    float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - radius;
}

float SdSegment(float x, float y, float ax, float ay, float bx, float by, float halfWidth) {
    float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
    float len2 = dx * dx + dy * dy;
    // Clamping to the ends gives the segment round caps; a segment of no length becomes a disc.
    float t = len2 > 0 ? std::clamp((px * dx + py * dy) / len2, 0.0f, 1.0f) : 0.0f;
    float ex = px - dx * t, ey = py - dy * t;
    return std::sqrt(ex * ex + ey * ey) - halfWidth;
}

float SdEllipse(float x, float y, float cx, float cy, float rx, float ry) {
    // Scaled-circle approximation, corrected by the gradient length: good enough for art.
    float nx = (x - cx) / rx, ny = (y - cy) / ry;
    float k = std::sqrt(nx * nx + ny * ny);
    float gx = nx / rx, gy = ny / ry;
    float g = std::sqrt(gx * gx + gy * gy);
    if (g < 1e-6f) return -std::min(rx, ry);
    // k is 1 on the outline and its gradient has length g / k, so dividing k - 1 by that gives
    // pixels. With rx = 10 and a point 12 to the right of the centre, k is 1.2, g is 0.12 and the
    // result 2.
    return (k - 1.0f) * k / g;
}

float SdPolygon(float x, float y, const std::vector<Vec>& v) {
    size_t n = v.size();
    float d = (x - v[0].x) * (x - v[0].x) + (y - v[0].y) * (y - v[0].y);
    float s = 1.0f;
    // j starts at the last vertex, so the outline closes itself without repeating the first point.
    for (size_t i = 0, j = n - 1; i < n; j = i, ++i) {
        float ex = v[j].x - v[i].x, ey = v[j].y - v[i].y;
        float wx = x - v[i].x, wy = y - v[i].y;
        float len2 = ex * ex + ey * ey;
        float t = len2 > 0 ? std::clamp((wx * ex + wy * ey) / len2, 0.0f, 1.0f) : 0.0f;
        float bx = wx - ex * t, by = wy - ey * t;
        d = std::min(d, bx * bx + by * by);
        // Each edge that a horizontal ray from the point crosses flips the sign, so an odd count
        // means inside. The half-open test on y counts a vertex shared by two edges once.
        bool c1 = y >= v[i].y, c2 = y < v[j].y, c3 = ex * wy > ey * wx;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
}

void FillCircle(Canvas& c, float cx, float cy, float r, Colour col) {
    FillSdf(c, cx - r, cy - r, cx + r, cy + r, [&](float x, float y) { return SdCircle(x, y, cx, cy, r); },
            Solid{col});
}

void FillRing(Canvas& c, float cx, float cy, float r, float width, Colour col) {
    float R = r + width;
    // The band is centred on r and reaches width / 2 to either side, so the box of r + width
    // leaves room to spare.
    FillSdf(c, cx - R, cy - R, cx + R, cy + R,
            [&](float x, float y) { return std::fabs(SdCircle(x, y, cx, cy, r)) - width * 0.5f; }, Solid{col});
}

void FillEllipse(Canvas& c, float cx, float cy, float rx, float ry, Colour col) {
    FillSdf(c, cx - rx, cy - ry, cx + rx, cy + ry,
            [&](float x, float y) { return SdEllipse(x, y, cx, cy, rx, ry); }, Solid{col});
}

void FillBox(Canvas& c, float x0, float y0, float x1, float y1, Colour col, float radius) {
    FillSdf(c, x0, y0, x1, y1, [&](float x, float y) { return SdBox(x, y, x0, y0, x1, y1, radius); }, Solid{col});
}

void FillBoxLinear(Canvas& c, float x0, float y0, float x1, float y1, float radius, Colour top, Colour bottom) {
    FillSdf(c, x0, y0, x1, y1, [&](float x, float y) { return SdBox(x, y, x0, y0, x1, y1, radius); },
            Linear{0, y0, 0, y1, top, bottom});
}

void StrokeBox(Canvas& c, float x0, float y0, float x1, float y1, float radius, float width, Colour col) {
    // Moving the centre line in by half the width keeps the whole stroke within the given box:
    // with width 2 on 0..10 the left side covers 0..2.
    float inset = width * 0.5f;
    FillSdf(
        c, x0, y0, x1, y1,
        [&](float x, float y) {
            return std::fabs(SdBox(x, y, x0 + inset, y0 + inset, x1 - inset, y1 - inset, std::max(0.0f, radius - inset))) -
                   inset;
        },
        Solid{col});
}

void Line(Canvas& c, float ax, float ay, float bx, float by, float width, Colour col) {
    float h = width * 0.5f;
    FillSdf(c, std::min(ax, bx) - h, std::min(ay, by) - h, std::max(ax, bx) + h, std::max(ay, by) + h,
            [&](float x, float y) { return SdSegment(x, y, ax, ay, bx, by, h); }, Solid{col});
}

void FillPolygon(Canvas& c, const std::vector<Vec>& points, Colour col) {
    // The reversed start bounds leave FillSdf nothing to loop over when points is empty, so
    // SdPolygon, which reads v[0], is not called.
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (const Vec& p : points) {
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
    FillSdf(c, x0, y0, x1, y1, [&](float x, float y) { return SdPolygon(x, y, points); }, Solid{col});
}

void SetRect(Canvas& c, int x0, int y0, int x1, int y1, Colour col) {
    for (int y = std::max(0, y0); y <= std::min(c.h - 1, y1); ++y)
        for (int x = std::max(0, x0); x <= std::min(c.w - 1, x1); ++x) c.At(x, y) = col;
}

void Blit(Canvas& dst, const Canvas& src, int ox, int oy) {
    for (int y = 0; y < src.h; ++y)
        for (int x = 0; x < src.w; ++x)
            if (dst.Inside(ox + x, oy + y)) Blend(dst.At(ox + x, oy + y), src.At(x, y), 1.0f);
}

Canvas Crop(const Canvas& src, int ox, int oy, int w, int h) {
    Canvas out(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (src.Inside(ox + x, oy + y)) out.At(x, y) = src.At(ox + x, oy + y);
    return out;
}

Canvas Downsample(const Canvas& src, int f) {
    // Integer division drops source columns and rows that do not fill a whole block.
    Canvas out(src.w / f, src.h / f);
    for (int y = 0; y < out.h; ++y)
        for (int x = 0; x < out.w; ++x) {
            float r = 0, g = 0, b = 0, a = 0;
            for (int j = 0; j < f; ++j)
                for (int i = 0; i < f; ++i) {
                    const Colour& s = src.At(x * f + i, y * f + j);
                    r += s.r * s.a, g += s.g * s.a, b += s.b * s.a, a += s.a;
                }
            // Colour is divided by the summed alpha, so clear pixels do not darken an edge: one
            // opaque red pixel and three clear ones at f = 2 give full red with alpha 0.25.
            if (a > 0) out.At(x, y) = Colour{r / a, g / a, b / a, a / (f * f)};
        }
    return out;
}

namespace {
// 4 x 4 ordered-dither thresholds, centred on zero.
const float kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
}  // namespace

Raster Quantise(const Canvas& c, float alphaCut, float dither, int ox, int oy) {
    Raster out(c.w, c.h, 0);
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) {
            Colour p = c.At(x, y);
            // Skipped pixels keep the 0 that out was filled with.
            if (p.a < alphaCut) continue;
            if (dither > 0) {
                // The thresholds run from 0 to 15/16, and subtracting 0.46875, half of that,
                // centres them: a dither of 8 shifts by -3.75 to +3.75. All channels get the same
                // shift, so the hue is not pushed about.
                float t = (kBayer[(y + oy) & 3][(x + ox) & 3] / 16.0f - 0.46875f) * dither;
                p.r += t, p.g += t, p.b += t;
            }
            out.At(x, y) = NearestIndex(p);
        }
    return out;
}

Raster QuantiseOpaque(const Canvas& c, float dither, int ox, int oy) {
    Canvas solid = c;
    for (Colour& p : solid.px) {
        // Whatever is not covered shows the darkest non-key entry rather than the key.
        Colour under = Hex(0x0c0c0e);
        Blend(under, p, 1.0f);
        p = under;
        // Pins alpha at exactly 1 against rounding in Blend, so the 0.5 cut in Quantise drops
        // nothing.
        p.a = 1.0f;
    }
    return Quantise(solid, 0.5f, dither, ox, oy);
}

}  // namespace assetgen
