// The stones (60 handle angles per team, one round silhouette) and the aim marker (20 colour
// phases on one fixed ring, open in the middle).
#include <cmath>

#include "assets.h"
#include "palette.h"

namespace assetgen {

namespace {

constexpr float kPi = 3.14159265358979f;

const Colour kTeamColour[2] = {Hex(0x2060e0), Hex(0xe02838)};
const Colour kTeamLight[2] = {Hex(0x8cb8ff), Hex(0xff8c98)};
const Colour kTeamDark[2] = {Hex(0x0c2468), Hex(0x680a14)};

}  // namespace

Canvas StoneCanvas(int team, float angle, int size, float scale) {
    constexpr int kSuper = 4;
    int n = size * kSuper;
    Canvas big(n, n);
    float c = n * 0.5f, R = (size * 0.5f - 0.05f) * kSuper * scale;
    float ux = std::sin(angle), uy = -std::cos(angle);  // handle direction: up at angle 0, clockwise
    // Running band (dark rim) and the polished granite top.
    FillCircle(big, c, c, R, Hex(0x2c2a30));
    FillSdf(big, c - R, c - R, c + R, c + R,
            [&](float x, float y) { return SdCircle(x, y, c, c, R * 0.86f); },
            Radial{c - R * 0.3f, c - R * 0.35f, R * 1.2f, Hex(0xd4d0d4), Hex(0x6e6a72)});
    // Granite speckle, turning with the stone.
    Random rng(7);
    for (int i = 0; i < 26; ++i) {
        float a = rng.Range(0, 2 * kPi) + angle, d = std::sqrt(rng.Unit()) * R * 0.78f;
        float sx = c + std::cos(a) * d, sy = c + std::sin(a) * d;
        // One draw a statement, colour before size: the compiler picks the order of a call's arguments.
        Colour grain = rng.Unit() < 0.5f ? Hex(0x4a464e, 0.8f) : Hex(0xf0eef0, 0.7f);
        float radius = kSuper * scale * rng.Range(0.35f, 0.6f);
        FillCircle(big, sx, sy, radius, grain);
    }
    // Highlight on the upper left of the top.
    FillSdf(big, c - R, c - R, c + R, c + R,
            [&](float x, float y) { return SdEllipse(x, y, c - R * 0.32f, c - R * 0.4f, R * 0.34f, R * 0.2f); },
            Solid{Hex(0xffffff, 0.45f)});
    // The handle: a bar from the centre toward one side, with a round boss in the middle.
    float hx = c + ux * R * 0.62f, hy = c + uy * R * 0.62f;
    float w = R * 0.36f;
    Line(big, c, c, hx, hy, w + kSuper * scale * 0.9f, kTeamDark[team]);
    FillCircle(big, hx, hy, w * 0.5f + kSuper * scale * 0.45f, kTeamDark[team]);
    Line(big, c, c, hx, hy, w, kTeamColour[team]);
    FillCircle(big, hx, hy, w * 0.5f, kTeamColour[team]);
    FillCircle(big, c, c, R * 0.3f, kTeamDark[team]);
    FillCircle(big, c, c, R * 0.23f, kTeamColour[team]);
    FillCircle(big, c - R * 0.06f, c - R * 0.07f, R * 0.1f, kTeamLight[team]);
    return Downsample(big, kSuper);
}

FrameSet BuildStones() {
    FrameSet set{"cl_stn.msf", {}};
    for (int team = 0; team < 2; ++team)
        for (int f = 0; f < 60; ++f) {
            Canvas stone = StoneCanvas(team, f * (2 * kPi / 60), 15, 1.0f);
            Frame fr = SpriteFrame(stone, 7, 7);
            // One silhouette in every frame: the round outline decides, never the handle.
            for (int y = 0; y < 15; ++y)
                for (int x = 0; x < 15; ++x) {
                    float dx = x + 0.5f - 7.5f, dy = y + 0.5f - 7.5f;
                    bool inside = dx * dx + dy * dy <= 7.45f * 7.45f;
                    if (!inside) fr.image.At(x, y) = kKeyIndex;
                    else if (fr.image.At(x, y) == kKeyIndex) fr.image.At(x, y) = NearestIndex(Hex(0x2c2a30));
                }
            set.frames.push_back(fr);
        }
    return set;
}

FrameSet BuildAimMarker() {
    // A target ring, 21 x 21 around the aim point, open in the middle so that a stone under it
    // stays in sight; a bright arc circles the ring and four ticks point at the aim.
    FrameSet set{"cl_pnt.msf", {}};
    constexpr int kSuper = 4, kSize = 21;
    for (int f = 0; f < 20; ++f) {
        Canvas big(kSize * kSuper, kSize * kSuper);
        float c = kSize * kSuper * 0.5f, R = 10.2f * kSuper;
        FillCircle(big, c, c, R, Hex(0x101c4a));
        FillCircle(big, c, c, R - 1.4f * kSuper, Hex(0xffd628));
        FillCircle(big, c, c, R - 3.0f * kSuper, Hex(0x101c4a));
        // Rotating highlight segment.
        float a0 = f * (2 * kPi / 20);
        for (int k = 0; k < 3; ++k) {
            float a = a0 + k * (2 * kPi / 3);
            float ax = c + std::cos(a) * (R - 2.2f * kSuper), ay = c + std::sin(a) * (R - 2.2f * kSuper);
            FillCircle(big, ax, ay, 1.5f * kSuper, Hex(0xffffff));
        }
        // The ticks, pulsing.
        float pulse = 0.5f + 0.5f * std::cos(f * (2 * kPi / 20));
        Colour hair = Mix(Hex(0xff6070), Hex(0xffffff), pulse);
        float in = 4.6f * kSuper, out = R - 2.6f * kSuper;
        Line(big, c - out, c, c - in, c, 1.6f * kSuper, hair);
        Line(big, c + in, c, c + out, c, 1.6f * kSuper, hair);
        Line(big, c, c - out, c, c - in, 1.6f * kSuper, hair);
        Line(big, c, c + in, c, c + out, 1.6f * kSuper, hair);
        Canvas small = Downsample(big, kSuper);
        Frame fr = SpriteFrame(small, 10, 10);
        // Same silhouette in all frames: a ring from radius 7 to 10 and the ticks' own pixels.
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                int dx = x - 10, dy = y - 10;
                int d2 = dx * dx + dy * dy;
                bool ring = d2 > 49 && d2 <= 104;
                bool tick = (dx == 0 || dy == 0) && d2 >= 25;
                if (!ring && !tick) fr.image.At(x, y) = kKeyIndex;
                else if (fr.image.At(x, y) == kKeyIndex) fr.image.At(x, y) = kTextNavy;
            }
        set.frames.push_back(fr);
    }
    return set;
}

}  // namespace assetgen
