// The limits per address, the log's limit and the metrics page alone, with the clock passed in.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "address_limits.h"
#include "log_limit.h"
#include "metrics.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
const RelayClock::time_point kStart = RelayClock::time_point{} + std::chrono::hours(1);

}  // namespace

TEST(RelayAddresses, KeysCountIpv4AloneAndIpv6ByItsSlash64) {
    const struct {
        const char* address;
        const char* key;
    } cases[] = {
        {"203.0.113.7", "203.0.113.7"},
        {"2001:db8:1:2:aaaa:bbbb:cccc:dddd", "2001:db8:1:2::/64"},
        {"2001:db8:1:2::1", "2001:db8:1:2::/64"},
        {"[2001:DB8:1:2::99]", "2001:db8:1:2::/64"},
        {"2001:db8:1:3::1", "2001:db8:1:3::/64"},
        {"::ffff:198.51.100.4", "198.51.100.4"},
        {"::1", "::/64"},
        {"", ""},
        {"203.0.113", ""},
        {"not an address", ""},
        {"2001:db8::1%eth0", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(AddressKey(c.address), c.key) << c.address;
}

TEST(RelayAddresses, AGuesserIsSlowedThenShutOutWhileAnotherAddressJoins) {
    AddressBook book;
    book.limits.failedJoins = {6, 3};  // one every 10 s after 3 at once
    book.limits.failedJoinBlock = seconds(600);
    const std::string guesser = "203.0.113.7", honest = "198.51.100.4";
    RelayClock::time_point now = kStart;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(AllowFirstMessage(book, guesser, FirstMessageKind::Join, now), "") << i;
        NoteFailedJoin(book, guesser, now);
    }
    // Budget spent: a join now is refused and blocks the address, creating rooms included.
    EXPECT_EQ(AllowFirstMessage(book, guesser, FirstMessageKind::Join, now + milliseconds(100)),
              "too many failed joins");
    EXPECT_EQ(AllowFirstMessage(book, guesser, FirstMessageKind::Create, now + seconds(30)), "too many failed joins");
    EXPECT_EQ(AllowFirstMessage(book, guesser, FirstMessageKind::Join, now + seconds(599)), "too many failed joins");
    EXPECT_EQ(AllowFirstMessage(book, honest, FirstMessageKind::Join, now + seconds(1)), "");
    // After the block, the refilled budget lets it try again.
    EXPECT_EQ(AllowFirstMessage(book, guesser, FirstMessageKind::Join, now + seconds(601)), "");

    // One who fails at the trickle's pace goes on at that pace and is never blocked.
    AddressBook paced;
    paced.limits = book.limits;
    for (int i = 0; i < 20; ++i) {
        RelayClock::time_point at = kStart + seconds(i * 10);
        ASSERT_EQ(AllowFirstMessage(paced, guesser, FirstMessageKind::Join, at), "") << i;
        NoteFailedJoin(paced, guesser, at);
    }
}

TEST(RelayAddresses, CreatesAndJoinsRefillAtTheirRate) {
    AddressBook book;
    book.limits.creates = {30, 2};
    book.limits.joins = {60, 1};
    const std::string a = "203.0.113.7";
    EXPECT_EQ(AllowFirstMessage(book, a, FirstMessageKind::Create, kStart), "");
    EXPECT_EQ(AllowFirstMessage(book, a, FirstMessageKind::Create, kStart), "");
    EXPECT_EQ(AllowFirstMessage(book, a, FirstMessageKind::Create, kStart), "too many rooms created");
    EXPECT_EQ(AllowFirstMessage(book, a, FirstMessageKind::Create, kStart + milliseconds(1900)),
              "too many rooms created");
    EXPECT_EQ(AllowFirstMessage(book, a, FirstMessageKind::Create, kStart + milliseconds(4000)), "");
    EXPECT_EQ(AllowFirstMessage(book, a, FirstMessageKind::Join, kStart), "");
    EXPECT_EQ(AllowFirstMessage(book, a, FirstMessageKind::Join, kStart + milliseconds(500)), "too many joins");
    EXPECT_EQ(AllowFirstMessage(book, a, FirstMessageKind::Join, kStart + milliseconds(1500)), "");
}

TEST(RelayAddresses, ConnectionsAreCappedAndTheBookForgetsQuietAddresses) {
    AddressBook book;
    book.limits.connections = 2;
    const std::string a = "203.0.113.7", b = "2001:db8:1:2::/64";
    EXPECT_TRUE(TakeConnection(book, a, kStart));
    EXPECT_TRUE(TakeConnection(book, a, kStart));
    EXPECT_FALSE(TakeConnection(book, a, kStart));
    EXPECT_TRUE(TakeConnection(book, b, kStart));
    ReleaseConnection(book, a, kStart);
    EXPECT_TRUE(TakeConnection(book, a, kStart));
    EXPECT_FALSE(TakeConnection(book, a, kStart));

    ReleaseConnection(book, a, kStart);
    ReleaseConnection(book, a, kStart);
    ReleaseConnection(book, a, kStart);  // one too many changes nothing
    EXPECT_EQ(AllowFirstMessage(book, b, FirstMessageKind::Create, kStart), "");
    ReleaseConnection(book, b, kStart);
    ForgetIdleAddresses(book, kStart);
    // a had nothing left; b's create bucket is not yet full again.
    EXPECT_EQ(book.addresses.count(a), 0u);
    EXPECT_EQ(book.addresses.count(b), 1u);
    ForgetIdleAddresses(book, kStart + seconds(60));
    EXPECT_TRUE(book.addresses.empty());

    AddressBook uncapped;
    uncapped.limits.connections = 0;
    for (int i = 0; i < 1000; ++i) ASSERT_TRUE(TakeConnection(uncapped, a, kStart));
}

TEST(RelayAddresses, TheClientBehindTrustedProxiesIsTheRightmostUntrusted) {
    const std::vector<std::string> proxies = {CanonicalAddress("10.0.0.1"), CanonicalAddress("2001:db8::a")};
    const struct {
        const char* header;
        const char* client;
    } cases[] = {
        {"198.51.100.4", "198.51.100.4"},
        {" 198.51.100.4 ", "198.51.100.4"},
        {"1.2.3.4, 198.51.100.4", "198.51.100.4"},  // the client may write anything left of its own
        {"198.51.100.4, 10.0.0.1", "198.51.100.4"},
        {"198.51.100.4,2001:DB8:0::A,10.0.0.1", "198.51.100.4"},
        {"10.0.0.1", ""},
        {"", ""},
        {"unknown, 10.0.0.1", ""},
        {"198.51.100.4, garbage", ""},
        {",", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(ForwardedClient(c.header, proxies), c.client) << c.header;
}

TEST(RelayLog, EachKindIsLimitedAndTheLeftOutAreCounted) {
    EXPECT_EQ(LogKind("room 7K3QD-W9X2M seat 1 joined"), "room seat 1 joined");
    EXPECT_EQ(LogKind("connection 12 (room 7K3QD-W9X2M spectator) closed: a spectator cannot send"),
              "connection closed: a spectator cannot send");
    EXPECT_EQ(LogKind("connection 13 closed: bad message (not JSON)"), "connection closed: bad message");

    LogLimiter limiter;
    limiter.perSecond = 3;
    std::vector<std::string> written;
    auto log = [&](const std::string& line, RelayClock::time_point at) {
        for (const std::string& l : LimitLogLine(limiter, line, at)) written.push_back(l);
    };
    for (int i = 0; i < 10; ++i) log("connection " + std::to_string(i) + " closed: no such room", kStart);
    log("room AAAAA-BBBBB created", kStart);  // another kind has its own budget
    EXPECT_EQ(written, (std::vector<std::string>{"connection 0 closed: no such room",
                                                 "connection 1 closed: no such room",
                                                 "connection 2 closed: no such room", "room AAAAA-BBBBB created"}));
    written.clear();
    // The next window's first line brings the note of the one before.
    log("connection 99 closed: no such room", kStart + milliseconds(1000));
    EXPECT_EQ(written, (std::vector<std::string>{
                           "... 7 more lines like \"connection closed: no such room\" suppressed",
                           "connection 99 closed: no such room"}));
    // With no further line, the flush says it.
    for (int i = 0; i < 5; ++i) log("connection 1 closed: no such room", kStart + milliseconds(1500));
    EXPECT_TRUE(FlushSuppressed(limiter, kStart + milliseconds(1900)).empty());
    EXPECT_EQ(FlushSuppressed(limiter, kStart + milliseconds(2000)),
              (std::vector<std::string>{"... 3 more lines like \"connection closed: no such room\" suppressed"}));
    EXPECT_TRUE(FlushSuppressed(limiter, kStart + seconds(5)).empty());

    LogLimiter unlimited;
    unlimited.perSecond = 0;
    for (int i = 0; i < 100; ++i) ASSERT_EQ(LimitLogLine(unlimited, "room X created", kStart).size(), 1u);
}

TEST(RelayMetrics, TheTextIsPrometheusExpositionWithTheCountsGiven) {
    RelayCounters counters;
    counters.messagesIn = 5;
    CountForward(counters, 30'000);       // 30 us
    CountForward(counters, 700'000);      // 0.7 ms
    CountForward(counters, 3'000'000'000);  // 3 s: past the last bound
    CountRefusal(counters, "bad message (not JSON)");
    CountRefusal(counters, "bad message (unknown type)");
    CountRefusal(counters, "a \"quoted\"\\reason");
    RelayGauges gauges;
    gauges.rooms = 2;
    gauges.seats = 3;
    std::string text = MetricsText(counters, gauges);

    // Every line is a comment or a sample: name, optional labels, a number.
    const std::regex sample(R"(^[a-zA-Z_:][a-zA-Z0-9_:]*(\{[a-zA-Z_][a-zA-Z0-9_]*="([^"\\]|\\.)*"\})? [-+0-9.eE]+(Inf)?$)");
    const std::regex comment(R"(^# (HELP|TYPE) [a-zA-Z_:][a-zA-Z0-9_:]* .+$)");
    std::istringstream lines(text);
    std::string line;
    std::map<std::string, std::string> values;
    while (std::getline(lines, line)) {
        ASSERT_TRUE(std::regex_match(line, sample) || std::regex_match(line, comment)) << line;
        if (line[0] != '#') values[line.substr(0, line.rfind(' '))] = line.substr(line.rfind(' ') + 1);
    }
    EXPECT_EQ(values["glissara_relay_rooms"], "2");
    EXPECT_EQ(values["glissara_relay_connections{kind=\"seat\"}"], "3");
    EXPECT_EQ(values["glissara_relay_messages_received_total"], "5");
    EXPECT_EQ(values["glissara_relay_refusals_total{reason=\"bad message\"}"], "2");
    EXPECT_EQ(values["glissara_relay_refusals_total{reason=\"a \\\"quoted\\\"\\\\reason\"}"], "1");
    EXPECT_EQ(values["glissara_relay_forward_seconds_bucket{le=\"5e-05\"}"], "1");
    EXPECT_EQ(values["glissara_relay_forward_seconds_bucket{le=\"0.0005\"}"], "1");
    EXPECT_EQ(values["glissara_relay_forward_seconds_bucket{le=\"0.001\"}"], "2");
    EXPECT_EQ(values["glissara_relay_forward_seconds_bucket{le=\"1\"}"], "2");
    EXPECT_EQ(values["glissara_relay_forward_seconds_bucket{le=\"+Inf\"}"], "3");
    EXPECT_EQ(values["glissara_relay_forward_seconds_count"], "3");
    EXPECT_EQ(values["glissara_relay_forward_seconds_sum"], "3.00073");
}
