// Shot records: loading one into a match, its controls, its checks, and the stones' digest.
#include "rules/shot_record.h"

#include <cmath>
#include <cstring>

#include "rules/sheet_math.h"

// Carries a delivery's inputs between a record and the match state, checks them, and hashes the
// stones so two runs can be compared. LoadShot writes spin, line end, power and any preset
// sweeping into the match, and ComputerShotRecordFor reads the same fields back. AddShotControl
// keeps the ticks strictly rising, which ShotControlAt relies on to read the list once from front
// to back.
ShotSweepPreset SweepFieldsOf(const MatchStateRecord& m) {
    return ShotSweepPreset{m.SweepMode,     m.SweeperOneOn, m.SweeperTwoOn,
                           m.SweepStrength, m.SweepBoost,   m.SweepDrift};
}

void PutSweepFields(MatchStateRecord& m, const ShotSweepPreset& sweep) {
    m.SweepMode = sweep.mode;
    m.SweeperOneOn = sweep.sweeperOne;
    m.SweeperTwoOn = sweep.sweeperTwo;
    m.SweepStrength = sweep.strength;
    m.SweepBoost = sweep.boost;
    m.SweepDrift = sweep.drift;
}

ShotRecord PlainShot(float spin, float aimX, float aimY, float power) {
    ShotRecord shot{};
    shot.spin = spin;
    shot.aimX = aimX;
    shot.aimY = aimY;
    shot.power = power;
    return shot;
}

// Must run before BeginRelease, which reads SpinSetting as a setting and overwrites it with a
// rotation rate. Without a preset the match keeps its old sweeping fields.
void LoadShot(MatchStateRecord& m, const ShotRecord& shot) {
    m.SpinSetting = shot.spin;
    m.LineEndY = kTargetLineY;
    m.LineEndX = LineEndXForAim(shot.aimX, shot.aimY);
    m.ShotPower = shot.power;
    if (shot.presetSweep) PutSweepFields(m, shot.sweep);
}

// The match holds only the line end, so the caller supplies the aim again. Take the record before
// BeginRelease, while SpinSetting is still the setting.
ShotRecord ComputerShotRecordFor(const MatchStateRecord& m, float aimX, float aimY) {
    ShotRecord shot = PlainShot(m.SpinSetting, aimX, aimY, m.ShotPower);
    shot.presetSweep = 1;
    shot.sweep = SweepFieldsOf(m);
    return shot;
}

int AddShotControl(ShotRecord* shot, int32_t tick, SweepControl control) {
    if (shot->controlCount < 0 || shot->controlCount >= kMaxShotControls) return 0;
    // An equal tick is refused as well: after a control at tick 40, 40 fails and 41 is accepted.
    if (shot->controlCount > 0 && shot->controls[shot->controlCount - 1].tick >= tick) return 0;
    shot->controls[shot->controlCount++] = ShotControl{tick, control};
    return 1;
}

// The caller owns the cursor, starts it at 0 and asks for rising ticks. With controls at ticks 5
// and 9, tick 5 returns the first and moves on, tick 7 gives kNoControl and tick 9 returns the
// second.
SweepControl ShotControlAt(const ShotRecord& shot, int32_t tick, int32_t* cursor) {
    // Capping the count keeps the reads inside the array even for an unchecked record.
    int32_t count = shot.controlCount < kMaxShotControls ? shot.controlCount : kMaxShotControls;
    while (*cursor < count && shot.controls[*cursor].tick < tick) (*cursor)++;
    if (*cursor < count && shot.controls[*cursor].tick == tick) return shot.controls[(*cursor)++].control;
    return kNoControl;
}

static bool Within(float v, float low, float high) { return std::isfinite(v) && v >= low && v <= high; }

int ShotControlValid(SweepControl control) {
    if (control.kind == ControlTap) return control.value >= 0 && control.value <= 3;
    if (control.kind == ControlStrength) return control.value >= 0 && control.value <= 69;
    return 0;
}

int ShotRecordValid(const ShotRecord& shot) {
    if (!Within(shot.spin, kShotSpinMin, kShotSpinMax) || !Within(shot.aimX, kShotAimXMin, kShotAimXMax) ||
        !Within(shot.aimY, kShotAimYMin, kShotAimYMax) || !Within(shot.power, kShotPowerMin, kShotPowerMax)) {
        return 0;
    }
    if (shot.presetSweep > 1) return 0;
    if (shot.presetSweep) {
        const ShotSweepPreset& p = shot.sweep;
        if (p.mode > SweepRight || p.sweeperOne > 1 || p.sweeperTwo > 1 || p.strength < 0 || p.strength > 69)
            return 0;
        if (!std::isfinite(p.boost) || !std::isfinite(p.drift) || std::fabs(p.boost) > 1.0f ||
            std::fabs(p.drift) > 1.0f)
            return 0;
    }
    if (shot.controlCount < 0 || shot.controlCount > kMaxShotControls) return 0;
    for (int32_t i = 0; i < shot.controlCount; i++) {
        const ShotControl& c = shot.controls[i];
        if (c.tick < 0 || (i > 0 && c.tick <= shot.controls[i - 1].tick)) return 0;
        if (!ShotControlValid(c.control)) return 0;
    }
    return 1;
}

// FNV-1a over the four bytes, lowest first by shifting, so the machine's byte order does not
// change the digest.
static void Mix(uint64_t* h, uint32_t v) {
    for (int i = 0; i < 4; i++) {
        *h ^= (v >> (8 * i)) & 0xFFu;
        *h *= 0x100000001B3ull;
    }
}

// Compares exact bits, so 0.0 and -0.0 give different digests.
static uint32_t Bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

// Fields are mixed one by one because hashing the whole struct would take in its padding bytes.
uint64_t StonesDigest(const MatchStateRecord& m) {
    uint64_t h = 0xCBF29CE484222325ull;
    for (const Stone& s : m.Stones) {
        Mix(&h, (uint32_t)s.inPlay);
        Mix(&h, (uint32_t)s.moving);
        Mix(&h, Bits(s.x));
        Mix(&h, Bits(s.y));
        Mix(&h, Bits(s.speed));
        Mix(&h, Bits(s.vx));
        Mix(&h, Bits(s.vy));
        Mix(&h, Bits(s.glide));
        Mix(&h, Bits(s.spinFrame));
        Mix(&h, s.team);
        Mix(&h, s.removalTimer);
    }
    return h;
}
