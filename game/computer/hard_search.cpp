// The search: every candidate runs through RunDeliveryHeadless on a copy of the position, with
// the effects switch off so that the trial stones make no sound, and the state put back after.
#include "computer/hard_search.h"

#include <cmath>

#include "computer/computer_level.h"
#include "computer/position_value.h"
#include "computer/shot_selection.h"
#include "files/settings.h"
#include "match/headless_delivery.h"
#include "match/match_points.h"
#include "match/match_progress.h"
#include "match/match_state.h"
#include "match/sweeping.h"
#include "rules/running_phase.h"
#include "rules/sheet_math.h"
#include "rules/stone_motion.h"

namespace {

// A trial delivery that has not come to rest by then is not a shot worth taking.
constexpr int kTrialTicks = 4000;

// Everything a trial delivery changes.
struct Snapshot {
    MatchStateRecord match;
};

void Take(Snapshot* s) { s->match = MatchState; }

void Restore(const Snapshot& s) { MatchState = s.match; }

// How an unswept stone travels on a clear sheet: for powers from kDrawPowerLow in steps of
// kDrawPowerStep, where it comes to rest when aimed down the centre line with no spin, and how
// far across one step of spin carries it by then. Found once by trial deliveries on an empty
// sheet, so it follows the release point the game has loaded.
constexpr float kDrawPowerLow = 7.0f;
constexpr float kDrawPowerStep = 0.1f;
constexpr int kDrawPowers = 36;  // 7.0 to 10.5
struct DrawTable {
    int ready;
    float restY[kDrawPowers];
    float straightX[kDrawPowers];
    float curlPerStep[kDrawPowers];  // x moved per unit of spin setting above 14.0
};
DrawTable Table;

void RunTrial(const HardCandidate& c) {
    MatchStateRecord& m = MatchState;
    if (c.normal) {
        // Its sweeping fields as the selection leaves them, stale ones included.
        ChooseComputerShot();
        LoadComputerShot();
    } else {
        m.SpinSetting = c.spin;
        m.LineEndY = kTargetLineY;
        m.LineEndX = LineEndXForAim(c.aimX, c.aimY);
        m.ShotPower = c.power;
        if (c.sweepMode != SweepNone) {
            SetComputerSweep(c.sweepMode, c.sweepStrength);
        } else {
            m.SweepMode = SweepNone;
            m.SweeperOneOn = 0;
            m.SweeperTwoOn = 0;
            m.SweepBoost = 0.0f;
            m.SweepDrift = 0.0f;
        }
    }
    HeadlessDeliveryResult result;
    RunDeliveryHeadless(1, kTrialTicks, &result);
}

void BuildTable(const Snapshot& position) {
    for (int i = 0; i < kDrawPowers; i++) {
        float power = (float)i * kDrawPowerStep + kDrawPowerLow;
        float x[2];
        for (int k = 0; k < 2; k++) {
            // A clear sheet and the first stone of an end, whatever the position it is built in.
            Restore(position);
            MatchStateRecord& m = MatchState;
            for (Stone& s : m.Stones) s = Stone{};
            m.DeliveryIndex = 0;
            m.DeliveryNumber = 1;
            m.TeamToDeliver = 0;
            m.ThrowerY = kThrowerStartY;
            m.ThrowerSpeed = kThrowerStartSpeed;
            RunTrial(HardCandidate{kButtonX, kButtonY, k == 0 ? kNoSpin : 23.0f, power, SweepNone, 0, 0});
            const Stone& d = MatchState.Stones[MatchState.DeliveryIndex];
            x[k] = d.x;
            if (k == 0) Table.restY[i] = d.inPlay ? d.y : 0.0f;
        }
        Table.straightX[i] = x[0];
        Table.curlPerStep[i] = (x[1] - x[0]) / 9.0f;
    }
    Table.ready = 1;
}

// The table entry whose unswept draw comes to rest nearest row y; -1 when none reaches it.
int PowerFor(float y) {
    int best = -1;
    float bestGap = 0.0f;
    for (int i = 0; i < kDrawPowers; i++) {
        if (Table.restY[i] == 0.0f) continue;
        float gap = std::fabs(Table.restY[i] - y);
        if (best < 0 || gap < bestGap) {
            best = i;
            bestGap = gap;
        }
    }
    return best;
}

struct CandidateList {
    HardCandidate* out;
    int count;
};

void Add(CandidateList* list, const HardCandidate& c) {
    if (list->count >= kMaxHardCandidates) return;
    if (!(c.aimX >= kSideLeft && c.aimX <= kSideRight)) return;
    list->out[list->count++] = c;
}

// A draw to come to rest at (x, y) with the given spin: the power of the table row for y, the
// aim moved across by what the spin will curl; with a straight sweep, a little less weight.
void AddDraw(CandidateList* list, float x, float y, float spin, bool sweep) {
    int i = PowerFor(y);
    if (i < 0) return;
    float power = (float)i * kDrawPowerStep + kDrawPowerLow;
    float aimX = x - (Table.straightX[i] - kButtonX) - Table.curlPerStep[i] * (spin - kNoSpin);
    if (sweep) {
        Add(list, HardCandidate{aimX, y, spin, power - 0.2f, SweepStraight, 60, 0});
    } else {
        Add(list, HardCandidate{aimX, y, spin, power, SweepNone, 0, 0});
    }
}

// Draws with no spin and with spin either way.
constexpr float kDrawSpins[3] = {kNoSpin, 6.0f, 22.0f};

void AddDrawSpins(CandidateList* list, float x, float y) {
    for (float spin : kDrawSpins) AddDraw(list, x, y, spin, false);
}

float ButtonDistance(const Stone& s) { return Distance(kButtonX - s.x, kButtonY - s.y); }

// Stones worth aiming at or beside: in play, past the hog line, nearest the button first.
int StonesInReach(int* slots, int most) {
    const MatchStateRecord& m = MatchState;
    int n = 0;
    for (int i = 0; i < kStoneCount; i++) {
        const Stone& s = m.Stones[i];
        if (!s.inPlay || i == m.DeliveryIndex || !(s.y > kHogLineY) || OutsideSideLimits(s.x)) continue;
        slots[n++] = i;
    }
    // Insertion sort by distance to the button, slot order among equals.
    for (int a = 1; a < n; a++) {
        int slot = slots[a];
        float d = ButtonDistance(m.Stones[slot]);
        int b = a;
        while (b > 0 && ButtonDistance(m.Stones[slots[b - 1]]) > d) {
            slots[b] = slots[b - 1];
            b--;
        }
        slots[b] = slot;
    }
    return n < most ? n : most;
}

}  // namespace

int HardCandidates(HardCandidate* out) {
    CandidateList list{out, 0};
    MatchStateRecord& m = MatchState;

    // The normal computer's own shot, with the sweeping it chose.
    Snapshot before;
    Take(&before);
    ChooseComputerShot();
    HardCandidate normal{ComputerShot.aimX,
                         ComputerShot.aimY,
                         ComputerShot.spin,
                         ComputerShot.power,
                         m.SweepMode,
                         m.SweepStrength,
                         1};
    Restore(before);
    list.out[list.count++] = normal;

    if (!Table.ready) {
        BuildTable(before);
        Restore(before);
    }

    // Draws round the button, and guards in front of the house.
    static const float kHouseSpots[][2] = {{119, 1742}, {119, 1717}, {119, 1767}, {96, 1742}, {142, 1742},
                                           {104, 1722}, {134, 1722}, {119, 1690}, {119, 1795}};
    for (const auto& p : kHouseSpots) {
        AddDrawSpins(&list, p[0], p[1]);
        AddDraw(&list, p[0], p[1], kNoSpin, true);
    }
    static const float kGuardSpots[][2] = {{119, 1600}, {119, 1630}, {94, 1615}, {144, 1615}};
    for (const auto& p : kGuardSpots) AddDrawSpins(&list, p[0], p[1]);

    int slots[kStoneCount];
    int n = StonesInReach(slots, 8);
    // Freezes, draws beside and come-arounds behind the stones in play.
    for (int k = 0; k < n; k++) {
        const Stone& s = m.Stones[slots[k]];
        AddDrawSpins(&list, s.x, s.y - 17.0f);
        AddDraw(&list, s.x - 18.0f, s.y, 22.0f, false);
        AddDraw(&list, s.x + 18.0f, s.y, 6.0f, false);
        AddDraw(&list, s.x - 8.0f, s.y + 30.0f, 22.0f, false);
        AddDraw(&list, s.x + 8.0f, s.y + 30.0f, 6.0f, false);
    }
    // Taps, hits and angled hits (the angles can take out two).
    n = StonesInReach(slots, 10);
    static const float kHitOffsets[3] = {0.0f, -7.0f, 7.0f};
    static const float kHitPowers[3] = {12.0f, 15.0f, 18.9f};
    for (int k = 0; k < n; k++) {
        const Stone& s = m.Stones[slots[k]];
        for (float power : kHitPowers)
            for (float offset : kHitOffsets)
                Add(&list, HardCandidate{s.x + offset, s.y, kNoSpin, power, SweepNone, 0, 0});
        Add(&list, HardCandidate{s.x, s.y, 11.0f, 16.0f, SweepNone, 0, 0});
        Add(&list, HardCandidate{s.x, s.y, 17.0f, 16.0f, SweepNone, 0, 0});
    }
    return list.count;
}

float TryHardCandidate(const HardCandidate& candidate) {
    Snapshot before;
    Take(&before);
    uint8_t us = (uint8_t)(1 - (MatchState.HumanTeam != 0 ? 1 : 0));
    int delivered = MatchState.DeliveryIndex;
    uint8_t effects = GetEffectsOn();
    SetEffectsOn(0);
    RunTrial(candidate);
    float value = PositionValue(us, delivered);
    SetEffectsOn(effects);
    Restore(before);
    return value;
}

namespace {

// The second-last stone of an end: the few shots worth most are tried again against the other
// side's best answer with the last stone, which settles the end.
constexpr int kReplyIndex = 14;
constexpr int kReplyShots = 2;

// The thrower's chance after candidate and the other side's best last stone.
float ValueAfterReply(const HardCandidate& candidate) {
    static HardCandidate replies[kMaxHardCandidates];
    Snapshot before;
    Take(&before);
    MatchStateRecord& m = MatchState;
    RunTrial(candidate);
    // The next delivery as the match would prepare it, thrown by the other side.
    m.DeliveryNumber += 1;
    m.DeliveryIndex += 1;
    PrepareDelivery(m);
    m.HumanTeam = (uint8_t)(1 - (m.HumanTeam != 0 ? 1 : 0));
    int count = HardCandidates(replies);
    float answer = 0.0f;
    for (int i = 0; i < count; i++) answer = std::fmax(answer, TryHardCandidate(replies[i]));
    Restore(before);
    return 1.0f - answer;
}

}  // namespace

void ChooseHardShot() {
    static HardCandidate candidates[kMaxHardCandidates];
    static float values[kMaxHardCandidates];
    uint8_t effects = GetEffectsOn();
    SetEffectsOn(0);
    int count = HardCandidates(candidates);
    int best = 0;
    for (int i = 0; i < count; i++) {
        values[i] = TryHardCandidate(candidates[i]);
        if (values[i] > values[best]) best = i;
    }
    if (MatchState.DeliveryIndex == kReplyIndex) {
        // The best few in order of worth (the earlier of equals first), each against its answer.
        int chosen[kReplyShots];
        int n = 0;
        for (; n < kReplyShots && n < count; n++) {
            int top = -1;
            for (int i = 0; i < count; i++) {
                bool taken = false;
                for (int k = 0; k < n; k++) taken = taken || chosen[k] == i;
                if (!taken && (top < 0 || values[i] > values[top])) top = i;
            }
            chosen[n] = top;
        }
        float bestValue = -1.0f;
        for (int k = 0; k < n; k++) {
            float value = ValueAfterReply(candidates[chosen[k]]);
            if (value > bestValue) {
                bestValue = value;
                best = chosen[k];
            }
        }
    }
    SetEffectsOn(effects);

    // The normal computer's choice again, for its sweeping values when it is the one taken.
    MatchStateRecord& m = MatchState;
    m.SweepMode = SweepNone;
    m.SweeperOneOn = 0;
    m.SweeperTwoOn = 0;
    const HardCandidate& c = candidates[best];
    if (c.normal) {
        ChooseComputerShot();
        return;
    }
    ComputerShot = ComputerShotRecord{c.aimX, c.aimY, c.spin, c.power};
    if (c.sweepMode != SweepNone) {
        SetComputerSweep(c.sweepMode, c.sweepStrength);
    } else {
        m.SweepBoost = 0.0f;
        m.SweepDrift = 0.0f;
    }
}
