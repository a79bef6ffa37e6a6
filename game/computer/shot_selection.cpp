// Shot selection by the delivery's place in the end, with random values drawn from the runtime's
// generator, seeded from the match clock at the start of every routine that draws.
#include "computer/shot_selection.h"

#include <cmath>

#include "computer/computer_record.h"
#include "platform.h"
#include "rules/sheet_math.h"
#include "stage/match_clock.h"
#include "stage/match_state.h"

namespace {

constexpr int kDrawAttempts = 77;

// What every routine of one choice reads and writes.
struct Selection {
    const MatchStateRecord& m;
    int64_t clock;
    ComputerChoice* choice;
};

// Each routine that draws owns its state and seeds it as it starts: a routine's draws depend on
// the clock alone, never on what was drawn before it, so choices may run side by side.
RandomState Seeded(int64_t clock) {
    RandomState random;
    RandomSeed(&random, (UINT)clock);
    return random;
}
int R(RandomState* random, int n) { return RandomNext(random) % n; }
// A tenth-step value: float(r) * 0.1 + base, in single precision.
float Tenths(RandomState* random, float base, int n) { return (float)R(random, n) * 0.1f + base; }

void ChooseStraightSweep(const Selection& s, RandomState* random) {
    SetComputerSweep(&s.choice->sweep, SweepStraight, R(random, 70));
}

// A curl played on the right side is swept to the left, and the other way round.
void ChooseCurlSweep(const Selection& s, RandomState* random, bool rightSide) {
    SetComputerSweep(&s.choice->sweep, rightSide ? SweepLeft : SweepRight, R(random, 70));
}

}  // namespace

ShotRecord ChoiceShotRecord(const ComputerChoice& choice) {
    ShotRecord shot = PlainShot(choice.shot.spin, choice.shot.aimX, choice.shot.aimY, choice.shot.power);
    shot.presetSweep = 1;
    shot.sweep = choice.sweep;
    return shot;
}

void SetComputerSweep(ShotSweepPreset* sweep, uint8_t mode, int32_t strength) {
    sweep->mode = mode;
    sweep->sweeperOne = 1;
    sweep->sweeperTwo = 1;
    sweep->strength = strength;
    if (mode == SweepStraight) {
        sweep->boost = (float)strength * 8.333333e-06f;
    } else {
        sweep->boost = (float)strength * 5.555556e-06f;
        sweep->drift = mode == SweepLeft ? (float)strength * 0.001f : (float)(-strength) * 0.001f;
    }
}

void SetComputerSweep(uint8_t mode, int32_t strength) {
    ShotSweepPreset sweep = SweepFieldsOf(MatchState);
    SetComputerSweep(&sweep, mode, strength);
    PutSweepFields(MatchState, sweep);
}

int PathBlocked(const MatchStateRecord& m, float aimX, float aimY, int ignoreSlot) {
    const Stone* stones = m.Stones;
    float x = aimX;
    float y = aimY;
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

int TryTakeOut(const MatchStateRecord& m, int64_t clock, int slot, ComputerChoice* choice) {
    RandomState random = Seeded(clock);
    ComputerShotRecord& shot = choice->shot;
    shot.aimX = m.Stones[slot].x;
    shot.aimY = m.Stones[slot].y;
    shot.spin = kNoSpin;
    shot.power = Tenths(&random, 15.7f, 33);
    return PathBlocked(m, shot.aimX, shot.aimY, slot) == 0 ? 1 : 0;
}

namespace {

// The three draws: their ranges, threshold and fallback.
struct DrawKind {
    int xBase, xRange;
    int yBase, yRange;  // yRange 0: a fixed row, nothing drawn for it
    float powerBase;
    int powerRange;
    float sweepBelow;  // 0: the draw never sweeps
    void (*fallback)(const MatchStateRecord& m, int64_t clock, ComputerChoice* choice);
};

void Draw(const Selection& s, const DrawKind& kind) {
    RandomState random = Seeded(s.clock);
    ComputerShotRecord& shot = s.choice->shot;
    for (int attempt = 0; attempt < kDrawAttempts; attempt++) {
        shot.aimX = (float)(kind.xBase + R(&random, kind.xRange));
        shot.aimY = (float)(kind.yRange ? kind.yBase + R(&random, kind.yRange) : kind.yBase);
        shot.spin = kNoSpin;
        shot.power = Tenths(&random, kind.powerBase, kind.powerRange);
        if (kind.sweepBelow != 0.0f && shot.power < kind.sweepBelow) ChooseStraightSweep(s, &random);
        if (PathBlocked(s.m, shot.aimX, shot.aimY, s.m.DeliveryIndex) == 0) return;
    }
    kind.fallback(s.m, s.clock, s.choice);
}

// The three side curls: the aim column of each side, the spin range, power and threshold.
struct CurlKind {
    float rightX, leftX;
    int spinRange;  // 0: fixed spin 5.0 (right) or 23.0 (left)
    float powerBase;
    int powerRange;
    float sweepBelow;
};

void SideCurl(const Selection& s, const CurlKind& kind) {
    int left = 0, right = 0;
    for (int i = 0; i < kStoneCount; i++) {
        const Stone& stone = s.m.Stones[i];
        if (!stone.inPlay || !(stone.y > 1548.0f && stone.y < 1743.0f)) continue;
        if (stone.x > 64.0f && stone.x < 120.0f) left++;
        if (stone.x >= 120.0f && stone.x < 176.0f) right++;
    }
    RandomState random = Seeded(s.clock);
    ComputerShotRecord& shot = s.choice->shot;
    // More stones left of the centre: play round the right side with low spin.
    bool rightSide = left > right;
    shot.aimX = rightSide ? kind.rightX : kind.leftX;
    shot.aimY = (float)(1527 + R(&random, 74));
    if (kind.spinRange) {
        shot.spin =
            rightSide ? (float)(5 + R(&random, kind.spinRange)) : (float)(23 - R(&random, kind.spinRange));
    } else {
        shot.spin = rightSide ? 5.0f : 23.0f;
    }
    shot.power = Tenths(&random, kind.powerBase, kind.powerRange);
    if (kind.sweepBelow != 0.0f && shot.power < kind.sweepBelow) ChooseCurlSweep(s, &random, rightSide);
}

}  // namespace

void OpeningDraw(const MatchStateRecord& m, int64_t clock, ComputerChoice* choice) {
    Draw(Selection{m, clock, choice}, DrawKind{81, 76, 1644, 0, 7.3f, 13, 8.1f, OpeningSideCurl});
}
void MiddleDraw(const MatchStateRecord& m, int64_t clock, ComputerChoice* choice) {
    Draw(Selection{m, clock, choice}, DrawKind{77, 83, 1699, 71, 9.1f, 7, 9.6f, MiddleSideCurl});
}
void ClosingDraw(const MatchStateRecord& m, int64_t clock, ComputerChoice* choice) {
    Draw(Selection{m, clock, choice}, DrawKind{96, 45, 1719, 49, 9.4f, 5, 0.0f, ClosingSideCurl});
}

void OpeningSideCurl(const MatchStateRecord& m, int64_t clock, ComputerChoice* choice) {
    SideCurl(Selection{m, clock, choice}, CurlKind{214.0f, 25.0f, 3, 7.3f, 13, 8.1f});
}
void MiddleSideCurl(const MatchStateRecord& m, int64_t clock, ComputerChoice* choice) {
    SideCurl(Selection{m, clock, choice}, CurlKind{194.0f, 45.0f, 2, 9.1f, 10, 9.6f});
}
void ClosingSideCurl(const MatchStateRecord& m, int64_t clock, ComputerChoice* choice) {
    SideCurl(Selection{m, clock, choice}, CurlKind{190.0f, 50.0f, 0, 9.4f, 5, 0.0f});
}

namespace {

float ButtonDistance(const Stone& s) { return Distance(kButtonX - s.x, kButtonY - s.y); }

// Tries a take-out at each human stone of slots first to last closer than limit; 1 on success.
int TakeOutAny(const Selection& s, int first, int last, float limit) {
    for (int slot = first; slot <= last; slot++) {
        const Stone& stone = s.m.Stones[slot];
        if (!stone.inPlay || stone.team != s.m.HumanTeam || !(ButtonDistance(stone) < limit)) continue;
        if (TryTakeOut(s.m, s.clock, slot, s.choice)) return 1;
    }
    return 0;
}

}  // namespace

void ChooseComputerShot(const MatchStateRecord& m, int64_t clock, ComputerChoice* choice) {
    // Every way through writes all four values of the shot.
    choice->shot = ComputerShotRecord{};
    choice->sweep = SweepFieldsOf(m);
    choice->sweep.mode = SweepNone;
    choice->sweep.sweeperOne = 0;
    choice->sweep.sweeperTwo = 0;
    Selection s{m, clock, choice};
    uint8_t d = m.DeliveryIndex;
    if (d <= 3) {
        if (!TakeOutAny(s, 0, 3, 88.0f)) OpeningDraw(m, clock, choice);
    } else if (d <= 7) {
        MiddleDraw(m, clock, choice);
    } else if (d <= 11) {
        if (!TakeOutAny(s, 0, 15, 44.0f)) MiddleDraw(m, clock, choice);
    } else {
        ClosingDraw(m, clock, choice);
    }
}

void ChooseComputerShot() {
    ComputerChoice choice;
    ChooseComputerShot(MatchState, MatchClock(), &choice);
    Computer.shot = choice.shot;
    PutSweepFields(MatchState, choice.sweep);
}
