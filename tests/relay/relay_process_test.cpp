// The real glissara-relay on loopback: players and spectators exchanging messages, a player
// dropping and coming back, and hostile clients refused while the relay and a normal room go on.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <nlohmann/json.hpp>

#include "relay_client.h"

namespace {

using std::chrono::milliseconds;
using json = nlohmann::json;

// Short limits so that every refusal shows quickly.
const std::vector<std::string> kShortLimits = {"--max-message", "1024", "--rate", "20",  "--burst",
                                                "40",           "--first-message", "1", "--idle-room", "2"};

// For replies where single fields matter. A failed read is reported here and gives an empty
// object, so that value() in the callers falls back to its default instead of throwing.
json Next(RelayClient& client) {
    Received r = ReadMessage(client);
    EXPECT_EQ(r.kind, Received::kText) << "close " << r.closeCode << " " << r.closeReason;
    if (r.kind != Received::kText) return json::object();
    return json::parse(r.text);
}

// For replies compared character by character, where parsing would hide a change in spacing or
// field order. A failed read gives "", which Enter takes as its sign to stop.
std::string NextText(RelayClient& client) {
    Received r = ReadMessage(client);
    EXPECT_EQ(r.kind, Received::kText) << "close " << r.closeCode << " " << r.closeReason;
    return r.text;
}

struct Seat {
    RelayClient client;
    std::string room, token;
    // Players get 0 or 1 and spectators -1, so -2 shows that no joined reply was read.
    int seat = -2;
};

// Opens a connection and sends its first message; reads the joined reply, the catch-up
// messages (returned) and the presence.
std::vector<std::string> Enter(Seat& s, uint16_t port, const std::string& first, const std::string& target = "/ws") {
    std::vector<std::string> caught;
    EXPECT_TRUE(ConnectClient(s.client, port, target));
    EXPECT_TRUE(SendText(s.client, first));
    // The order of the reads is the relay's order of sending: joined, then the kept messages, then
    // presence. Presence marks the end of the catch-up, since nothing tells beforehand how many
    // messages will come.
    json joined = Next(s.client);
    EXPECT_EQ(joined.value("type", ""), "joined") << joined.dump();
    s.room = joined.value("room", "");
    s.token = joined.value("token", "");
    s.seat = joined.value("seat", -2);
    for (int i = 0; i < 1000; ++i) {
        std::string text = NextText(s.client);
        // The empty text has to be tested first, because json::parse throws on it.
        if (text.empty() || json::parse(text).value("type", "") == "presence") break;
        caught.push_back(text);
    }
    return caught;
}

// A room of two whose messages still flow: the host sends, the guest receives, the ack returns.
struct LiveRoom {
    Seat host, guest;
    // The id of the host's next send. Ids must rise by one from 1, so a test that sends as this
    // host by other means would have to advance this too.
    uint64_t nextId = 1;
};

void OpenLiveRoom(LiveRoom& room, uint16_t port) {
    Enter(room.host, port, "{\"type\":\"create\"}");
    Enter(room.guest, port, "{\"type\":\"join\",\"room\":\"" + room.host.room + "\"}");
    // The guest's arrival sends the host a second presence. Left unread, it would be taken for the
    // ack in the first ExpectRoomStillWorks.
    EXPECT_EQ(Next(room.host.client)["present"], json::parse("[true,true]"));
}

void ExpectRoomStillWorks(LiveRoom& room, const std::string& when) {
    // The id goes into the body as well, so a message left over from an earlier check cannot pass
    // for this one: the third call sends {"check":3} and expects just that.
    uint64_t id = room.nextId++;
    std::string body = "{\"check\":" + std::to_string(id) + "}";
    ASSERT_TRUE(SendText(room.host.client, "{\"type\":\"send\",\"id\":" + std::to_string(id) + ",\"body\":" + body + "}"))
        << when;
    json got = Next(room.guest.client);
    EXPECT_EQ(got.value("type", ""), "message") << when;
    EXPECT_EQ(got["body"], json::parse(body)) << when;
    // Reading the ack leaves both connections with nothing waiting, which the next call relies on.
    EXPECT_EQ(Next(room.host.client).value("type", ""), "ack") << when;
}

}  // namespace

TEST(RelayProgram, TwoPlayersAndASpectatorExchangeMessages) {
    RelayProcess relay;
    std::string error;
    ASSERT_TRUE(StartRelay(relay, kShortLimits, error)) << error;
    Seat host, guest, watcher;
    Enter(host, relay.port, "{\"type\":\"create\"}");
    ASSERT_EQ(host.seat, 0);
    // Two groups of five characters and a dash, as in 7K3QD-W9X2M. The code below relies on this
    // when it cuts the dash out at index 5.
    ASSERT_EQ(host.room.size(), 11u);
    ASSERT_EQ(host.token.size(), 32u);
    // A code typed by hand: 7K3QD-W9X2M becomes 7k3qdw9x2m and must still lead to the same room,
    // whose reply gives the code in its full form.
    std::string typed = host.room.substr(0, 5) + host.room.substr(6);
    for (char& c : typed) c = static_cast<char>(std::tolower(c));
    Enter(guest, relay.port, "{\"type\":\"join\",\"room\":\"" + typed + "\"}");
    EXPECT_EQ(guest.seat, 1);
    EXPECT_EQ(guest.room, host.room);
    EXPECT_EQ(Next(host.client)["present"], json::parse("[true,true]"));
    // Both seats are taken, so the third to join becomes a spectator, with seat -1 and no token to
    // resume with.
    Enter(watcher, relay.port, "{\"type\":\"join\",\"room\":\"" + host.room + "\"}");
    EXPECT_EQ(watcher.seat, -1);
    EXPECT_EQ(watcher.token, "");

    // The uneven spacing is on purpose: had the relay parsed the body and written it out again,
    // the forwarded text would differ.
    const std::string body = "{ \"spin\": 14, \"aim\" : [119,1742], \"power\":9.6 }";
    ASSERT_TRUE(SendText(host.client, "{\"type\":\"send\",\"id\":1,\"body\":" + body + "}"));
    const std::string forwarded = "{\"type\":\"message\",\"seq\":1,\"seat\":0,\"body\":" + body + "}";
    EXPECT_EQ(NextText(guest.client), forwarded);
    EXPECT_EQ(NextText(watcher.client), forwarded);
    EXPECT_EQ(NextText(host.client), "{\"type\":\"ack\",\"id\":1,\"seq\":1}");

    // Each seat counts its own ids while seq counts for the whole room, so the guest's id 1 is
    // acknowledged with seq 2.
    ASSERT_TRUE(SendText(guest.client, "{\"type\":\"send\",\"id\":1,\"body\":{\"reply\":true}}"));
    EXPECT_EQ(NextText(host.client), "{\"type\":\"message\",\"seq\":2,\"seat\":1,\"body\":{\"reply\":true}}");
    EXPECT_EQ(NextText(watcher.client), "{\"type\":\"message\",\"seq\":2,\"seat\":1,\"body\":{\"reply\":true}}");
    EXPECT_EQ(NextText(guest.client), "{\"type\":\"ack\",\"id\":1,\"seq\":2}");

    // A resend is acknowledged again and reaches no one else: the next thing the guest sees is id 2.
    ASSERT_TRUE(SendText(host.client, "{\"type\":\"send\",\"id\":1,\"body\":" + body + "}"));
    EXPECT_EQ(NextText(host.client), "{\"type\":\"ack\",\"id\":1,\"seq\":1}");
    ASSERT_TRUE(SendText(host.client, "{\"type\":\"send\",\"id\":2,\"body\":{}}"));
    EXPECT_EQ(NextText(guest.client), "{\"type\":\"message\",\"seq\":3,\"seat\":0,\"body\":{}}");

    std::string health;
    EXPECT_EQ(HttpGet(relay.port, "/health", health), 200);
    // The three are the host, the guest and the spectator; the health request itself is not among
    // them.
    EXPECT_EQ(health, "{\"status\":\"ok\",\"rooms\":1,\"connections\":3}");
    std::string other;
    EXPECT_EQ(HttpGet(relay.port, "/elsewhere", other), 404);
    EXPECT_EQ(HttpGet(relay.port, "/ws", other), 404);  // not an upgrade

    EXPECT_TRUE(WaitForLogLine(relay, "room " + host.room + " created", milliseconds(2000)));
    EXPECT_TRUE(WaitForLogLine(relay, "room " + host.room + " seat 1 joined", milliseconds(2000)));
    EXPECT_TRUE(WaitForLogLine(relay, "room " + host.room + " spectator joined", milliseconds(2000)));
    // SIGTERM must lead to an orderly end with status 0. A relay killed by the signal would give
    // 143, and one that hung -1.
    EXPECT_EQ(StopRelay(relay), 0);
}

TEST(RelayProgram, ADroppedPlayerResumesAndCatchesUp) {
    RelayProcess relay;
    std::string error;
    ASSERT_TRUE(StartRelay(relay, kShortLimits, error)) << error;
    Seat host, guest;
    Enter(host, relay.port, "{\"type\":\"create\"}");
    Enter(guest, relay.port, "{\"type\":\"join\",\"room\":\"" + host.room + "\"}");
    // The presence sent when the guest joined, read so that the ack is the next thing the host
    // sees.
    Next(host.client);
    ASSERT_TRUE(SendText(host.client, "{\"type\":\"send\",\"id\":1,\"body\":{\"n\":1}}"));
    // The guest must have message 1 before it drops, as it will later claim to have everything up
    // to seq 1.
    Next(guest.client);
    Next(host.client);

    DropClient(guest.client);
    // Waiting for this presence makes sure the relay has noticed the loss, so that the next two
    // messages are sent while the seat is empty.
    EXPECT_EQ(Next(host.client)["present"], json::parse("[true,false]"));
    EXPECT_TRUE(WaitForLogLine(relay, "room " + host.room + " seat 1 left", milliseconds(2000)));
    for (int n = 2; n <= 3; ++n) {
        ASSERT_TRUE(SendText(host.client, "{\"type\":\"send\",\"id\":" + std::to_string(n) + ",\"body\":{\"n\":" +
                                              std::to_string(n) + "}}"));
        EXPECT_EQ(Next(host.client).value("type", ""), "ack");
    }

    Seat back;
    // The guest has seen seq 1 and asks for what came after it, so of the three kept messages it
    // gets 2 and 3.
    std::vector<std::string> caught = Enter(back, relay.port,
                                            "{\"type\":\"resume\",\"room\":\"" + host.room + "\",\"token\":\"" +
                                                guest.token + "\",\"after\":1}");
    EXPECT_EQ(back.seat, 1);
    EXPECT_EQ(back.token, guest.token);
    EXPECT_EQ(caught, (std::vector<std::string>{"{\"type\":\"message\",\"seq\":2,\"seat\":0,\"body\":{\"n\":2}}",
                                                "{\"type\":\"message\",\"seq\":3,\"seat\":0,\"body\":{\"n\":3}}"}));
    EXPECT_EQ(Next(host.client)["present"], json::parse("[true,true]"));
    EXPECT_TRUE(WaitForLogLine(relay, "room " + host.room + " seat 1 back", milliseconds(2000)));

    // The host's program restarts and takes its seat over a connection the relay still holds.
    Seat again;
    // Without after the catch-up starts from the beginning; Enter reads past those messages and
    // their return value is not needed.
    Enter(again, relay.port, "{\"type\":\"resume\",\"room\":\"" + host.room + "\",\"token\":\"" + host.token + "\"}");
    EXPECT_EQ(again.seat, 0);
    // The old connection gets no error text before the close, and the code is 1000 rather than
    // 1008: being replaced is not a fault.
    Received replaced = ReadMessage(host.client);
    EXPECT_EQ(replaced.kind, Received::kClosed);
    EXPECT_EQ(replaced.closeCode, 1000);
    EXPECT_EQ(replaced.closeReason, "replaced");
    // The id goes on from 3, the last one the host sent on its old connection, because ids are
    // counted by seat and not by connection.
    ASSERT_TRUE(SendText(again.client, "{\"type\":\"send\",\"id\":4,\"body\":{\"n\":4}}"));
    EXPECT_EQ(NextText(back.client), "{\"type\":\"message\",\"seq\":4,\"seat\":0,\"body\":{\"n\":4}}");

    // Everyone gone: the room expires after --idle-room 2.
    DropClient(again.client);
    DropClient(back.client);
    // The 2 s of idle time begin when the last connection is gone, so 6 s leave room for the relay
    // to notice both drops and to expire the room.
    EXPECT_TRUE(WaitForLogLine(relay, "room " + host.room + " expired", milliseconds(6000)));
    RelayClient late;
    ASSERT_TRUE(ConnectClient(late, relay.port));
    ASSERT_TRUE(SendText(late, "{\"type\":\"join\",\"room\":\"" + host.room + "\"}"));
    EXPECT_EQ(Next(late).value("error", ""), "no such room");
}

TEST(RelayProgram, HostileClientsAreRefusedAndTheRelayGoesOn) {
    RelayProcess relay;
    std::string error;
    ASSERT_TRUE(StartRelay(relay, kShortLimits, error)) << error;
    // A room no case touches. The victim room is named in several of them, so checking both shows
    // harm to the room aimed at as well as harm spread through the relay.
    LiveRoom normal;
    OpenLiveRoom(normal, relay.port);
    // A victim room whose seats the attackers know the code of.
    LiveRoom victim;
    OpenLiveRoom(victim, relay.port);

    struct Case {
        const char* name;
        // Does the hostile thing on a fresh connection (already connected).
        std::function<void(RelayClient&)> act;
        int closeCode;
        std::string error;  // the error reply before the close ("" when none is sent)
        // A part of the log line the refusal must leave, looked for in the relay's output after
        // the close.
        std::string logged;
    };
    const std::string victimRoom = victim.host.room;
    const std::string join = "{\"type\":\"join\",\"room\":\"" + victimRoom + "\"}";
    // A spectator's connection: its joined reply and catch-up read before the hostile message.
    auto asSpectator = [&](RelayClient& c) {
        SendText(c, join);
        // The default is "presence" so that a failed read, which gives an empty object, ends the
        // loop too.
        for (int i = 0; i < 1000 && Next(c).value("type", "presence") != "presence"; ++i) {
        }
    };
    const Case cases[] = {
        {"bad JSON", [](RelayClient& c) { SendText(c, "{\"type\":\"create\""); }, 1008, "bad message (not JSON)",
         "closed: bad message (not JSON)"},
        {"not an object", [](RelayClient& c) { SendText(c, "[]"); }, 1008, "bad message (not an object)",
         "closed: bad message (not an object)"},
        {"unknown type", [](RelayClient& c) { SendText(c, "{\"type\":\"take\"}"); }, 1008,
         "bad message (unknown type)", "closed: bad message (unknown type)"},
        {"oversized message",
         [](RelayClient& c) { SendText(c, "{\"type\":\"create\",\"pad\":\"" + std::string(2000, 'x') + "\"}"); }, 1009,
         "", "closed: message too big"},
        {"wrong token",
         [&](RelayClient& c) {
             SendText(c, "{\"type\":\"resume\",\"room\":\"" + victimRoom +
                             "\",\"token\":\"00000000000000000000000000000000\"}");
         },
         1008, "bad token", "closed: bad token"},
        {"another room's token",
         [&](RelayClient& c) {
             SendText(c, "{\"type\":\"resume\",\"room\":\"" + victimRoom + "\",\"token\":\"" + normal.host.token + "\"}");
         },
         1008, "bad token", "closed: bad token"},
        {"a third player sends",
         [&](RelayClient& c) {
             asSpectator(c);
             SendText(c, "{\"type\":\"send\",\"id\":1,\"body\":{\"steal\":1}}");
         },
         1008, "a spectator cannot send", "spectator) closed: a spectator cannot send"},
        {"send before joining", [](RelayClient& c) { SendText(c, "{\"type\":\"send\",\"id\":1,\"body\":{}}"); }, 1008,
         "send before joining", "closed: send before joining"},
        {"opened and never used", [](RelayClient&) {}, 1008, "no first message", "closed: no first message"},
        {"binary frame", [](RelayClient& c) { SendBinary(c, std::string("{\"type\":\"create\"}")); }, 1008,
         "binary frame", "closed: binary frame"},
    };
    for (const Case& c : cases) {
        RelayClient hostile;
        ASSERT_TRUE(ConnectClient(hostile, relay.port)) << c.name;
        c.act(hostile);
        // The 5 s also cover the connection that sends nothing, which the relay closes after the 1
        // s of --first-message.
        Received r = ReadMessage(hostile, milliseconds(5000));
        // With an error expected, two reads are needed: the error text, then the close. The
        // oversized message has none, so its first read must already be the close with 1009.
        if (!c.error.empty()) {
            ASSERT_EQ(r.kind, Received::kText) << c.name;
            EXPECT_EQ(json::parse(r.text).value("error", ""), c.error) << c.name;
            r = ReadMessage(hostile, milliseconds(5000));
        }
        EXPECT_EQ(r.kind, Received::kClosed) << c.name << ": " << r.text;
        EXPECT_EQ(r.closeCode, c.closeCode) << c.name;
        EXPECT_TRUE(WaitForLogLine(relay, c.logged, milliseconds(2000))) << c.name;
        std::string health;
        EXPECT_EQ(HttpGet(relay.port, "/health", health), 200) << c.name;
        // One message through each room after every case, so a failure names the case that did the
        // damage.
        ExpectRoomStillWorks(normal, c.name);
        ExpectRoomStillWorks(victim, c.name);
    }

    // Flooding: a seat that sends past the burst is closed; its room's other seat carries on.
    Seat flooder;
    Enter(flooder, relay.port, "{\"type\":\"create\"}");
    Received last;
    int acks = 0;
    for (int id = 1; id <= 200; ++id) {
        // The relay may close while the flood is still being sent. A failed send is then expected,
        // and the replies already on their way are read below.
        if (!SendText(flooder.client, "{\"type\":\"send\",\"id\":" + std::to_string(id) + ",\"body\":{}}")) break;
    }
    // 300 reads are more than the 200 sends can be answered with, so the loop reaches the close
    // before its bound.
    for (int i = 0; i < 300; ++i) {
        last = ReadMessage(flooder.client, milliseconds(3000));
        if (last.kind != Received::kText) break;
        if (json::parse(last.text).value("type", "") == "ack") ++acks;
    }
    EXPECT_EQ(last.kind, Received::kClosed);
    EXPECT_EQ(last.closeCode, 1008);
    EXPECT_EQ(last.closeReason, "rate limit");
    // The burst of 40 (the first message among them) and a few refilled while sending.
    EXPECT_GE(acks, 35);
    // The create takes one of the 40, so 100 acks would need 61 refills, about 3 s at 20 a second.
    // The flood is expected to hit the limit well before that.
    EXPECT_LT(acks, 100);
    EXPECT_TRUE(WaitForLogLine(relay, "closed: rate limit", milliseconds(2000)));
    ExpectRoomStillWorks(normal, "after the flood");
    std::string health;
    EXPECT_EQ(HttpGet(relay.port, "/health", health), 200);
    EXPECT_EQ(StopRelay(relay), 0);
}

TEST(RelayProgram, RoomAndConnectionLimits) {
    RelayProcess relay;
    std::string error;
    // Both limits are as low as the test allows: one room for the host, and a second connection
    // place that different clients take in turn.
    ASSERT_TRUE(StartRelay(relay, {"--max-rooms", "1", "--max-connections", "2"}, error)) << error;
    Seat host;
    // The room is named in the address while the message leaves it out, and the reply gives it in
    // capitals.
    Enter(host, relay.port, "{\"type\":\"create\"}", "/ws?room=7k3qd-w9x2m");
    EXPECT_EQ(host.room, "7K3QD-W9X2M");

    RelayClient second;
    ASSERT_TRUE(ConnectClient(second, relay.port));
    ASSERT_TRUE(SendText(second, "{\"type\":\"create\"}"));
    // This connection is within the limit of two, so what is refused is its room. It gets the
    // error text first and the close with 1008 on the next read.
    EXPECT_EQ(Next(second).value("error", ""), "too many rooms");
    EXPECT_EQ(ReadMessage(second).closeCode, 1008);

    // The refused connection is counted out before the next comes in, however busy the machine.
    auto waitForConnections = [&](const std::string& count, std::string* health) {
        // The count is asked for up to 500 times with 10 ms between, at least 5 s in all. When it
        // does not come the loop just ends, and the checks after it report the failure.
        for (int i = 0; i < 500 && health->find("\"connections\":" + count) == std::string::npos; ++i) {
            HttpGet(relay.port, "/health", *health);
            if (health->find("\"connections\":" + count) == std::string::npos)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    };
    std::string health;
    // The host alone is left. Without this wait keep could arrive while second still counted, and
    // be refused in place of the third client.
    waitForConnections("1", &health);
    RelayClient keep, refused;
    ASSERT_TRUE(ConnectClient(keep, relay.port));
    // The loop makes no request when the text it is given already holds the count, so the old
    // answer is removed to make sure of a new one.
    health.clear();
    waitForConnections("2", &health);
    EXPECT_EQ(health, "{\"status\":\"ok\",\"rooms\":1,\"connections\":2}");
    // The handshake succeeds even above the limit, which lets the relay give its reason as a
    // normal message before it closes.
    ASSERT_TRUE(ConnectClient(refused, relay.port));
    EXPECT_EQ(Next(refused).value("error", ""), "too many connections");
    EXPECT_EQ(ReadMessage(refused).closeCode, 1008);
}

TEST(RelayProgram, BadOptionsAreRefused) {
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{"--rate", "0"}, {"--port", "70000"}, {"--idle-room", "x"}, {"--nonsense", "1"},
          {"--trusted-proxy", "proxy.example.org"}, {"--idle-connection", "1"}, {"--create-burst", "0"}}) {
        RelayProcess relay;
        std::string error;
        EXPECT_FALSE(StartRelay(relay, options, error)) << options[0];
    }
}

// Spectators join one after another while the host sends without pause: each must read its joined
// reply first, then every message once and in seq order, whichever thread made them.
TEST(RelayProgram, AJoinerReadsItsReplyFirstWhileTheRoomIsBusy) {
    RelayProcess relay;
    std::string error;
    ASSERT_TRUE(StartRelay(relay,
                           {"--rate", "100000", "--burst", "100000", "--joins-per-minute", "100000", "--join-burst",
                            "100000", "--connections-per-address", "0"},
                           error))
        << error;
    Seat host;
    Enter(host, relay.port, "{\"type\":\"create\"}");
    ASSERT_EQ(host.room.size(), 11u);
    std::atomic<bool> done{false};
    std::thread sender([&] {
        for (uint64_t id = 1; !done && id < 200000; ++id) {
            if (!SendText(host.client, "{\"type\":\"send\",\"id\":" + std::to_string(id) + ",\"body\":{}}")) return;
            if (ReadMessage(host.client).kind != Received::kText) return;  // its ack, or a presence
        }
    });
    for (int i = 0; i < 60; ++i) {
        SCOPED_TRACE("spectator " + std::to_string(i));
        Seat watcher;
        ASSERT_TRUE(ConnectClient(watcher.client, relay.port));
        ASSERT_TRUE(SendText(watcher.client, "{\"type\":\"join\",\"room\":\"" + host.room + "\"}"));
        json first = Next(watcher.client);
        ASSERT_EQ(first.value("type", ""), "joined") << first.dump();
        uint64_t seq = 0;
        for (int read = 0; read < 200; ++read) {
            json next = Next(watcher.client);
            if (next.value("type", "") != "message") continue;
            ASSERT_EQ(next.value("seq", 0u), seq + 1) << next.dump();
            seq = next.value("seq", 0u);
        }
    }
    done = true;
    sender.join();
    EXPECT_EQ(StopRelay(relay), 0);
}
