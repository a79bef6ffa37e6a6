// The online match's messages: every kind back from its text as written, a table of messages a
// device must refuse, a delivery streamed in pieces taken whole only in turn and in order, the
// pieces' text giving back the sweeping as captured, and a whole match's bytes in the room.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "codec/online_messages.h"
#include "rules/match_progress.h"
#include "rules/play_shot.h"

namespace {

// A length of 0 counts as a failure to write. The check is an EXPECT because an ASSERT may stand
// only in a function that returns nothing.
std::string Text(const OnlineMessage& m) {
    char text[kOnlineMessageText];
    size_t n = FormatOnlineMessage(m, text, sizeof text);
    EXPECT_GT(n, 0u) << "kind " << (int)m.kind;
    return std::string(text, n);
}

struct Read {
    int ok;
    std::string error;
    std::unique_ptr<OnlineMessage> message{new OnlineMessage};
};

// The JSON record is working space for the parse and is gone on return, so whatever the tests read
// from message must not depend on it. The error starts empty, so that a success shows no stray
// text.
Read ReadText(const std::string& text) {
    auto json = std::make_unique<JsonLineRecord>();
    Read r;
    char error[200] = "";
    r.ok = ReadOnlineMessage(text.data(), text.size(), json.get(), r.message.get(), error, sizeof error);
    r.error = error;
    return r;
}

std::unique_ptr<OnlineMessage> Delivery(uint8_t kind, uint8_t end, uint8_t delivery, uint8_t team) {
    auto m = std::make_unique<OnlineMessage>();
    // Everything not set below is zero, so the shot starts with no controls, and through and
    // digest start at 0.
    std::memset(m.get(), 0, sizeof *m);
    m->kind = kind;
    m->end = end;
    m->delivery = delivery;
    m->team = team;
    return m;
}

void ExpectSameShot(const ShotRecord& a, const ShotRecord& b) {
    EXPECT_EQ(a.spin, b.spin);
    EXPECT_EQ(a.aimX, b.aimX);
    EXPECT_EQ(a.aimY, b.aimY);
    EXPECT_EQ(a.power, b.power);
    ASSERT_EQ(a.controlCount, b.controlCount);
    for (int32_t i = 0; i < a.controlCount; i++) {
        EXPECT_EQ(a.controls[i].tick, b.controls[i].tick) << i;
        EXPECT_EQ(a.controls[i].control.kind, b.controls[i].control.kind) << i;
        EXPECT_EQ(a.controls[i].control.value, b.controls[i].control.value) << i;
    }
}

}  // namespace

TEST(OnlineMessages, EveryKindReadsBackAsWritten) {
    auto setUp = std::make_unique<OnlineMessage>();
    std::memset(setUp.get(), 0, sizeof *setUp);
    setUp->kind = OnlineSetUp;
    setUp->ends = 10;
    setUp->drawSeed = 4294967295u;
    Read r = ReadText(Text(*setUp));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.message->ends, 10);
    EXPECT_EQ(r.message->drawSeed, 4294967295u);

    auto release = Delivery(OnlineRelease, 9, 16, 1);
    release->shot = PlainShot(16.5f, 106.25f, 1721.0f, 9.9999695f);
    AddShotControl(&release->shot, 3, SweepControl{ControlTap, 2});
    release->through = 40;
    r = ReadText(Text(*release));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.message->end, 9);
    EXPECT_EQ(r.message->delivery, 16);
    EXPECT_EQ(r.message->team, 1);
    EXPECT_EQ(r.message->through, 40);
    ExpectSameShot(r.message->shot, release->shot);

    auto rest = Delivery(OnlineRest, 0, 1, 0);
    AddShotControl(&rest->shot, 41, SweepControl{ControlStrength, 69});
    rest->digest = 0xa1f50e7171529ddfull;
    r = ReadText(Text(*rest));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.message->digest, 0xa1f50e7171529ddfull);
    ExpectSameShot(r.message->shot, rest->shot);

    auto stop = std::make_unique<OnlineMessage>();
    std::memset(stop.get(), 0, sizeof *stop);
    stop->kind = OnlineStop;
    stop->stop = OnlineStopStonesDiffer;
    stop->end = 2;
    stop->delivery = 7;
    stop->team = 1;
    EXPECT_EQ(Text(*stop), R"({"kind":"stop","reason":"stonesDiffer","end":3,"delivery":7,"team":1})");
    r = ReadText(Text(*stop));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.message->stop, OnlineStopStonesDiffer);
    EXPECT_EQ(r.message->end, 2);
    EXPECT_EQ(r.message->delivery, 7);
    // A stop of no reason this version knows is not sent.
    stop->stop = 0;
    char unsent[kOnlineMessageText];
    EXPECT_EQ(FormatOnlineMessage(*stop, unsent, sizeof unsent), 0u);
}

TEST(OnlineMessages, MessagesNoScreenCouldSendAreRefused) {
    const std::string shot = R"("shot":{"spin":14,"aimX":119,"aimY":1742,"power":9.6,"controls":[]})";
    const std::string where = R"("end":1,"delivery":1,"team":1)";
    const std::string release = R"({"kind":"release","version":2,)";
    struct Case {
        std::string text;
        const char* error;
    };
    const Case cases[] = {
        {"{\"kind\":", "not JSON"},
        {"[1,2]", "not an object"},
        {R"({"kind":"teleport"})", "kind is not one this version knows"},
        {R"({"kind":"setUp","version":2,"ends":2,"drawSeed":1})", "ends is out of range"},
        {R"({"kind":"setUp","version":2,"ends":11,"drawSeed":1})", "ends is out of range"},
        {R"({"kind":"setUp","version":1,"ends":5,"drawSeed":1})",
         "the other device speaks version 1 of online play; this game needs version 2"},
        {R"({"kind":"setUp","version":3,"ends":5,"drawSeed":1})", "speaks version 3"},
        {R"({"kind":"release","end":1,"delivery":1,"team":1,)" + shot + ",\"through\":3}", "speaks version 1"},
        {release + where + ",\"shot\":{\"spin\":14,\"aimX\":119,\"aimY\":1742,\"power\":30,"
                                               "\"controls\":[]},\"through\":3}",
         "shot.power is out of range"},
        {release + where + ",\"shot\":{\"spin\":4.9,\"aimX\":119,\"aimY\":1742,\"power\":9,"
                                               "\"controls\":[]},\"through\":3}",
         "shot.spin is out of range"},
        {release + where + ",\"shot\":{\"spin\":14,\"aimX\":119,\"aimY\":1742,\"power\":9,"
                                               "\"sweep\":{\"mode\":1,\"sweeperOne\":1,\"sweeperTwo\":1,"
                                               "\"strength\":3,\"boost\":0,\"drift\":0},\"controls\":[]},"
                                               "\"through\":3}",
         "no preset sweeping"},
        {release + R"("end":11,"delivery":1,"team":1,)" + shot + ",\"through\":3}", "end is out of range"},
        {release + R"("end":1,"delivery":17,"team":1,)" + shot + ",\"through\":3}",
         "delivery is out of range"},
        {R"({"kind":"sweep","ticks":"5#~"})", "neither a count nor a control"},
        {R"({"kind":"sweep","ticks":"5\"#"})", "neither a count nor a control"},
        {R"({"kind":"sweep","ticks":""})", "a piece of no tick"},
        {R"({"kind":"sweep","ticks":"05#"})", "a count starts with 0"},
        {R"({"kind":"sweep","ticks":"99999999999999999999"})", "more than a piece speaks for"},
        {R"({"kind":"sweep","ticks":[[5,"tap",1]]})", "ticks is not a string"},
        {R"({"kind":"sweep","ticks":")" + std::string(kOnlineControlsAPiece + 1, 'A') + "\"}",
         "too many controls in one piece"},
        {"{\"kind\":\"rest\"," + where + ",\"ticks\":\"\",\"digest\":\"12\"}", "digest is not 16 hex digits"},
        {"{\"kind\":\"digest\"," + where + ",\"digest\":\"0123456789ABCDEF\"}", "digest is not 16 hex digits"},
        {"{\"kind\":\"stop\",\"reason\":\"" + std::string(5000, 'x') + "\"}", "too long"},
        // A stop is a code: words of the other device's are never taken.
        {"{\"kind\":\"stop\",\"reason\":\"Blue resigned\"," + where + "}", "reason is not one this version knows"},
        {R"({"kind":"stop","reason":"away"})", "missing"},
    };
    for (const Case& c : cases) {
        Read r = ReadText(c.text);
        EXPECT_FALSE(r.ok) << c.text.substr(0, 120);
        EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error << " for " << c.text.substr(0, 120);
    }
}

// A delivery in four pieces, as the thrower's device sends it while the stone runs.
TEST(OnlineMessages, AStreamedDeliveryIsTakenWholeOnlyInTurnAndInOrder) {
    auto m = std::make_unique<MatchStateRecord>();
    BeginMatch(*m, TwoPlayer, 3, 1);
    ASSERT_EQ(m->TeamToDeliver, 1);
    ShotRecord whole = PlainShot(12.0f, 110.0f, 1740.0f, 9.5f);
    for (int32_t t : {2, 31, 64, 90}) AddShotControl(&whole, t, SweepControl{ControlTap, (int32_t)(t % 4)});
    AddShotControl(&whole, 120, SweepControl{ControlStrength, 12});

    auto release = Delivery(OnlineRelease, 0, 1, 1);
    release->shot = PlainShot(12.0f, 110.0f, 1740.0f, 9.5f);
    AddShotControl(&release->shot, 2, SweepControl{ControlTap, 2});
    release->through = 30;
    // In memory a piece says the first tick it speaks for (its text leaves that out).
    auto sweep = Delivery(OnlineSweep, 0, 1, 1);
    sweep->from = 31;
    AddShotControl(&sweep->shot, 30, SweepControl{ControlTap, 2});  // refused: tick 30 is complete
    auto sweepGood = Delivery(OnlineSweep, 0, 1, 1);
    sweepGood->from = 31;
    AddShotControl(&sweepGood->shot, 31, SweepControl{ControlTap, 3});
    AddShotControl(&sweepGood->shot, 64, SweepControl{ControlTap, 0});
    sweepGood->through = 80;
    auto backwards = Delivery(OnlineSweep, 0, 1, 1);
    backwards->from = 81;
    backwards->through = 79;
    auto rest = Delivery(OnlineRest, 0, 1, 1);
    rest->from = 81;
    AddShotControl(&rest->shot, 90, SweepControl{ControlTap, 2});
    AddShotControl(&rest->shot, 120, SweepControl{ControlStrength, 12});
    rest->digest = 77;

    auto incoming = std::make_unique<OnlineIncoming>();
    ClearOnlineIncoming(incoming.get());
    char fault[160];
    struct Step {
        const OnlineMessage* message;
        uint8_t remoteTeam;
        int taken;
        const char* fault;
    };
    auto wrongDelivery = Delivery(OnlineRelease, 0, 2, 1);
    wrongDelivery->shot = release->shot;
    auto otherTeam = Delivery(OnlineRelease, 0, 1, 0);
    otherTeam->shot = release->shot;
    const Step steps[] = {
        {sweepGood.get(), 1, 0, "no delivery under way"},
        {otherTeam.get(), 1, 0, "the other team's stone"},
        {wrongDelivery.get(), 1, 0, "out of turn"},
        {release.get(), 0, 0, "the other team's stone"},
        {release.get(), 1, 1, nullptr},
        {release.get(), 1, 0, "began before the last one ended"},
        {sweep.get(), 1, 0, "already complete"},
        {sweepGood.get(), 1, 1, nullptr},
        {backwards.get(), 1, 0, "back in time"},
        {rest.get(), 1, 1, nullptr},
        {rest.get(), 1, 0, "no delivery under way"},
    };
    for (const Step& s : steps) {
        fault[0] = 0;
        EXPECT_EQ(TakeOnlineDelivery(incoming.get(), *s.message, *m, s.remoteTeam, fault, sizeof fault), s.taken)
            << "kind " << (int)s.message->kind << ": " << fault;
        if (s.fault) {
            EXPECT_NE(std::string(fault).find(s.fault), std::string::npos) << fault;
        }
    }
    EXPECT_TRUE(incoming->complete);
    EXPECT_EQ(incoming->digest, 77u);
    ExpectSameShot(incoming->shot, whole);
}

namespace {

// A delivery streamed as the thrower's device does, a tick every 50 ms (the running phase's pace):
// each piece through its text into the other device's delivery. Returns the bytes of the texts.
size_t StreamThroughText(const ShotRecord& whole, int32_t ticks, const MatchStateRecord& m, OnlineIncoming* in,
                         int* messages) {
    auto capture = std::make_unique<ShotRecord>(whole);
    capture->controlCount = 0;
    auto piece = std::make_unique<OnlineMessage>();
    auto json = std::make_unique<JsonLineRecord>();
    auto read = std::make_unique<OnlineMessage>();
    OnlinePiecesSent sent{};
    size_t bytes = 0;
    char text[kOnlineMessageText], error[200], fault[160];
    auto send = [&](OnlineMessage* p) {
        p->end = m.CurrentEnd;
        p->delivery = m.DeliveryNumber;
        p->team = m.TeamToDeliver;
        size_t n = FormatOnlineMessage(*p, text, sizeof text);
        ASSERT_GT(n, 0u) << "kind " << (int)p->kind;
        bytes += n;
        ++*messages;
        ASSERT_TRUE(ReadOnlineMessage(text, n, json.get(), read.get(), error, sizeof error))
            << error << ": " << std::string(text, n);
        ASSERT_TRUE(TakeOnlineDelivery(in, *read, m, m.TeamToDeliver, fault, sizeof fault))
            << fault << ": " << std::string(text, n);
        if (p->kind != OnlineRest) {
            EXPECT_EQ(in->through, p->through) << std::string(text, n);
        }
    };
    int32_t next = 0;
    for (int32_t tick = 0; tick < ticks; tick++) {
        if (next < whole.controlCount && whole.controls[next].tick == tick)
            AddShotControl(capture.get(), tick, whole.controls[next++].control);
        const int64_t now = (int64_t)(tick + 1) * 50;
        if (tick == 0) {
            OnlineReleasePiece(*capture, tick + 1, now, &sent, piece.get());
            send(piece.get());
        } else if (OnlineSweepPiece(*capture, tick + 1, now, &sent, piece.get())) {
            send(piece.get());
        }
        if (::testing::Test::HasFatalFailure()) return bytes;
    }
    OnlineRestPiece(*capture, &sent, piece.get());
    piece->digest = 0x0123456789abcdefull;
    send(piece.get());
    return bytes;
}

// Swept every tick from the release: a tap at the first, then the slider moved each tick.
std::unique_ptr<ShotRecord> SweptEveryTick(float power, int32_t ticks) {
    auto shot = std::make_unique<ShotRecord>(PlainShot(14.0f, 120.0f, 1745.0f, power));
    AddShotControl(shot.get(), 0, SweepControl{ControlTap, 2});
    for (int32_t t = 1; t < ticks && t < kMaxShotControls; t++)
        AddShotControl(shot.get(), t, SweepControl{ControlStrength, t % 2});
    return shot;
}

}  // namespace

// Every control the screens make, quiet stretches, pieces cut by time and by their size: the other
// device ends with the record exactly as the thrower's device captured it.
TEST(OnlineMessages, PiecesReadFromTheirTextGiveBackTheSweepingAsCaptured) {
    auto m = std::make_unique<MatchStateRecord>();
    BeginMatch(*m, TwoPlayer, 3, 1);
    auto whole = std::make_unique<ShotRecord>(PlainShot(12.0f, 110.0f, 1740.0f, 9.5f));
    int32_t t = 0;
    for (int v = 0; v < 70; v++) AddShotControl(whole.get(), t++, SweepControl{ControlStrength, v});
    for (int v = 0; v < 4; v++) AddShotControl(whole.get(), t++, SweepControl{ControlTap, v});
    t += 333;  // a quiet stretch longer than a piece's time
    for (int i = 0; i < 300; i++, t += 1 + i % 3) AddShotControl(whole.get(), t, SweepControl{ControlTap, i % 4});
    AddShotControl(whole.get(), t + 40, SweepControl{ControlStrength, 69});
    auto in = std::make_unique<OnlineIncoming>();
    ClearOnlineIncoming(in.get());
    int messages = 0;
    StreamThroughText(*whole, t + 60, *m, in.get(), &messages);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(in->complete);
    ExpectSameShot(in->shot, *whole);

    // A controls burst past a piece's share goes at once, whatever the time.
    OnlinePiecesSent sent{0, 10, 0, 1000};
    auto capture = std::make_unique<ShotRecord>(PlainShot(12.0f, 110.0f, 1740.0f, 9.5f));
    for (int i = 0; i < kOnlineControlsAPiece - 1; i++)
        AddShotControl(capture.get(), 11 + i, SweepControl{ControlTap, 1});
    auto piece = std::make_unique<OnlineMessage>();
    EXPECT_EQ(OnlineSweepPiece(*capture, 11 + kOnlineControlsAPiece - 1, 1001, &sent, piece.get()), 0);
    AddShotControl(capture.get(), 11 + kOnlineControlsAPiece - 1, SweepControl{ControlTap, 1});
    EXPECT_EQ(OnlineSweepPiece(*capture, 11 + kOnlineControlsAPiece, 1001, &sent, piece.get()), 1);
    EXPECT_EQ(piece->from, 11);
    EXPECT_EQ(piece->shot.controlCount, kOnlineControlsAPiece);
}

// The heaviest match a room can hold: ten ends, every delivery swept from its first tick to its
// last with the slider moved every tick (the record's limit of controls reached on the longest).
// Its whole history, the set-up and each delivery's pieces and digest, stays under 256 KiB.
TEST(OnlineMessages, TenEndsSweptEveryTickFitInAQuarterMebibyteOfHistory) {
    auto m = std::make_unique<MatchStateRecord>();
    BeginMatch(*m, TwoPlayer, 10, 1);
    const RulesData data = BuiltInRulesData();
    OnlineMessage setUp{};
    setUp.kind = OnlineSetUp;
    setUp.ends = 10;
    setUp.drawSeed = 4294967295u;
    char text[kOnlineMessageText];
    size_t bytes = FormatOnlineMessage(setUp, text, sizeof text);
    int messages = 1, longest = 0, deliveries = 0;
    auto in = std::make_unique<OnlineIncoming>();
    auto played = std::make_unique<MatchStateRecord>();
    while (deliveries < 10 * kStoneCount) {
        // Draws of rising weight: the slowest run longest under the brooms.
        const float power = 8.0f + 0.5f * (float)(deliveries % 9);
        auto probe = SweptEveryTick(power, kMaxShotControls);
        *played = *m;
        HeadlessDeliveryResult result;
        PlayShot(*played, data, *probe, 1000000, &result, nullptr);
        ASSERT_TRUE(result.completed);
        const int32_t ticks = result.releaseTicks + result.runningTicks;
        longest = std::max(longest, ticks);
        auto shot = SweptEveryTick(power, ticks);
        ClearOnlineIncoming(in.get());
        bytes += StreamThroughText(*shot, ticks, *m, in.get(), &messages);
        ASSERT_FALSE(HasFatalFailure());
        ExpectSameShot(in->shot, *shot);
        OnlineMessage digest{};
        digest.kind = OnlineDigest;
        digest.end = m->CurrentEnd;
        digest.delivery = m->DeliveryNumber;
        digest.team = m->TeamToDeliver;
        digest.digest = 0xfedcba9876543210ull;
        bytes += FormatOnlineMessage(digest, text, sizeof text);
        messages++;
        *m = *played;
        deliveries++;
        if (AdvanceMatch(*m) == MatchOver) break;
    }
    EXPECT_EQ(deliveries, 10 * kStoneCount);
    EXPECT_LT(bytes, 256u * 1024u);
    std::printf("ten ends swept every tick: %d messages, %zu bytes, the longest delivery %d ticks\n", messages,
                bytes, longest);
}
