// The real glissara-relay facing the public: limits per address, the log's limit, /metrics, the
// descriptors held in reserve and the relay's own pings.
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <thread>

#include "relay_client.h"

namespace {

using std::chrono::milliseconds;
using json = nlohmann::json;

json Next(RelayClient& client, milliseconds within = milliseconds(5000)) {
    Received r = ReadMessage(client, within);
    EXPECT_EQ(r.kind, Received::kText) << "close " << r.closeCode << " " << r.closeReason;
    if (r.kind != Received::kText) return json::object();
    return json::parse(r.text);
}

// Sends the first message and reads up to the presence; returns the joined reply.
json Enter(RelayClient& client, uint16_t port, const std::string& first, const std::string& from = "127.0.0.1") {
    EXPECT_TRUE(ConnectClient(client, port, "/ws", from));
    EXPECT_TRUE(SendText(client, first));
    json joined = Next(client);
    for (int i = 0; i < 1000; ++i) {
        if (Next(client).value("type", "") == "presence") break;
    }
    return joined;
}

// The refusal a first message gets: the error text, then the close.
std::string Refusal(RelayClient& client) {
    Received r = ReadMessage(client);
    if (r.kind != Received::kText) return "no error, " + std::to_string(r.closeCode);
    std::string error = json::parse(r.text).value("error", "");
    Received closed = ReadMessage(client);
    EXPECT_EQ(closed.kind, Received::kClosed) << error;
    EXPECT_EQ(closed.closeCode, 1008) << error;
    return error;
}

// /metrics as sample name (with labels) to value; every line checked against the text format.
std::map<std::string, double> Metrics(uint16_t port) {
    std::string body;
    EXPECT_EQ(HttpGet(port, "/metrics", body), 200);
    const std::regex sample(R"(^([a-zA-Z_:][a-zA-Z0-9_:]*(\{[a-zA-Z_][a-zA-Z0-9_]*="([^"\\]|\\.)*"\})?) ([-+0-9.eE]+)$)");
    const std::regex comment(R"(^# (HELP|TYPE) [a-zA-Z_:][a-zA-Z0-9_:]* .+$)");
    std::map<std::string, double> values;
    std::istringstream lines(body);
    std::string line;
    std::smatch m;
    while (std::getline(lines, line)) {
        if (std::regex_match(line, m, sample)) {
            values[m[1]] = std::stod(m[4]);
        } else {
            EXPECT_TRUE(std::regex_match(line, comment)) << line;
        }
    }
    return values;
}

// Polls /metrics until `name` reaches `at least`, for at most `within`.
bool WaitForMetric(uint16_t port, const std::string& name, double atLeast, milliseconds within) {
    auto deadline = std::chrono::steady_clock::now() + within;
    while (std::chrono::steady_clock::now() < deadline) {
        if (Metrics(port)[name] >= atLeast) return true;
        std::this_thread::sleep_for(milliseconds(50));
    }
    return false;
}

std::string JoinText(const std::string& room) { return "{\"type\":\"join\",\"room\":\"" + room + "\"}"; }

}  // namespace

TEST(RelayInPublic, AGuesserOfCodesIsShutOutWhileAnotherAddressJoins) {
    RelayProcess relay;
    std::string error;
    ASSERT_TRUE(StartRelay(relay, {"--failed-join-burst", "3", "--failed-joins-per-minute", "1"}, error)) << error;
    RelayClient host;
    json created = Enter(host, relay.port, "{\"type\":\"create\"}");
    const std::string room = created.value("room", "");
    ASSERT_EQ(room.size(), 11u);

    const std::string guesser = "127.0.0.2";
    const char* wrong[] = {"AAAAA-AAAAA", "AAAAA-AAAAB", "AAAAA-AAAAC"};
    for (const char* code : wrong) {
        RelayClient guess;
        ASSERT_TRUE(ConnectClient(guess, relay.port, "/ws", guesser));
        ASSERT_TRUE(SendText(guess, JoinText(code)));
        EXPECT_EQ(Refusal(guess), "no such room") << code;
    }
    // Its budget spent: the next guess is refused before the rooms are looked at, even the right
    // code, and so is a resume with a token.
    for (const std::string& first :
         {JoinText("AAAAA-AAAAD"), JoinText(room),
          "{\"type\":\"resume\",\"room\":\"" + room + "\",\"token\":\"" + created.value("token", "") + "\"}"}) {
        RelayClient guess;
        ASSERT_TRUE(ConnectClient(guess, relay.port, "/ws", guesser));
        ASSERT_TRUE(SendText(guess, first));
        EXPECT_EQ(Refusal(guess), "too many failed joins") << first;
    }
    EXPECT_TRUE(WaitForLogLine(relay, "closed: too many failed joins", milliseconds(5000)));

    RelayClient friendly;
    json joined = Enter(friendly, relay.port, JoinText(room), "127.0.0.3");
    EXPECT_EQ(joined.value("type", ""), "joined");
    EXPECT_EQ(joined.value("seat", -2), 1);
    std::map<std::string, double> metrics = Metrics(relay.port);
    EXPECT_EQ(metrics["glissara_relay_refusals_total{reason=\"no such room\"}"], 3);
    EXPECT_EQ(metrics["glissara_relay_refusals_total{reason=\"too many failed joins\"}"], 3);
}

TEST(RelayInPublic, BehindATrustedProxyTheForwardedClientIsLimited) {
    for (bool trusted : {true, false}) {
        RelayProcess relay;
        std::string error;
        std::vector<std::string> options = {"--connections-per-address", "2"};
        if (trusted) options.insert(options.end(), {"--trusted-proxy", "127.0.0.1"});
        ASSERT_TRUE(StartRelay(relay, options, error)) << error;
        RelayClient first, second, third, other;
        EXPECT_TRUE(ConnectClient(first, relay.port, "/ws", "127.0.0.1", "198.51.100.4"));
        EXPECT_TRUE(ConnectClient(second, relay.port, "/ws", "127.0.0.1", "203.0.113.9, 198.51.100.4"));
        // Trusted, the proxy's clients count one by one; not, they are all the proxy.
        EXPECT_EQ(ConnectClient(third, relay.port, "/ws", "127.0.0.1", "198.51.100.4"), false) << trusted;
        EXPECT_EQ(ConnectClient(other, relay.port, "/ws", "127.0.0.1", "198.51.100.5"), trusted);
        std::string health;
        EXPECT_EQ(HttpGet(relay.port, "/health", health), trusted ? 200 : 0);
    }
}

TEST(RelayInPublic, AFloodOfRefusalsIsSuppressedInTheLogAndCounted) {
    RelayProcess relay;
    std::string error;
    ASSERT_TRUE(StartRelay(relay, {"--log-lines", "5"}, error)) << error;
    const int flood = 40;
    // All connected first, so that the refusals come close together however slow the machine.
    std::vector<std::unique_ptr<RelayClient>> bad;
    for (int i = 0; i < flood; ++i) {
        bad.push_back(std::make_unique<RelayClient>());
        ASSERT_TRUE(ConnectClient(*bad.back(), relay.port, "/ws", "127.0.0." + std::to_string(10 + i)));
    }
    for (auto& client : bad) ASSERT_TRUE(SendText(*client, "not json"));
    for (auto& client : bad) EXPECT_EQ(Refusal(*client), "bad message (not JSON)");
    // Every refusal is either a line of its own or counted in a note; the notes come at the end
    // of each second.
    const std::regex note(R"(^\.\.\. ([0-9]+) more lines like "connection closed: bad message" suppressed$)");
    int written = 0, suppressed = 0;
    size_t seen = 0;
    for (int round = 0; round < 100 && written + suppressed < flood; ++round) {
        WaitForLogLine(relay, "suppressed", milliseconds(200));
        for (; seen < relay.lines.size(); ++seen) {
            std::smatch m;
            const std::string& line = relay.lines[seen];
            if (std::regex_match(line, m, note)) suppressed += std::stoi(m[1]);
            if (line.find("closed: bad message (not JSON)") != std::string::npos) ++written;
        }
    }
    EXPECT_EQ(written + suppressed, flood);
    EXPECT_GT(suppressed, 0);
    EXPECT_LE(written, flood / 2);
    EXPECT_EQ(Metrics(relay.port)["glissara_relay_refusals_total{reason=\"bad message\"}"], flood);
}

TEST(RelayInPublic, MetricsCountWhatHappened) {
    RelayProcess relay;
    std::string error;
    ASSERT_TRUE(StartRelay(relay, {}, error)) << error;
    RelayClient host, guest, watcher;
    const std::string room = Enter(host, relay.port, "{\"type\":\"create\"}").value("room", "");
    Enter(guest, relay.port, JoinText(room));
    Next(host);  // presence
    Enter(watcher, relay.port, JoinText(room));
    const std::string body = "{\"n\":1}";
    for (int id = 1; id <= 3; ++id) {
        ASSERT_TRUE(SendText(host, "{\"type\":\"send\",\"id\":" + std::to_string(id) + ",\"body\":" + body + "}"));
        EXPECT_EQ(Next(guest).value("type", ""), "message");
        EXPECT_EQ(Next(watcher).value("type", ""), "message");
        EXPECT_EQ(Next(host).value("type", ""), "ack");
    }
    RelayClient unplaced;
    ASSERT_TRUE(ConnectClient(unplaced, relay.port));
    ASSERT_TRUE(WaitForMetric(relay.port, "glissara_relay_connections{kind=\"unplaced\"}", 1, milliseconds(5000)));

    std::map<std::string, double> m = Metrics(relay.port);
    EXPECT_EQ(m["glissara_relay_rooms"], 1);
    EXPECT_EQ(m["glissara_relay_connections{kind=\"seat\"}"], 2);
    EXPECT_EQ(m["glissara_relay_connections{kind=\"spectator\"}"], 1);
    EXPECT_EQ(m["glissara_relay_connections{kind=\"unplaced\"}"], 1);
    // create, two joins and three sends
    EXPECT_EQ(m["glissara_relay_messages_received_total"], 6);
    EXPECT_EQ(m["glissara_relay_forward_seconds_count"], 6);
    EXPECT_EQ(m["glissara_relay_forward_seconds_bucket{le=\"+Inf\"}"], 6);
    EXPECT_GT(m["glissara_relay_forward_seconds_sum"], 0);
    for (auto it = m.begin(); it != m.end(); ++it) {
        if (it->first.rfind("glissara_relay_forward_seconds_bucket", 0) != 0) continue;
        EXPECT_LE(it->second, 6) << it->first;
    }
    EXPECT_GE(m["glissara_relay_connections_accepted_total"], 4);
    EXPECT_GE(m["glissara_relay_open_descriptors"], 4);
    EXPECT_GT(m["glissara_relay_descriptor_limit"], m["glissara_relay_open_descriptors"]);
    EXPECT_EQ(m.count("glissara_relay_refusals_total{reason=\"no first message\"}"), 0u);
    // Sent: three joined replies, four presences, 2 x 3 forwards and 3 acks.
    EXPECT_EQ(m["glissara_relay_messages_sent_total"], 16);
}

TEST(RelayInPublic, IdleSocketsFromOneAddressDoNotStopHealthOrPlayers) {
    RelayProcess relay;
    std::string error;
    ASSERT_TRUE(StartRelay(relay, {"--connections-per-address", "20"}, error)) << error;
    IdleSockets idle;
    for (int i = 0; i < 300; ++i) ASSERT_TRUE(OpenIdleSocket(idle, relay.port, "127.0.0.2")) << i;
    // The relay accepts each and closes all past the cap at once.
    ASSERT_TRUE(WaitForMetric(relay.port, "glissara_relay_refusals_total{reason=\"too many connections from one address\"}",
                              280, milliseconds(20000)));
    std::string health;
    EXPECT_EQ(HttpGet(relay.port, "/health", health), 200);
    RelayClient host, guest;
    const std::string room = Enter(host, relay.port, "{\"type\":\"create\"}").value("room", "");
    EXPECT_EQ(Enter(guest, relay.port, JoinText(room), "127.0.0.3").value("seat", -2), 1);
}

TEST(RelayInPublic, HealthAndPlayersAreServedWhenIdleSocketsHoldEveryDescriptor) {
    RelayProcess relay;
    relay.descriptorLimit = 200;
    std::string error;
    ASSERT_TRUE(StartRelay(relay, {"--connections-per-address", "30", "--first-message", "30"}, error)) << error;
    // Many addresses, each within its cap, together holding more than the descriptors allow.
    IdleSockets idle;
    for (int i = 0; i < 300; ++i) {
        ASSERT_TRUE(OpenIdleSocket(idle, relay.port, "127.0.1." + std::to_string(1 + i / 30))) << i;
    }
    ASSERT_TRUE(WaitForMetric(relay.port, "glissara_relay_refusals_total{reason=\"descriptors short\"}", 100,
                              milliseconds(20000)));
    std::string health;
    EXPECT_EQ(HttpGet(relay.port, "/health", health), 200);
    RelayClient host, guest;
    const std::string room = Enter(host, relay.port, "{\"type\":\"create\"}").value("room", "");
    ASSERT_EQ(room.size(), 11u);
    EXPECT_EQ(Enter(guest, relay.port, JoinText(room), "127.0.0.3").value("seat", -2), 1);
    // More idle sockets push out other idle sockets, never the players.
    for (int i = 0; i < 100; ++i) OpenIdleSocket(idle, relay.port, "127.0.2." + std::to_string(1 + i / 30));
    EXPECT_EQ(HttpGet(relay.port, "/health", health), 200);
    ASSERT_TRUE(SendText(host, "{\"type\":\"send\",\"id\":1,\"body\":{}}"));
    EXPECT_EQ(Next(guest).value("type", ""), "message");
    EXPECT_EQ(Next(host)["present"], json::parse("[true,true]"));
    EXPECT_EQ(Next(host).value("type", ""), "ack");
    // A burst may still outrun the closes that make room (the waiting connection is then let go,
    // as "descriptors out"), but nothing else may go wrong with an accept.
    EXPECT_FALSE(WaitForLogLine(relay, "accept failed", milliseconds(100)));
}

TEST(RelayInPublic, ASilentClientIsClosedByThePingDeadlineAndAnAnsweringOneStays) {
    RelayProcess relay;
    std::string error;
    ASSERT_TRUE(StartRelay(relay, {"--idle-connection", "2"}, error)) << error;
    RelayClient silent, answering;
    json created = Enter(silent, relay.port, "{\"type\":\"create\"}");
    const std::string room = created.value("room", "");
    Enter(answering, relay.port, JoinText(room));
    // The answering client waits in a read, during which Beast answers the relay's pings; the
    // silent one runs nothing, so its pings go unanswered. The answering one reads until seat 0
    // is back, or its connection ends.
    std::vector<Received> got;
    std::thread reader([&] {
        for (int i = 0; i < 10; ++i) {
            got.push_back(ReadMessage(answering, milliseconds(30000)));
            if (got.back().kind != Received::kText || got.back().text.find("[true,true]") != std::string::npos) break;
        }
    });
    bool closed = WaitForLogLine(relay, "(room " + room + " seat 0) closed: silent", milliseconds(15000));
    // Pings answered every second, for longer than the deadline.
    bool answered = WaitForMetric(relay.port, "glissara_relay_pongs_total", 5, milliseconds(15000));
    RelayClient back;
    ASSERT_TRUE(ConnectClient(back, relay.port));
    ASSERT_TRUE(SendText(back, "{\"type\":\"resume\",\"room\":\"" + room + "\",\"token\":\"" +
                                   created.value("token", "") + "\"}"));
    reader.join();
    EXPECT_TRUE(closed);
    EXPECT_TRUE(answered);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].text, "{\"type\":\"presence\",\"present\":[false,true]}");
    EXPECT_EQ(got[1].text, "{\"type\":\"presence\",\"present\":[true,true]}");
    EXPECT_EQ(Metrics(relay.port)["glissara_relay_silent_closed_total"], 1);
    Received end = ReadMessage(silent, milliseconds(5000));
    for (int i = 0; i < 10 && end.kind == Received::kText; ++i) end = ReadMessage(silent, milliseconds(5000));
    EXPECT_EQ(end.kind, Received::kClosed);
}
