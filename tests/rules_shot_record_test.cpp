// One delivery, two ways: thrown on screen through the real handlers with the stylus sweeping,
// and played headless from the same match and shot record. Both must leave the same stones, bit
// for bit, report the same events in the same order, and the screen's capture must be the record.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "computer/computer_record.h"
#include "computer/shot_selection.h"
#include "match/delivery.h"
#include "match/match_points.h"
#include "match_fixture.h"
#include "codec/online_messages.h"
#include "rules/match_progress.h"
#include "rules/play_shot.h"
#include "rules/shot_record.h"
#include "test_support.h"

using namespace matchtest;

namespace {

// A stone laid on the sheet before the shot. In the cases below the slots stay under
// deliveryNumber - 1, so the thrown stone's own slot is left free: the fifteenth delivery has
// slots 0 to 13 filled.
struct PlacedStone {
    int slot;
    uint8_t team;
    float x, y;
};

// A pen action on the running phase's tick `tick` (counted from the first running tick): a tap
// of a pad button (pen down the tick before, lifted for this one) or the slider held this tick.
// For the slider, value is the pen's row less 63: -8 is the slider's top row, 77 its bottom one.
struct PenAction {
    // A tap needs a tick of at least 1, and at least two more than the action before it: its
    // pen-down goes out one tick early, and the loop looks at an action only once the previous one
    // is finished.
    int tick;
    uint8_t kind;  // ControlTap or ControlStrength
    // For a tap, the pad button 0 to 3, used as the index into kPadCentre; for the slider, the
    // strength itself.
    int32_t value;
};

// The control the rules take from a pen action: past MAX (0) or MIN (69) the slider sets the end.
SweepControl ControlTaken(const PenAction& a) {
    if (a.kind != ControlStrength) return SweepControl{a.kind, a.value};
    return SweepControl{ControlStrength, a.value < 0 ? 0 : a.value > 69 ? 69 : a.value};
}

struct ShotCase {
    const char* name;
    int deliveryNumber;
    float power, spin, aimX, aimY;
    std::vector<PlacedStone> stones;
    std::vector<PenAction> pen;
    uint8_t computerSweep;  // 0, or the pattern the computer sets before the release
    // What the case is there for: an event it must report (kind, and detail for a stone out).
    uint8_t expectKind;
    uint8_t expectDetail;
    int32_t computerStrength = 40;  // the strength of computerSweep
};

// GoogleTest finds this by argument lookup and prints the case's name in a failure; without it the
// parameter would be dumped as raw bytes. It has to stay in the same namespace as ShotCase.
void PrintTo(const ShotCase& c, std::ostream* os) { *os << c.name; }

// The centre of pad button b, and a spot on the slider for strength s.
const int kPadCentre[4][2] = {{69, 80}, {45, 99}, {69, 108}, {92, 98}};

// Turns the list into text, so that one string comparison checks both content and order and a
// failure shows the two sequences in full. An event of kind 3, stone 1, other 0, detail 2 reads
// "3:1/0/2 ". Dropped events leave no trace here, so the test checks that count separately.
std::string Describe(const RuleEvents& e) {
    std::string out;
    for (int i = 0; i < e.count; i++)
        out += std::to_string(e.list[i].kind) + ":" + std::to_string(e.list[i].stone) + "/" +
               std::to_string(e.list[i].other) + "/" + std::to_string(e.list[i].detail) + " ";
    return out;
}

// Goes through all slots, empty ones included, so leftovers in an unused slot count as a
// difference too. Comparing bytes is stricter than ==: 0.0 and -0.0 fail here, while two NaNs with
// the same bits pass.
void ExpectSameStones(const MatchStateRecord& a, const MatchStateRecord& b) {
    for (int i = 0; i < kStoneCount; i++) {
        const Stone& s = a.Stones[i];
        const Stone& t = b.Stones[i];
        SCOPED_TRACE("slot " + std::to_string(i));
        EXPECT_EQ(s.inPlay, t.inPlay);
        EXPECT_EQ(s.moving, t.moving);
        // Bit for bit: compared as the floats' bytes, not as numbers.
        for (auto field :
             {&Stone::x, &Stone::y, &Stone::speed, &Stone::vx, &Stone::vy, &Stone::glide, &Stone::spinFrame})
            EXPECT_EQ(std::memcmp(&(s.*field), &(t.*field), sizeof(float)), 0)
                << s.*field << " vs " << t.*field;
        EXPECT_EQ(s.team, t.team);
        EXPECT_EQ(s.removalTimer, t.removalTimer);
    }
    // The field checks above say which value went wrong; this one also holds the digest itself to
    // the same answer for both states.
    EXPECT_EQ(StonesDigest(a), StonesDigest(b));
}

// Detail 0 works as a wildcard, so an event cannot be asked for by a detail of exactly 0.
bool HasEvent(const RuleEvents& e, uint8_t kind, uint8_t detail) {
    for (int i = 0; i < e.count; i++)
        if (e.list[i].kind == kind && (detail == 0 || e.list[i].detail == detail)) return true;
    return false;
}

const ShotCase kCases[] = {
    {"DrawToTheButton", 1, 9.6f, 14.0f, 119.0f, 1742.0f, {}, {}, 0, EventStoneAtRest, 0},
    {"GuardShortOfTheHouse", 1, 8.0f, 14.0f, 119.0f, 1600.0f, {}, {}, 0, EventStoneAtRest, 0},
    {"TakeOutOfAStoneOnTheButton",
     2,
     18.0f,
     14.0f,
     119.0f,
     1742.0f,
     {{0, 1, 119.0f, 1742.0f}},
     {},
     0,
     EventStoneHit,
     0},
    {"ComeAroundWithSpinLeft",
     3,
     9.6f,
     8.0f,
     100.0f,
     1742.0f,
     {{0, 1, 119.0f, 1650.0f}, {1, 0, 140.0f, 1700.0f}},
     {},
     0,
     EventStoneAtRest,
     0},
    {"ComeAroundWithSpinRight",
     3,
     9.6f,
     20.0f,
     140.0f,
     1742.0f,
     {{0, 1, 119.0f, 1650.0f}},
     {},
     0,
     EventStoneAtRest,
     0},
    {"SweptStraightThenLeftThenStopped",
     1,
     9.0f,
     14.0f,
     119.0f,
     1742.0f,
     {},
     {{4, ControlTap, 2}, {30, ControlTap, 1}, {60, ControlTap, 0}},
     0,
     EventBrushPress,
     0},
    {"SliderMovedThenSweptRight",
     1,
     9.0f,
     17.0f,
     119.0f,
     1742.0f,
     {},
     {{3, ControlStrength, 10}, {8, ControlTap, 3}, {12, ControlStrength, 60}, {20, ControlTap, 3}},
     0,
     EventBrushStroke,
     0},
    // The slider's two end rows, each pressed twice, around a sweep straight then right.
    {"SliderAtBothEnds",
     1,
     9.0f,
     14.0f,
     119.0f,
     1742.0f,
     {},
     {{3, ControlStrength, -8},
      {6, ControlTap, 2},
      {12, ControlStrength, 77},
      {20, ControlStrength, -8},
      {26, ControlTap, 3},
      {30, ControlStrength, 77}},
     0,
     EventBrushStroke,
     0},
    // The set-up's limits: the least spin, the aim marker's top left corner and the weakest power
    // the gauge throws (5.1 passed on the way down, less the offset), swept from the slider's end.
    {"LeastSpinTopLeftAimWeakestPower",
     1,
     0.099946022f,
     5.0f,
     23.0f,
     1472.0f,
     {},
     {{1, ControlTap, 1}, {2, ControlStrength, 77}},
     0,
     EventStoneOut,
     OutShortOfHog},
    // The most spin, the marker's bottom right corner and the strongest power the gauge throws.
    {"MostSpinBottomRightAimStrongestPower",
     1,
     18.9000034f,
     23.0f,
     216.0f,
     1824.0f,
     {},
     {{2, ControlStrength, -8}, {4, ControlTap, 3}},
     0,
     EventStoneOut,
     0},
    {"ComputerSweepsStraight",
     2,
     9.0f,
     14.0f,
     119.0f,
     1742.0f,
     {{0, 1, 80.0f, 1760.0f}},
     {},
     SweepStraight,
     EventBrushPress,
     0},
    // The computer's preset sweeping at the slider's two ends.
    {"ComputerSweepsLeftAtMin", 2, 9.0f, 20.0f, 119.0f, 1742.0f, {}, {}, SweepLeft, EventBrushPress, 0, 69},
    {"ComputerSweepsRightAtMax", 2, 9.0f, 8.0f, 119.0f, 1742.0f, {}, {}, SweepRight, EventBrushPress, 0, 0},
    {"GuardRulePutsTheGuardBack",
     3,
     18.0f,
     14.0f,
     119.0f,
     1600.0f,
     {{1, 1, 119.0f, 1600.0f}},
     {},
     0,
     EventGuardRestored,
     0},
    {"ThroughTheBackLine", 1, 16.0f, 14.0f, 119.0f, 1742.0f, {}, {}, 0, EventStoneOut, OutBackLine},
    {"OverTheSideLimit", 1, 12.0f, 14.0f, 228.0f, 1800.0f, {}, {}, 0, EventStoneOut, OutSideLimit},
    {"ShortOfTheHogLine", 1, 2.0f, 14.0f, 119.0f, 1742.0f, {}, {}, 0, EventStoneOut, OutShortOfHog},
    {"FullHouseHitFromTheFifteenthStone",
     15,
     14.0f,
     14.0f,
     119.0f,
     1742.0f,
     {{0, 0, 119.0f, 1742.0f},
      {1, 1, 103.0f, 1742.0f},
      {2, 0, 135.0f, 1742.0f},
      {3, 1, 119.0f, 1726.0f},
      {4, 0, 119.0f, 1758.0f},
      {5, 1, 87.0f, 1742.0f},
      {6, 0, 151.0f, 1742.0f},
      {7, 1, 103.0f, 1710.0f},
      {8, 0, 135.0f, 1710.0f},
      {9, 1, 103.0f, 1774.0f},
      {10, 0, 135.0f, 1774.0f},
      {11, 1, 119.0f, 1790.0f},
      {12, 0, 119.0f, 1694.0f},
      {13, 1, 71.0f, 1742.0f}},
     {},
     0,
     EventStoneHit,
     0},
};

// GoogleTest builds a new fixture object for each case, so no two cases share a dir.
struct ScreenAgainstHeadless : ::testing::TestWithParam<ShotCase> {
    test::ScratchDir dir;
};

}  // namespace

TEST_P(ScreenAgainstHeadless, SameStonesEventsAndRecord) {
    const ShotCase& c = GetParam();
    ASSERT_TRUE(StartOnGameFolder(dir)) << "no game folder at " << GLISSARA_GAMEDIR;
    MatchStateRecord& m = MatchState;
    m.GameMode = TwoPlayer;
    m.EndCount = 7;
    m.HumanTurn = 1;
    PrepareShot(c.deliveryNumber, 0, c.power, c.spin, c.aimX, c.aimY);
    for (const PlacedStone& s : c.stones) PlaceStone(s.slot, s.team, s.x, s.y);
    if (c.computerSweep) {
        SetComputerSweep(c.computerSweep, c.computerStrength);
        Computer.shot = ComputerShotRecord{c.aimX, c.aimY, c.spin, c.power};
    }
    const MatchStateRecord start = m;

    // On screen.
    DeliverStone(c.computerSweep ? 1 : 0);
    ASSERT_EQ(m.ShotPhase, RunningPhase);
    const int releaseTicks = LiveMatch.DeliveryCapture.tick;
    ShotRecord expected = PlainShot(c.spin, c.aimX, c.aimY, c.power);
    if (c.computerSweep) {
        expected.presetSweep = 1;
        expected.sweep = SweepFieldsOf(start);
    }
    size_t next = 0;
    for (int tick = 0; !LiveMatch.DeliveryCapture.done && tick < 3000; tick++) {
        const PenAction* action = next < c.pen.size() ? &c.pen[next] : nullptr;
        if (action && action->kind == ControlTap && action->tick == tick + 1) {
            MouseManage(WM_LBUTTONDOWN,
                        (LPARAM)(kPadCentre[action->value][0] | (kPadCentre[action->value][1] << 16)));
        } else if (action && action->tick == tick) {
            if (action->kind == ControlTap) {
                MouseManage(WM_LBUTTONUP,
                            (LPARAM)(kPadCentre[action->value][0] | (kPadCentre[action->value][1] << 16)));
            } else {
                MouseManage(WM_LBUTTONDOWN, (LPARAM)(190 | ((action->value + 63) << 16)));
            }
            ASSERT_TRUE(AddShotControl(&expected, releaseTicks + tick, ControlTaken(*action)));
            next++;
        }
        RunningTick();
        if (action && action->kind == ControlStrength && action->tick == tick) MouseManage(WM_LBUTTONUP, 0);
    }
    ASSERT_TRUE(LiveMatch.DeliveryCapture.done) << "the delivery did not come to rest";
    ASSERT_EQ(next, c.pen.size());
    EXPECT_TRUE(LiveMatch.DeliveryCapture.exact);

    // The capture is the record the pen made.
    const ShotRecord& captured = LiveMatch.DeliveryCapture.shot;
    EXPECT_EQ(captured.spin, expected.spin);
    EXPECT_EQ(captured.aimX, expected.aimX);
    EXPECT_EQ(captured.aimY, expected.aimY);
    EXPECT_EQ(captured.power, expected.power);
    EXPECT_EQ(captured.presetSweep, expected.presetSweep);
    EXPECT_EQ(captured.sweep.mode, expected.sweep.mode);
    EXPECT_EQ(captured.sweep.strength, expected.sweep.strength);
    EXPECT_EQ(captured.sweep.boost, expected.sweep.boost);
    EXPECT_EQ(captured.sweep.drift, expected.sweep.drift);
    ASSERT_EQ(captured.controlCount, expected.controlCount);
    for (int i = 0; i < expected.controlCount; i++) {
        EXPECT_EQ(captured.controls[i].tick, expected.controls[i].tick) << "control " << i;
        EXPECT_EQ(captured.controls[i].control.kind, expected.controls[i].control.kind) << "control " << i;
        EXPECT_EQ(captured.controls[i].control.value, expected.controls[i].control.value) << "control " << i;
    }
    EXPECT_TRUE(ShotRecordValid(expected));
    EXPECT_TRUE(ShotRecordValid(captured)) << "the capture holds a value the rules never use";
    EXPECT_FALSE(LiveMatch.DeliveryCapture.refused);

    // Headless, from the match as it stood before the release, with the pen's record.
    MatchStateRecord headless = start;
    static RuleEvents events;
    ClearRuleEvents(&events);
    HeadlessDeliveryResult result;
    PlayShot(headless, LiveMatch.MatchRulesData, expected, 0, &result, &events);
    ASSERT_EQ(result.completed, 1);
    EXPECT_EQ(result.releaseTicks, releaseTicks);
    ExpectSameStones(headless, LiveMatch.DeliveryCapture.after);

    EXPECT_EQ(events.dropped, 0);
    EXPECT_EQ(LiveMatch.DeliveryCapture.events.dropped, 0);
    EXPECT_EQ(Describe(events), Describe(LiveMatch.DeliveryCapture.events));
    EXPECT_TRUE(HasEvent(events, c.expectKind, c.expectDetail)) << Describe(events);
}

INSTANTIATE_TEST_SUITE_P(Shots, ScreenAgainstHeadless, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ShotCase>& info) {
                             // The name becomes the end of the test's name, so case names must be
                             // unique and free of spaces and punctuation.
                             return std::string(info.param.name);
                         });

// A record that plays differently must show in the digest: one tenth more power moves the stone.
TEST(ShotRecords, TheDigestSeesATenthOfPower) {
    RulesData data = BuiltInRulesData();
    MatchStateRecord m{};
    m.DeliveryNumber = 1;
    m.EndCount = 7;
    PrepareDelivery(m);
    // Copied after PrepareDelivery, so the two matches differ in nothing but the power, 9.6
    // against 9.7.
    MatchStateRecord n = m;
    HeadlessDeliveryResult r;
    PlayShot(m, data, PlainShot(14.0f, 119.0f, 1742.0f, 9.6f), 0, &r, nullptr);
    PlayShot(n, data, PlainShot(14.0f, 119.0f, 1742.0f, 9.7f), 0, &r, nullptr);
    EXPECT_NE(StonesDigest(m), StonesDigest(n));
    // A third match built from nothing with the first power must give the first digest again;
    // otherwise the difference above could come from runs that do not repeat.
    MatchStateRecord again{};
    again.DeliveryNumber = 1;
    again.EndCount = 7;
    PrepareDelivery(again);
    PlayShot(again, data, PlainShot(14.0f, 119.0f, 1742.0f, 9.6f), 0, &r, nullptr);
    EXPECT_EQ(StonesDigest(m), StonesDigest(again));
}

// The record's checks: each value just outside its range, and controls out of order or malformed.
TEST(ShotRecords, RecordsOutsideTheRulesRangesAreRefused) {
    const ShotRecord good = PlainShot(14.0f, 119.0f, 1742.0f, 9.6f);
    // The base record has to pass, or the refusals below would say nothing about the one value
    // each row spoils.
    ASSERT_TRUE(ShotRecordValid(good));
    struct Bad {
        const char* what;
        void (*spoil)(ShotRecord*);
    };
    const Bad bad[] = {
        {"spin below", [](ShotRecord* s) { s->spin = 4.99f; }},
        {"spin above", [](ShotRecord* s) { s->spin = 23.01f; }},
        {"aim x NaN", [](ShotRecord* s) { s->aimX = std::nanf(""); }},
        {"aim y below", [](ShotRecord* s) { s->aimY = 999.0f; }},
        {"power infinite", [](ShotRecord* s) { s->power = INFINITY; }},
        {"power above", [](ShotRecord* s) { s->power = 24.0f; }},
        {"preset strength", [](ShotRecord* s) { s->presetSweep = 1, s->sweep.strength = 70; }},
        {"preset flag", [](ShotRecord* s) { s->presetSweep = 2; }},
        {"controls out of order",
         [](ShotRecord* s) {
             // Both controls carry tick 10, so the ticks must strictly rise; an equal pair is
             // already out of order.
             s->controlCount = 2;
             s->controls[0] = ShotControl{10, {ControlTap, 1}};
             s->controls[1] = ShotControl{10, {ControlTap, 2}};
         }},
        {"tap of no button",
         [](ShotRecord* s) {
             // The buttons are 0 to 3, which makes 4 the first value past them.
             s->controlCount = 1, s->controls[0] = ShotControl{3, {ControlTap, 4}};
         }},
        {"strength past MIN",
         [](ShotRecord* s) {
             s->controlCount = 1, s->controls[0] = ShotControl{3, {ControlStrength, 70}};
         }},
        {"empty control",
         [](ShotRecord* s) {
             s->controlCount = 1, s->controls[0] = ShotControl{3, {ControlNone, 0}};
         }},
        {"negative tick",
         [](ShotRecord* s) {
             s->controlCount = 1, s->controls[0] = ShotControl{-1, {ControlTap, 0}};
         }},
        {"count past the end", [](ShotRecord* s) { s->controlCount = kMaxShotControls + 1; }},
    };
    static ShotRecord spoiled;
    for (const Bad& b : bad) {
        // Starts over from the good record, so that one row's damage does not carry into the next.
        spoiled = good;
        b.spoil(&spoiled);
        EXPECT_FALSE(ShotRecordValid(spoiled)) << b.what;
    }
    // Fills the record to exactly kMaxShotControls with rising ticks, which must be accepted. The
    // add after that must be refused and leave the record valid: had it raised the count, the
    // check would fail as in the "count past the end" row.
    spoiled = good;
    for (int i = 0; i < kMaxShotControls; i++)
        ASSERT_TRUE(AddShotControl(&spoiled, i, SweepControl{ControlTap, 0}));
    EXPECT_FALSE(AddShotControl(&spoiled, kMaxShotControls, SweepControl{ControlTap, 0})) << "a full record";
    EXPECT_TRUE(ShotRecordValid(spoiled));
}

// The capture checks the set-up it is handed where it is made: a spin no panel can set is marked
// as a fault there, not first by a reader of the log or the other device.
TEST(ShotRecords, ACaptureHandedASetUpOutOfRangeMarksItRefused) {
    const struct {
        float spin;
        bool refused;
    } cases[] = {{kShotSpinMin, false}, {kShotSpinMin - 0.01f, true}, {std::nanf(""), true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.spin);
        ResetMatch();
        PrepareShot(1, 0, 9.6f, c.spin, 119.0f, 1742.0f);
        BeginDeliveryCapture(0);
        EXPECT_EQ(LiveMatch.DeliveryCapture.refused, c.refused ? 1 : 0);
    }
}

// What the other device receives of a delivery swept at both ends of the slider: the capture,
// sent as a release with all its sweeping and a rest with the digest, is read and taken by the
// checks a received delivery must pass, and plays the stones the screen left.
TEST(ShotRecords, ADeliverySweptAtTheSlidersEndsPassesTheOtherDevicesChecks) {
    test::ScratchDir dir;
    ASSERT_TRUE(StartOnGameFolder(dir)) << "no game folder at " << GLISSARA_GAMEDIR;
    MatchStateRecord& m = MatchState;
    m.GameMode = TwoPlayer;
    m.EndCount = 7;
    m.HumanTurn = 1;
    PrepareShot(1, 0, 9.0f, 14.0f, 119.0f, 1742.0f);
    const MatchStateRecord start = m;
    DeliverStone(0);
    // The slider's top row on running tick 3, its bottom row on tick 12.
    for (int tick = 0; !LiveMatch.DeliveryCapture.done && tick < 3000; tick++) {
        const int row = tick == 3 ? 55 : tick == 12 ? 140 : 0;
        if (row) MouseManage(WM_LBUTTONDOWN, (LPARAM)(190 | (row << 16)));
        RunningTick();
        if (row) MouseManage(WM_LBUTTONUP, 0);
    }
    const DeliveryCaptureRecord& c = LiveMatch.DeliveryCapture;
    ASSERT_TRUE(c.done) << "the delivery did not come to rest";
    ASSERT_EQ(c.shot.controlCount, 2);

    OnlineMessage sent[2] = {};
    sent[0].kind = OnlineRelease;
    sent[0].shot = c.shot;
    sent[0].through = c.tick - 1;
    sent[1].kind = OnlineRest;
    sent[1].digest = StonesDigest(c.after);
    static JsonLineRecord json;
    static OnlineMessage read;
    static OnlineIncoming incoming;
    ClearOnlineIncoming(&incoming);
    for (OnlineMessage& message : sent) {
        message.end = start.CurrentEnd;
        message.delivery = start.DeliveryNumber;
        message.team = start.TeamToDeliver;
        char text[kOnlineMessageText], why[200] = "";
        const size_t length = FormatOnlineMessage(message, text, sizeof text);
        ASSERT_GT(length, 0u);
        ASSERT_TRUE(ReadOnlineMessage(text, length, &json, &read, why, sizeof why)) << why;
        ASSERT_TRUE(TakeOnlineDelivery(&incoming, read, start, start.TeamToDeliver, why, sizeof why)) << why;
    }
    ASSERT_TRUE(incoming.complete);
    MatchStateRecord there = start;
    HeadlessDeliveryResult result;
    PlayShot(there, LiveMatch.MatchRulesData, incoming.shot, 0, &result, nullptr);
    ASSERT_EQ(result.completed, 1);
    EXPECT_EQ(StonesDigest(there), incoming.digest);
}
