// The search: every candidate is played by the rules on a copy of the position of its own, so
// the trials touch nothing shared and run on the pool's threads in any order; their worths are
// then compared in candidate order, which makes the choice the same on any number of threads.
#include "computer/hard_search.h"

#include <cmath>
#include <vector>

#include "computer/computer_record.h"
#include "computer/position_value.h"
#include "rules/match_progress.h"
#include "rules/play_shot.h"
#include "rules/sheet_math.h"
#include "stage/match_clock.h"
#include "stage/match_state.h"

namespace {

// A trial delivery that has not come to rest by then is not a shot worth taking.
constexpr int kTrialTicks = 4000;

// The record a candidate is played from m as the set-up phases would leave it: the NORMAL shot
// with the sweeping state its selection left, any other with its own sweeping or none.
ShotRecord TrialShot(const MatchStateRecord& m, const HardCandidate& c) {
    ShotRecord shot = PlainShot(c.spin, c.aimX, c.aimY, c.power);
    shot.presetSweep = 1;
    if (c.normal) {
        shot.sweep = c.sweep;
        return shot;
    }
    shot.sweep = SweepFieldsOf(m);
    if (c.sweepMode != SweepNone) {
        SetComputerSweep(&shot.sweep, c.sweepMode, c.sweepStrength);
    } else {
        shot.sweep.mode = SweepNone;
        shot.sweep.sweeperOne = 0;
        shot.sweep.sweeperTwo = 0;
        shot.sweep.boost = 0.0f;
        shot.sweep.drift = 0.0f;
    }
    return shot;
}

void RunTrial(MatchStateRecord& m, const RulesData& data, const HardCandidate& c) {
    HeadlessDeliveryResult result;
    PlayShot(m, data, TrialShot(m, c), kTrialTicks, &result, nullptr);
}

// The table's trials: power i with no spin (k 0) or full spin (k 1), from the first stone of an
// end on a clear sheet.
struct TableTrials {
    const RulesData* data;
    float x[kDrawPowers][2];
    float restY[kDrawPowers];
};

void TableTrial(void* context, int item) {
    TableTrials* t = (TableTrials*)context;
    int i = item / 2, k = item % 2;
    float power = (float)i * kDrawPowerStep + kDrawPowerLow;
    MatchStateRecord m{};
    m.DeliveryIndex = 0;
    m.DeliveryNumber = 1;
    m.TeamToDeliver = 0;
    m.ThrowerY = kThrowerStartY;
    m.ThrowerSpeed = kThrowerStartSpeed;
    RunTrial(m, *t->data,
             HardCandidate{kButtonX, kButtonY, k == 0 ? kNoSpin : 23.0f, power, SweepNone, 0, 0, {}});
    const Stone& d = m.Stones[m.DeliveryIndex];
    t->x[i][k] = d.x;
    if (k == 0) t->restY[i] = d.inPlay ? d.y : 0.0f;
}

// The table entry whose unswept draw comes to rest nearest row y; -1 when none reaches it.
int PowerFor(const DrawTable& table, float y) {
    int best = -1;
    float bestGap = 0.0f;
    for (int i = 0; i < kDrawPowers; i++) {
        if (table.restY[i] == 0.0f) continue;
        float gap = std::fabs(table.restY[i] - y);
        if (best < 0 || gap < bestGap) {
            best = i;
            bestGap = gap;
        }
    }
    return best;
}

struct CandidateList {
    const DrawTable& table;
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
    const DrawTable& table = list->table;
    int i = PowerFor(table, y);
    if (i < 0) return;
    float power = (float)i * kDrawPowerStep + kDrawPowerLow;
    float aimX = x - (table.straightX[i] - kButtonX) - table.curlPerStep[i] * (spin - kNoSpin);
    if (sweep) {
        Add(list, HardCandidate{aimX, y, spin, power - 0.2f, SweepStraight, 60, 0, {}});
    } else {
        Add(list, HardCandidate{aimX, y, spin, power, SweepNone, 0, 0, {}});
    }
}

// Draws with no spin and with spin either way.
constexpr float kDrawSpins[3] = {kNoSpin, 6.0f, 22.0f};

void AddDrawSpins(CandidateList* list, float x, float y) {
    for (float spin : kDrawSpins) AddDraw(list, x, y, spin, false);
}

float ButtonDistance(const Stone& s) { return Distance(kButtonX - s.x, kButtonY - s.y); }

// Stones worth aiming at or beside: in play, past the hog line, nearest the button first.
int StonesInReach(const MatchStateRecord& m, int* slots, int most) {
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

void BuildDrawTable(const RulesData& data, SearchPool* pool, DrawTable* table) {
    TableTrials trials{&data, {}, {}};
    RunSearchBatch(pool, kDrawPowers * 2, TableTrial, &trials);
    table->builtFor = data;
    for (int i = 0; i < kDrawPowers; i++) {
        table->restY[i] = trials.restY[i];
        table->straightX[i] = trials.x[i][0];
        table->curlPerStep[i] = (trials.x[i][1] - trials.x[i][0]) / 9.0f;
    }
    table->ready = 1;
}

int HardCandidates(const MatchStateRecord& m, int64_t clock, const DrawTable& table, HardCandidate* out) {
    CandidateList list{table, out, 0};

    // The normal computer's own shot, with the sweeping it chose.
    ComputerChoice normal;
    ChooseComputerShot(m, clock, &normal);
    list.out[list.count++] = HardCandidate{normal.shot.aimX,
                                           normal.shot.aimY,
                                           normal.shot.spin,
                                           normal.shot.power,
                                           normal.sweep.mode,
                                           normal.sweep.strength,
                                           1,
                                           normal.sweep};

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
    int n = StonesInReach(m, slots, 8);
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
    n = StonesInReach(m, slots, 10);
    static const float kHitOffsets[3] = {0.0f, -7.0f, 7.0f};
    static const float kHitPowers[3] = {12.0f, 15.0f, 18.9f};
    for (int k = 0; k < n; k++) {
        const Stone& s = m.Stones[slots[k]];
        for (float power : kHitPowers)
            for (float offset : kHitOffsets)
                Add(&list, HardCandidate{s.x + offset, s.y, kNoSpin, power, SweepNone, 0, 0, {}});
        Add(&list, HardCandidate{s.x, s.y, 11.0f, 16.0f, SweepNone, 0, 0, {}});
        Add(&list, HardCandidate{s.x, s.y, 17.0f, 16.0f, SweepNone, 0, 0, {}});
    }
    return list.count;
}

float TryHardCandidate(const MatchStateRecord& m, const RulesData& data, const HardCandidate& candidate) {
    uint8_t us = (uint8_t)(1 - (m.HumanTeam != 0 ? 1 : 0));
    int delivered = m.DeliveryIndex;
    MatchStateRecord trial = m;
    RunTrial(trial, data, candidate);
    return PositionValue(trial, us, delivered);
}

namespace {

// The second-last stone of an end: the few shots worth most are tried again against the other
// side's best answer with the last stone, which settles the end.
constexpr int kReplyIndex = 14;
constexpr int kReplyShots = 2;

// Every candidate of a list tried from one position, each into its own slot.
struct Trials {
    const MatchStateRecord* m;
    const RulesData* data;
    const HardCandidate* candidates;
    float* values;
};

void TryOne(void* context, int item) {
    Trials* t = (Trials*)context;
    t->values[item] = TryHardCandidate(*t->m, *t->data, t->candidates[item]);
}

void TryAll(const MatchStateRecord& m, const HardSearch& search, const HardCandidate* candidates, int count,
            float* values) {
    Trials trials{&m, search.data, candidates, values};
    RunSearchBatch(search.pool, count, TryOne, &trials);
}

// The thrower's chance after candidate and the other side's best last stone.
float ValueAfterReply(const MatchStateRecord& position, int64_t clock, const HardSearch& search,
                      const HardCandidate& candidate) {
    std::vector<HardCandidate> replies(kMaxHardCandidates);
    std::vector<float> values(kMaxHardCandidates);
    MatchStateRecord m = position;
    RunTrial(m, *search.data, candidate);
    // The next delivery as the match would prepare it (never the end's close: this is the
    // second-last stone), thrown by the other side.
    AdvanceMatch(m);
    m.HumanTeam = (uint8_t)(1 - (m.HumanTeam != 0 ? 1 : 0));
    int count = HardCandidates(m, clock, *search.table, replies.data());
    TryAll(m, search, replies.data(), count, values.data());
    float answer = 0.0f;
    for (int i = 0; i < count; i++) answer = std::fmax(answer, values[i]);
    return 1.0f - answer;
}

// The reply searches of the best few, side by side, each into its own slot.
struct Replies {
    const MatchStateRecord* m;
    int64_t clock;
    const HardSearch* search;
    const HardCandidate* candidates;
    const int* chosen;
    float values[kReplyShots];
};

void ReplyOne(void* context, int item) {
    Replies* r = (Replies*)context;
    r->values[item] = ValueAfterReply(*r->m, r->clock, *r->search, r->candidates[r->chosen[item]]);
}

}  // namespace

void ChooseHardShot(const MatchStateRecord& m, int64_t clock, const HardSearch& search,
                    ComputerChoice* choice) {
    // On the heap: a browser page's stack is small.
    std::vector<HardCandidate> candidates(kMaxHardCandidates);
    std::vector<float> values(kMaxHardCandidates);
    int count = HardCandidates(m, clock, *search.table, candidates.data());
    TryAll(m, search, candidates.data(), count, values.data());
    int best = 0;
    for (int i = 0; i < count; i++) {
        if (values[i] > values[best]) best = i;
    }
    if (m.DeliveryIndex == kReplyIndex) {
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
        Replies replies{&m, clock, &search, candidates.data(), chosen, {}};
        RunSearchBatch(search.pool, n, ReplyOne, &replies);
        float bestValue = -1.0f;
        for (int k = 0; k < n; k++) {
            if (replies.values[k] > bestValue) {
                bestValue = replies.values[k];
                best = chosen[k];
            }
        }
    }

    // Thrown as it was tried.
    const HardCandidate& c = candidates[best];
    choice->shot = ComputerShotRecord{c.aimX, c.aimY, c.spin, c.power};
    choice->sweep = TrialShot(m, c).sweep;
}

void ChooseHardShot() {
    SearchPool* pool = ComputerPool(&Computer);
    HardSearch search{&LiveMatch.MatchRulesData, &ComputerDrawTable(&Computer, LiveMatch.MatchRulesData),
                      pool};
    ComputerChoice choice;
    ChooseHardShot(MatchState, MatchClock(), search, &choice);
    Computer.shot = choice.shot;
    PutSweepFields(MatchState, choice.sweep);
}
