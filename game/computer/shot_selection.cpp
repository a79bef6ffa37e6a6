// Shot selection by the delivery's place in the end, with random values drawn from the runtime's
// generator, seeded from the match clock at the start of every routine that draws.
#include "computer/shot_selection.h"

#include <cmath>

#include "match/match_clock.h"
#include "match/match_state.h"
#include "platform.h"
#include "rules/sheet_math.h"

ComputerShotRecord ComputerShot;

constexpr int kDrawAttempts = 77;

// Each routine that draws owns its state and seeds it as it starts: a routine's draws depend on
// the clock alone, never on what was drawn before it.
static RandomState Seeded() {
    RandomState random;
    RandomSeed(&random, (UINT)MatchClock());
    return random;
}
static int R(RandomState* random, int n) { return RandomNext(random) % n; }
// A tenth-step value: float(r) * 0.1 + base, in single precision.
static float Tenths(RandomState* random, float base, int n) { return (float)R(random, n) * 0.1f + base; }

void SetComputerSweep(uint8_t mode, int32_t strength) {
    MatchStateRecord& m = MatchState;
    m.SweepMode = mode;
    m.SweeperOneOn = 1;
    m.SweeperTwoOn = 1;
    m.SweepStrength = strength;
    if (mode == SweepStraight) {
        m.SweepBoost = (float)strength * 8.333333e-06f;
    } else {
        m.SweepBoost = (float)strength * 5.555556e-06f;
        m.SweepDrift = mode == SweepLeft ? (float)strength * 0.001f : (float)(-strength) * 0.001f;
    }
}

static void ChooseStraightSweep(RandomState* random) { SetComputerSweep(SweepStraight, R(random, 70)); }

// A curl played on the right side is swept to the left, and the other way round.
static void ChooseCurlSweep(RandomState* random, bool rightSide) {
    SetComputerSweep(rightSide ? SweepLeft : SweepRight, R(random, 70));
}

int PathBlocked(int ignoreSlot) {
    const Stone* stones = MatchState.Stones;
    float x = ComputerShot.aimX;
    float y = ComputerShot.aimY;
    for (;;) {
        for (int i = 0; i < kStoneCount; i++) {
            if (i == ignoreSlot || !stones[i].inPlay) continue;
            float dx = x - stones[i].x;
            float dy = y - stones[i].y;
            if (std::fabs((double)dx) < 16.0 && std::fabs((double)dy) < 16.0) return 1;
        }
        float dx = (119.0f - x) / (467.0f - y) * -30.0f;
        x = x + dx;
        y = y - 30.0f;
        if (!(y >= 1450.0f)) return 0;
    }
}

int TryTakeOut(int slot) {
    RandomState random = Seeded();
    ComputerShot.aimX = MatchState.Stones[slot].x;
    ComputerShot.aimY = MatchState.Stones[slot].y;
    ComputerShot.spin = kNoSpin;
    ComputerShot.power = Tenths(&random, 15.7f, 33);
    return PathBlocked(slot) == 0 ? 1 : 0;
}

// The three draws: their ranges, threshold and fallback.
struct DrawKind {
    int xBase, xRange;
    int yBase, yRange;  // yRange 0: a fixed row, nothing drawn for it
    float powerBase;
    int powerRange;
    float sweepBelow;  // 0: the draw never sweeps
    void (*fallback)();
};

static void Draw(const DrawKind& kind) {
    RandomState random = Seeded();
    for (int attempt = 0; attempt < kDrawAttempts; attempt++) {
        ComputerShot.aimX = (float)(kind.xBase + R(&random, kind.xRange));
        ComputerShot.aimY = (float)(kind.yRange ? kind.yBase + R(&random, kind.yRange) : kind.yBase);
        ComputerShot.spin = kNoSpin;
        ComputerShot.power = Tenths(&random, kind.powerBase, kind.powerRange);
        if (kind.sweepBelow != 0.0f && ComputerShot.power < kind.sweepBelow) ChooseStraightSweep(&random);
        if (PathBlocked(MatchState.DeliveryIndex) == 0) return;
    }
    kind.fallback();
}

void OpeningDraw() { Draw(DrawKind{81, 76, 1644, 0, 7.3f, 13, 8.1f, OpeningSideCurl}); }
void MiddleDraw() { Draw(DrawKind{77, 83, 1699, 71, 9.1f, 7, 9.6f, MiddleSideCurl}); }
void ClosingDraw() { Draw(DrawKind{96, 45, 1719, 49, 9.4f, 5, 0.0f, ClosingSideCurl}); }

// The three side curls: the aim column of each side, the spin range, power and threshold.
struct CurlKind {
    float rightX, leftX;
    int spinRange;  // 0: fixed spin 5.0 (right) or 23.0 (left)
    float powerBase;
    int powerRange;
    float sweepBelow;
};

static void SideCurl(const CurlKind& kind) {
    int left = 0, right = 0;
    for (int i = 0; i < kStoneCount; i++) {
        const Stone& s = MatchState.Stones[i];
        if (!s.inPlay || !(s.y > 1548.0f && s.y < 1743.0f)) continue;
        if (s.x > 64.0f && s.x < 120.0f) left++;
        if (s.x >= 120.0f && s.x < 176.0f) right++;
    }
    RandomState random = Seeded();
    // More stones left of the centre: play round the right side with low spin.
    bool rightSide = left > right;
    ComputerShot.aimX = rightSide ? kind.rightX : kind.leftX;
    ComputerShot.aimY = (float)(1527 + R(&random, 74));
    if (kind.spinRange) {
        ComputerShot.spin =
            rightSide ? (float)(5 + R(&random, kind.spinRange)) : (float)(23 - R(&random, kind.spinRange));
    } else {
        ComputerShot.spin = rightSide ? 5.0f : 23.0f;
    }
    ComputerShot.power = Tenths(&random, kind.powerBase, kind.powerRange);
    if (kind.sweepBelow != 0.0f && ComputerShot.power < kind.sweepBelow) ChooseCurlSweep(&random, rightSide);
}

void OpeningSideCurl() { SideCurl(CurlKind{214.0f, 25.0f, 3, 7.3f, 13, 8.1f}); }
void MiddleSideCurl() { SideCurl(CurlKind{194.0f, 45.0f, 2, 9.1f, 10, 9.6f}); }
void ClosingSideCurl() { SideCurl(CurlKind{190.0f, 50.0f, 0, 9.4f, 5, 0.0f}); }

static float ButtonDistance(const Stone& s) { return Distance(kButtonX - s.x, kButtonY - s.y); }

// Tries a take-out at each human stone of slots first to last closer than limit; 1 on success.
static int TakeOutAny(int first, int last, float limit) {
    const MatchStateRecord& m = MatchState;
    for (int slot = first; slot <= last; slot++) {
        const Stone& s = m.Stones[slot];
        if (!s.inPlay || s.team != m.HumanTeam || !(ButtonDistance(s) < limit)) continue;
        if (TryTakeOut(slot)) return 1;
    }
    return 0;
}

void ChooseComputerShot() {
    MatchStateRecord& m = MatchState;
    m.SweepMode = SweepNone;
    m.SweeperOneOn = 0;
    m.SweeperTwoOn = 0;
    uint8_t d = m.DeliveryIndex;
    if (d <= 3) {
        if (!TakeOutAny(0, 3, 88.0f)) OpeningDraw();
    } else if (d <= 7) {
        MiddleDraw();
    } else if (d <= 11) {
        if (!TakeOutAny(0, 15, 44.0f)) MiddleDraw();
    } else {
        ClosingDraw();
    }
}
