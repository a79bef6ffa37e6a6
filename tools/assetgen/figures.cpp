// Figures: the thrower (21 poses per team, from the stance in the hack to the slide after the
// release), the sweepers with their brooms and brush-phase point lists, and the demonstration
// hand. Figures are seen from above and in front, facing down the sheet.
#include <cmath>

#include "assets.h"
#include "palette.h"

namespace assetgen {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr int kSuper = 4;

const Colour kOutline = Hex(0x141420);
const Colour kSkin = Hex(0xf0b890);
const Colour kTrousers = Hex(0x2a2a36);
const Colour kShoe = Hex(0x101014);
const Colour kJacket[2] = {Hex(0x2060e0), Hex(0xe02838)};
const Colour kJacketDark[2] = {Hex(0x103890), Hex(0x901420)};
const Colour kJacketLight[2] = {Hex(0x7cb0ff), Hex(0xff8c98)};
const Colour kBroomHandle = Hex(0xd0a060);
const Colour kBroomHead[2] = {Hex(0x102460), Hex(0x601018)};

struct P {
    float x, y;
};

P Lerp(P a, P b, float t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }

// Joint positions of one pose, in pixels relative to the drawing position.
struct Pose {
    P head;
    P shoulderL, shoulderR, elbowL, elbowR, handL, handR;
    P hip, kneeL, kneeR, footL, footR;
    P broomHead;
    P stone;  // centre of the stone in the hand
    float lean;  // 0 upright, 1 lying along the sheet (body drawn foreshortened)
};

Pose Blend(const Pose& a, const Pose& b, float t) {
    Pose p;
    P Pose::*joints[] = {&Pose::head,  &Pose::shoulderL, &Pose::shoulderR, &Pose::elbowL, &Pose::elbowR,
                         &Pose::handL, &Pose::handR,     &Pose::hip,       &Pose::kneeL,  &Pose::kneeR,
                         &Pose::footL, &Pose::footR,     &Pose::broomHead, &Pose::stone};
    for (auto j : joints) p.*j = Lerp(a.*j, b.*j, t);
    p.lean = a.lean + (b.lean - a.lean) * t;
    return p;
}

float Smooth(float t) { return t * t * (3 - 2 * t); }

// A canvas in figure coordinates: origin at (ox, oy) pixels, drawn at kSuper times the size.
struct FigureCanvas {
    Canvas big;
    float ox, oy;
    FigureCanvas(int w, int h, float originX, float originY) : big(w * kSuper, h * kSuper), ox(originX), oy(originY) {}
    float X(float x) const { return (x + ox) * kSuper; }
    float Y(float y) const { return (y + oy) * kSuper; }
    void Limb(P a, P b, float width, Colour c) { Line(big, X(a.x), Y(a.y), X(b.x), Y(b.y), width * kSuper, c); }
    void Disc(P a, float r, Colour c) { FillCircle(big, X(a.x), Y(a.y), r * kSuper, c); }
    void Oval(P a, float rx, float ry, Colour c) { FillEllipse(big, X(a.x), Y(a.y), rx * kSuper, ry * kSuper, c); }
};

// Draws a figure in two passes: outlines of every part first, then the fills, so parts that
// touch share one outline.
void DrawBody(FigureCanvas& f, const Pose& p, int team) {
    P neck = Lerp(p.shoulderL, p.shoulderR, 0.5f);
    float torsoW = 11.0f;
    float headR = 5.2f;
    for (int pass = 0; pass < 2; ++pass) {
        float o = pass == 0 ? 1.6f : 0.0f;
        auto col = [&](Colour c) { return pass == 0 ? kOutline : c; };
        // Broom in the left hand, its head on the ice.
        f.Limb(p.handL, p.broomHead, 1.6f + o, col(kBroomHandle));
        f.Oval(p.broomHead, 4.2f + o * 0.5f, 2.2f + o * 0.5f, col(kBroomHead[team]));
        // Legs.
        f.Limb(p.hip, p.kneeL, 5.0f + o, col(kTrousers));
        f.Limb(p.kneeL, p.footL, 4.4f + o, col(kTrousers));
        f.Limb(p.hip, p.kneeR, 5.0f + o, col(kTrousers));
        f.Limb(p.kneeR, p.footR, 4.4f + o, col(kTrousers));
        f.Oval(p.footL, 2.6f + o * 0.5f, 2.0f + o * 0.5f, col(kShoe));
        f.Oval(p.footR, 2.6f + o * 0.5f, 2.0f + o * 0.5f, col(kShoe));
        // Torso: a rounded wedge from the shoulders to the hips.
        f.Limb(neck, p.hip, torsoW + o, col(kJacket[team]));
        f.Limb(p.shoulderL, p.shoulderR, 5.0f + o, col(kJacket[team]));
        // Arms.
        f.Limb(p.shoulderL, p.elbowL, 3.6f + o, col(kJacketDark[team]));
        f.Limb(p.elbowL, p.handL, 3.2f + o, col(kJacketDark[team]));
        f.Disc(p.handL, 1.9f + o * 0.5f, col(kSkin));
        f.Limb(p.shoulderR, p.elbowR, 3.6f + o, col(kJacketDark[team]));
        f.Limb(p.elbowR, p.handR, 3.2f + o, col(kJacketDark[team]));
        // Head with a team-coloured cap.
        f.Disc(p.head, headR + o * 0.5f, col(kSkin));
        if (pass == 1) {
            FillSdf(f.big, f.X(p.head.x) - headR * kSuper, f.Y(p.head.y) - headR * kSuper, f.X(p.head.x) + headR * kSuper,
                    f.Y(p.head.y) + headR * kSuper,
                    [&](float x, float y) {
                        float d = SdCircle(x, y, f.X(p.head.x), f.Y(p.head.y), headR * kSuper);
                        return std::max(d, (y - f.Y(p.head.y + 1.0f - p.lean * 2.0f)));
                    },
                    Solid{kJacket[team]});
            f.Disc({p.head.x, p.head.y - headR + 0.8f}, 1.6f, kJacketLight[team]);
            // A white stripe across the jacket.
            P a = Lerp(neck, p.hip, 0.45f);
            f.Limb({a.x - torsoW * 0.42f, a.y}, {a.x + torsoW * 0.42f, a.y}, 1.6f, Hex(0xf4f4f6));
        }
    }
}

// The throwing hand, drawn over the stone's handle.
void DrawThrowingHand(FigureCanvas& f, const Pose& p, bool openHand) {
    for (int pass = 0; pass < 2; ++pass) {
        float o = pass == 0 ? 1.6f : 0.0f;
        Colour c = pass == 0 ? kOutline : kSkin;
        f.Disc(p.handR, (openHand ? 2.3f : 2.0f) + o * 0.5f, c);
        if (openHand) f.Limb(p.handR, {p.handR.x - 1.5f, p.handR.y + 3.0f}, 1.4f + o, c);
    }
}

// Poses of the delivery, from the stance to the slide.
Pose Stance() {
    Pose p;
    p.head = {24, -35};
    p.shoulderL = {15, -26}, p.shoulderR = {33, -26};
    p.elbowL = {9, -16}, p.elbowR = {36, -14};
    p.handL = {6, -6}, p.handR = {28, 6};
    p.hip = {24, -4};
    p.kneeL = {18, 9}, p.kneeR = {31, 9};
    p.footL = {17, 24}, p.footR = {32, 24};
    p.broomHead = {2, 26};
    p.stone = {27, 14};
    p.lean = 0;
    return p;
}

Pose Crouch() {
    Pose p = Stance();
    p.head = {22, -27};
    p.shoulderL = {13, -19}, p.shoulderR = {31, -19};
    p.elbowL = {6, -10}, p.elbowR = {32, -4};
    p.handL = {2, 2}, p.handR = {24, 12};
    p.hip = {23, 0};
    p.kneeL = {13, 8}, p.kneeR = {33, 10};
    p.footL = {17.5f, 19.5f}, p.footR = {33.5f, 19.5f};
    p.broomHead = {-4, 30};
    p.stone = {23, 20};
    p.lean = 0.2f;
    return p;
}

Pose Push() {
    // Driving out of the hack: the body tips forward, the trailing leg pushes back.
    Pose p;
    p.head = {17, 12};
    p.shoulderL = {8, 6}, p.shoulderR = {26, 7};
    p.elbowL = {0, 18}, p.elbowR = {23, 24};
    p.handL = {-5, 28}, p.handR = {17, 40};
    p.hip = {22, -12};
    p.kneeL = {12, 10}, p.kneeR = {35, -3};
    p.footL = {12, 26}, p.footR = {33.5f, 12.5f};
    p.broomHead = {-12, 48};
    p.stone = {15, 48};
    p.lean = 0.7f;
    return p;
}

Pose Slide() {
    // Sliding low toward the house: head ahead of the shoulders, the throwing arm reaching
    // forward to the stone, the trailing leg stretched back, the broom out to the side.
    Pose p;
    p.head = {4, 55};
    p.shoulderL = {-4, 46}, p.shoulderR = {13, 47};
    p.elbowL = {-13, 56}, p.elbowR = {-7, 68};
    p.handL = {-19, 64}, p.handR = {-12, 88};
    p.hip = {12, 20};
    p.kneeL = {2, 40}, p.kneeR = {24, 8};
    p.footL = {0, 56}, p.footR = {33, -2};
    p.broomHead = {-25, 82};
    p.stone = {-15, 102};
    p.lean = 1.0f;
    return p;
}

// A knee bent outward (side +1 right, -1 left) between a hip and a foot, legs of 2 x 16 pixels.
P BentKnee(P hip, P foot, float side) {
    constexpr float kLimb = 16.0f;
    float dx = foot.x - hip.x, dy = foot.y - hip.y, d = std::sqrt(dx * dx + dy * dy);
    float h = d < 2.0f * kLimb ? std::sqrt(kLimb * kLimb - d * d * 0.25f) : 0.0f;
    return {(hip.x + foot.x) * 0.5f + side * dy / d * h, (hip.y + foot.y) * 0.5f - side * dx / d * h};
}

// Hold centres of the hack relative to the thrower's drawing position at the first pose. The
// figure is drawn at a fixed screen row while the view follows it one row a tick, so in pose k
// the hack lies k rows higher: a foot that pushes from it stays on it.
constexpr P kHackLeft = {17.5f, 24.5f}, kHackRight = {33.5f, 24.5f};

Pose DeliveryPose(int k) {
    Pose p;
    if (k <= 5) p = Blend(Stance(), Crouch(), Smooth(k / 5.0f));
    else if (k <= 12) p = Blend(Crouch(), Push(), Smooth((k - 5) / 7.0f));
    else p = Blend(Push(), Slide(), Smooth(std::min(1.0f, (k - 12) / 7.0f)));
    // Both feet start in the hack; the sliding foot leaves it after the crouch, the trailing
    // foot drives from it until the push (pose 12) and then lifts out behind the slide.
    if (k <= 5) p.footL = {kHackLeft.x, kHackLeft.y - (float)k};
    if (k <= 12) {
        p.footR = {kHackRight.x, kHackRight.y - (float)k};
        p.kneeR = BentKnee(p.hip, p.footR, 1.0f);
    }
    // The throwing hand grips the handle, just behind the stone's centre; after the release
    // (frame 20) it stays open where the stone left it.
    p.handR = {p.stone.x, p.stone.y - (k == 20 ? 8.0f : 5.0f)};
    p.elbowR = Lerp(Lerp(p.shoulderR, p.handR, 0.5f), {p.shoulderR.x + 4, p.handR.y}, 0.25f);
    return p;
}

}  // namespace

FrameSet BuildThrower() {
    FrameSet set{"cl_pl.msf", {}};
    for (int team = 0; team < 2; ++team)
        for (int k = 0; k <= 20; ++k) {
            // Frame 0 must fit the power phase's window: anchor (2, 44) in 40 x 76. The others
            // share one frame that reaches the release point (-15, 102).
            int w = k == 0 ? 40 : 84, h = k == 0 ? 76 : 164;
            int ax = k == 0 ? 2 : 32, ay = k == 0 ? 44 : 52;
            Pose pose = DeliveryPose(k);
            FigureCanvas body(w, h, (float)ax, (float)ay), hand(w, h, (float)ax, (float)ay);
            DrawBody(body, pose, team);
            DrawThrowingHand(hand, pose, k == 20);
            Canvas c = Downsample(body.big, kSuper);
            if (k < 20) {  // the stone in the hand, on whole pixels as the real stone is drawn
                Canvas stone = StoneCanvas(team, 0.0f, 15, 1.0f);
                Blit(c, stone, ax + (int)std::floor(pose.stone.x) - 7, ay + (int)std::floor(pose.stone.y) - 7);
            }
            Blit(c, Downsample(hand.big, kSuper), 0, 0);
            Frame fr = SpriteFrame(c, ax, ay);
            if (team == 0 && k == 20) fr.points.push_back({-15, 102});  // the release point
            set.frames.push_back(fr);
        }
    return set;
}

// A sweeper beside the stone's path, body on side (-1 left, +1 right) of the brush head at the
// anchor; reach 0 normal, 1 leaning further out.
Frame SweeperFrame(int team, int side, float reach) {
    // The brush head sits at the anchor, ahead of the sweeper (larger y); the body stands
    // behind and to one side, both hands on a long handle that reaches down to the head.
    constexpr int kSize = 24;
    int ax = side < 0 ? 18 : 5, ay = 17;
    FigureCanvas f(kSize, kSize, (float)ax, (float)ay);
    float s = (float)side;
    float bodyX = s * (8.5f + 3.0f * reach), bodyY = -8.0f;
    P head{bodyX + s * 0.5f, bodyY - 5.5f};
    P shoulderNear{bodyX - s * 4.2f, bodyY - 2.0f}, shoulderFar{bodyX + s * 4.2f, bodyY - 2.5f};
    P hip{bodyX, bodyY + 5.0f};
    P handTop{bodyX - s * 1.0f, bodyY + 0.5f}, handLow{bodyX - s * (4.5f + reach), bodyY + 4.0f};
    P footA{bodyX - 2.5f, bodyY + 10.5f}, footB{bodyX + 2.5f, bodyY + 9.5f};
    P brush{0.0f, 0.0f};
    for (int pass = 0; pass < 2; ++pass) {
        float o = pass == 0 ? 1.5f : 0.0f;
        auto col = [&](Colour c) { return pass == 0 ? kOutline : c; };
        f.Limb(hip, footA, 3.4f + o, col(kTrousers));
        f.Limb(hip, footB, 3.4f + o, col(kTrousers));
        f.Oval(footA, 1.8f + o * 0.5f, 1.4f + o * 0.5f, col(kShoe));
        f.Oval(footB, 1.8f + o * 0.5f, 1.4f + o * 0.5f, col(kShoe));
        f.Limb(Lerp(shoulderNear, shoulderFar, 0.5f), hip, 7.5f + o, col(kJacket[team]));
        f.Limb(shoulderNear, shoulderFar, 3.6f + o, col(kJacket[team]));
        // The broom: handle from above the top hand to the head, the head across the path.
        P handleEnd{handTop.x + (handTop.x - brush.x) * 0.25f, handTop.y + (handTop.y - brush.y) * 0.25f};
        f.Limb(handleEnd, brush, 1.3f + o, col(kBroomHandle));
        FillSdf(f.big, f.X(-5.5f), f.Y(-3.0f), f.X(5.5f), f.Y(3.0f),
                [&](float x, float y) {
                    return SdBox(x, y, f.X(-4.5f) - o * 2, f.Y(-1.6f) - o * 2, f.X(4.5f) + o * 2, f.Y(1.6f) + o * 2, 4.0f);
                },
                Solid{col(kJacketDark[team])});
        if (pass == 1) f.Limb({-3.5f, 1.3f}, {3.5f, 1.3f}, 0.9f, Hex(0xe8e0c8));  // bristles
        f.Limb(shoulderFar, handTop, 2.6f + o, col(kJacketDark[team]));
        f.Limb(shoulderNear, handLow, 2.6f + o, col(kJacketDark[team]));
        f.Disc(handTop, 1.4f + o * 0.5f, col(kSkin));
        f.Disc(handLow, 1.4f + o * 0.5f, col(kSkin));
        f.Disc(head, 3.4f + o * 0.5f, col(kSkin));
        if (pass == 1) {
            FillSdf(f.big, f.X(head.x - 4), f.Y(head.y - 4), f.X(head.x + 4), f.Y(head.y + 4),
                    [&](float x, float y) {
                        return std::max(SdCircle(x, y, f.X(head.x), f.Y(head.y), 3.4f * kSuper), y - f.Y(head.y + 0.6f));
                    },
                    Solid{kJacket[team]});
            f.Disc({head.x, head.y - 2.6f}, 1.0f, kJacketLight[team]);
            f.Limb({bodyX - 3.0f, bodyY + 1.5f}, {bodyX + 3.0f, bodyY + 1.5f}, 1.1f, Hex(0xf4f4f6));
        }
    }
    return SpriteFrame(Downsample(f.big, kSuper), ax, ay);
}

std::vector<Frame> BuildSweepers() {
    // Frames 10-13 Blue, 14-17 Red: 10 sweeper one, 11 sweeper one leaning further left,
    // 12 sweeper two leaning further right, 13 sweeper two.
    std::vector<Frame> frames;
    for (int team = 0; team < 2; ++team) {
        frames.push_back(SweeperFrame(team, -1, 0.0f));
        frames.push_back(SweeperFrame(team, -1, 1.0f));
        frames.push_back(SweeperFrame(team, +1, 1.0f));
        frames.push_back(SweeperFrame(team, +1, 0.0f));
    }
    // The brush swings sideways across the path, one stroke per half cycle (31 phases).
    for (int i = 0; i < 4; ++i)
        for (int n = 0; n < 31; ++n)
            frames[i].points.push_back({(int)std::lround(-4.0 * std::cos(2.0 * M_PI * n / 31.0)), 0});
    return frames;
}

Frame HandFrame(bool pressing) {
    constexpr int kW = 24, kH = 28;
    FigureCanvas f(kW, kH, 2, 1);  // fingertip at (0, 0)
    const Colour glove = Hex(0xfdfeff), gloveShade = Hex(0xcfe0ee), cuff = Hex(0x1d5ad0);
    float bend = pressing ? 1.8f : 0.0f;
    for (int pass = 0; pass < 2; ++pass) {
        float o = pass == 0 ? 1.8f : 0.0f;
        auto col = [&](Colour c) { return pass == 0 ? kOutline : c; };
        // Sleeve cuff at the lower right.
        f.Limb({16, 20}, {19, 24}, 8.0f + o, col(cuff));
        // Palm and curled fingers.
        f.Oval({11.5f + bend * 0.3f, 14.0f + bend * 0.5f}, 6.2f + o * 0.5f, 5.6f + o * 0.5f, col(glove));
        f.Limb({6.0f, 14.5f + bend * 0.4f}, {9.0f, 18.5f}, 3.4f + o, col(glove));
        // Index finger to the tip at the anchor.
        f.Limb({1.0f + bend * 0.3f, 1.4f + bend * 0.5f}, {7.0f, 11.0f}, 3.6f + o, col(glove));
        // Thumb.
        f.Limb({15.5f, 11.0f}, {19.0f, 7.5f + bend}, 3.2f + o, col(glove));
    }
    // Knuckle creases and shading.
    f.Limb({8.5f, 16.0f + bend * 0.4f}, {12.5f, 17.5f + bend * 0.4f}, 0.8f, gloveShade);
    f.Limb({9.0f, 12.5f}, {13.0f, 14.0f}, 0.8f, gloveShade);
    f.Limb({13.5f, 20.5f}, {18.5f, 17.5f}, 1.6f, Hex(0xffffff));
    if (pressing) {  // a small flash at the fingertip
        for (float a : {0.35f, 1.0f, 1.6f}) {
            float r0 = 3.0f, r1 = 6.0f;
            f.Limb({std::cos(a) * r0 + 4.0f, std::sin(a) * r0 - 0.5f}, {std::cos(a) * r1 + 4.0f, std::sin(a) * r1 - 0.5f}, 1.0f,
                   Hex(0xffd628));
        }
    }
    Frame fr = SpriteFrame(Downsample(f.big, kSuper), 2, 1);
    return fr;
}

}  // namespace assetgen
