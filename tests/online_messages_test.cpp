// The online match's messages: every kind back from its text as written, a table of messages a
// device must refuse, and a delivery streamed in pieces taken whole only in turn and in order.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "online/online_messages.h"
#include "rules/match_progress.h"

namespace {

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
        {R"({"kind":"setUp","version":3,"ends":5,"drawSeed":1})", "version is out of range"},
        {"{\"kind\":\"release\"," + where + ",\"shot\":{\"spin\":14,\"aimX\":119,\"aimY\":1742,\"power\":30,"
                                               "\"controls\":[]},\"through\":3}",
         "shot.power is out of range"},
        {"{\"kind\":\"release\"," + where + ",\"shot\":{\"spin\":4.9,\"aimX\":119,\"aimY\":1742,\"power\":9,"
                                               "\"controls\":[]},\"through\":3}",
         "shot.spin is out of range"},
        {"{\"kind\":\"release\"," + where + ",\"shot\":{\"spin\":14,\"aimX\":119,\"aimY\":1742,\"power\":9,"
                                               "\"sweep\":{\"mode\":1,\"sweeperOne\":1,\"sweeperTwo\":1,"
                                               "\"strength\":3,\"boost\":0,\"drift\":0},\"controls\":[]},"
                                               "\"through\":3}",
         "no preset sweeping"},
        {R"({"kind":"release","end":11,"delivery":1,"team":1,)" + shot + ",\"through\":3}", "end is out of range"},
        {R"({"kind":"release","end":1,"delivery":17,"team":1,)" + shot + ",\"through\":3}",
         "delivery is out of range"},
        {"{\"kind\":\"sweep\"," + where + ",\"controls\":[[5,\"tap\",4]],\"through\":9}", "a value is out of range"},
        {"{\"kind\":\"sweep\"," + where + ",\"controls\":[[5,\"kick\",1]],\"through\":9}", "neither"},
        {"{\"kind\":\"sweep\"," + where + ",\"controls\":[[5,\"tap\",1],[5,\"tap\",2]],\"through\":9}",
         "not in tick order"},
        {"{\"kind\":\"rest\"," + where + ",\"controls\":[],\"digest\":\"12\"}", "digest is not 16 hex digits"},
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
    auto sweep = Delivery(OnlineSweep, 0, 1, 1);
    AddShotControl(&sweep->shot, 30, SweepControl{ControlTap, 2});  // refused: tick 30 is complete
    auto sweepGood = Delivery(OnlineSweep, 0, 1, 1);
    AddShotControl(&sweepGood->shot, 31, SweepControl{ControlTap, 3});
    AddShotControl(&sweepGood->shot, 64, SweepControl{ControlTap, 0});
    sweepGood->through = 80;
    auto backwards = Delivery(OnlineSweep, 0, 1, 1);
    backwards->through = 79;
    auto rest = Delivery(OnlineRest, 0, 1, 1);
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
        if (s.fault) EXPECT_NE(std::string(fault).find(s.fault), std::string::npos) << fault;
    }
    EXPECT_TRUE(incoming->complete);
    EXPECT_EQ(incoming->digest, 77u);
    ExpectSameShot(incoming->shot, whole);
}
