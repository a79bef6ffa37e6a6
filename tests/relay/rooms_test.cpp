// The rooms alone, with connections as numbers and the clock passed in.
#include <gtest/gtest.h>

#include "rooms.h"

namespace {

using std::chrono::seconds;
// A fixed moment used as the current time. Tests add seconds to it, so an hour could pass without
// any waiting and the results do not depend on the machine's speed.
const RelayClock::time_point kStart{};

// Takes a message the way a client writes it and runs both steps on it, reading and handling. The
// text must be well formed: a reading fault fails the test here, so the faults tested in this file
// are those the rooms themselves find.
RoomOutcome Say(RelayState& relay, uint64_t connection, const std::string& text, const std::string& urlRoom = "",
                RelayClock::time_point now = kStart) {
    ClientMessage message;
    std::string fault = ReadClientMessage(text, message);
    EXPECT_EQ(fault, "") << text;
    return HandleClientMessage(relay, connection, message, urlRoom, now);
}

// The texts an outcome sends to one connection, in order.
std::vector<std::string> To(const RoomOutcome& outcome, uint64_t connection) {
    std::vector<std::string> texts;
    for (const Outgoing& o : outcome.sends) {
        if (o.connection == connection) texts.push_back(o.text);
    }
    return texts;
}

// Cuts one value out of a text without parsing it: with "room":" before and a quote after,
// {"type":"joined","room":"7K3QD-W9X2M","seat":0} gives 7K3QD-W9X2M. It gives "" when before is
// not found.
std::string Between(const std::string& text, const std::string& before, const std::string& after) {
    size_t start = text.find(before);
    if (start == std::string::npos) return "";
    start += before.size();
    // When after is missing, find gives npos and the length is cut to what is left, so the rest of
    // the text is returned.
    return text.substr(start, text.find(after, start) - start);
}

// Holds its own relay, so each test begins with an empty state. The codes and tokens are new in
// each room and have to be taken from the replies.
struct TwoSeats {
    RelayState relay;
    std::string code, hostToken, guestToken;
};

// Host on connection 1, guest on 2.
void OpenRoom(TwoSeats& t) {
    RoomOutcome created = Say(t.relay, 1, "{\"type\":\"create\"}");
    // The joined reply and the presence. The check must come before the reply is indexed, and when
    // it fails it leaves just this function, with code and tokens still empty.
    ASSERT_EQ(To(created, 1).size(), 2u);
    t.code = Between(To(created, 1)[0], "\"room\":\"", "\"");
    t.hostToken = Between(To(created, 1)[0], "\"token\":\"", "\"");
    RoomOutcome joined = Say(t.relay, 2, "{\"type\":\"join\",\"room\":\"" + t.code + "\"}");
    ASSERT_FALSE(To(joined, 2).empty());
    t.guestToken = Between(To(joined, 2)[0], "\"token\":\"", "\"");
}

// Builds the text of a send for Say; nothing is sent here.
std::string SendText(uint64_t id, const std::string& body) {
    return "{\"type\":\"send\",\"id\":" + std::to_string(id) + ",\"body\":" + body + "}";
}

// The fault a connection was closed for, "" when it was not.
std::string ClosedFor(const RoomOutcome& outcome, uint64_t connection) {
    for (const Closing& c : outcome.closes) {
        // Code and reason in one string, such as "1008 bad id", so that one comparison checks
        // both.
        if (c.connection == connection) return std::to_string(c.code) + " " + c.reason;
    }
    return "";
}

}  // namespace

TEST(RelayRooms, SeatsThenSpectators) {
    RelayState relay;
    RoomOutcome created = Say(relay, 1, "{\"type\":\"create\"}");
    ASSERT_EQ(To(created, 1).size(), 2u);
    const std::string joined = To(created, 1)[0];
    std::string code = Between(joined, "\"room\":\"", "\"");
    std::string token = Between(joined, "\"token\":\"", "\"");
    // Code and token cannot be known beforehand, so they are taken from the reply and put back
    // into the expected text. The comparison then fixes everything around them: the fields, their
    // order and the seq of 0.
    EXPECT_EQ(joined, "{\"type\":\"joined\",\"room\":\"" + code + "\",\"seat\":0,\"token\":\"" + token + "\",\"seq\":0}");
    // The second seat is free until a guest joins, hence false.
    EXPECT_EQ(To(created, 1)[1], "{\"type\":\"presence\",\"present\":[true,false]}");
    EXPECT_EQ(created.log, std::vector<std::string>{"room " + code + " created"});

    // The guest types the code in lower case without the dash.
    std::string typed = code.substr(0, 5) + code.substr(6);
    for (char& c : typed) c = static_cast<char>(std::tolower(c));
    RoomOutcome guest = Say(relay, 2, "{\"type\":\"join\",\"room\":\"" + typed + "\"}");
    ASSERT_EQ(To(guest, 2).size(), 2u);
    EXPECT_NE(To(guest, 2)[0].find("\"room\":\"" + code + "\",\"seat\":1,\"token\":\""), std::string::npos);
    // Had both seats the same token, it could not tell which of them a resume is for.
    EXPECT_NE(Between(To(guest, 2)[0], "\"token\":\"", "\""), token);
    // The guest's arrival changes presence, so the host is told too.
    EXPECT_EQ(To(guest, 1), std::vector<std::string>{"{\"type\":\"presence\",\"present\":[true,true]}"});
    EXPECT_EQ(guest.log, std::vector<std::string>{"room " + code + " seat 1 joined"});

    for (uint64_t spectator : {3, 4}) {
        RoomOutcome watched = Say(relay, spectator, "{\"type\":\"join\",\"room\":\"" + code + "\"}");
        // A spectator's reply has no token field at all, rather than an empty one.
        EXPECT_EQ(To(watched, spectator),
                  (std::vector<std::string>{"{\"type\":\"joined\",\"room\":\"" + code + "\",\"seat\":-1,\"seq\":0}",
                                            "{\"type\":\"presence\",\"present\":[true,true]}"}));
        // Presence covers the two seats, so a spectator coming in is no news to the players.
        EXPECT_TRUE(To(watched, 1).empty());
        EXPECT_EQ(watched.log, std::vector<std::string>{"room " + code + " spectator joined"});
    }
}

TEST(RelayRooms, IdsResendsAndForwarding) {
    TwoSeats t;
    OpenRoom(t);
    // The spectator is there to show that messages reach everyone in the room except the sender,
    // who gets the ack.
    Say(t.relay, 3, "{\"type\":\"join\",\"room\":\"" + t.code + "\"}");
    RoomOutcome first = Say(t.relay, 1, SendText(1, "{\"shot\":1}"));
    const std::string forwarded = "{\"type\":\"message\",\"seq\":1,\"seat\":0,\"body\":{\"shot\":1}}";
    EXPECT_EQ(To(first, 2), std::vector<std::string>{forwarded});
    EXPECT_EQ(To(first, 3), std::vector<std::string>{forwarded});
    EXPECT_EQ(To(first, 1), std::vector<std::string>{"{\"type\":\"ack\",\"id\":1,\"seq\":1}"});

    // The guest's first message is its id 1, and the room's seq 2.
    RoomOutcome second = Say(t.relay, 2, SendText(1, "{\"shot\":2}"));
    EXPECT_EQ(To(second, 2), std::vector<std::string>{"{\"type\":\"ack\",\"id\":1,\"seq\":2}"});
    // Just the forwarded message; its own ack went to the guest.
    EXPECT_EQ(To(second, 1).size(), 1u);

    // A resend is acknowledged with its first seq and goes nowhere.
    RoomOutcome resend = Say(t.relay, 1, SendText(1, "{\"shot\":1}"));
    // Counts the texts to all connections together, so one means that neither the guest nor the
    // spectator heard of the resend.
    EXPECT_EQ(resend.sends.size(), 1u);
    EXPECT_EQ(To(resend, 1), std::vector<std::string>{"{\"type\":\"ack\",\"id\":1,\"seq\":1}"});
    // Two messages were accepted, one from each seat, and the resend was not kept a second time.
    EXPECT_EQ(t.relay.rooms.at(t.code).kept.size(), 2u);

    // Skipping an id is a fault that closes only that connection.
    RoomOutcome skipped = Say(t.relay, 1, SendText(3, "{}"));
    EXPECT_EQ(ClosedFor(skipped, 1), "1008 bad id");
    EXPECT_EQ(To(skipped, 1), std::vector<std::string>{"{\"type\":\"error\",\"error\":\"bad id\"}"});
    EXPECT_TRUE(To(skipped, 2).empty());
    // Ids start at 1 and the guest has used that one. 0 is below the first, and is refused rather
    // than answered as a resend.
    RoomOutcome zero = Say(t.relay, 2, SendText(0, "{}"));
    EXPECT_EQ(ClosedFor(zero, 2), "1008 bad id");
}

TEST(RelayRooms, FaultsAndRefusals) {
    struct Case {
        const char* name;
        // The numbers match the room set up for each case; 9 is a connection the relay has not
        // heard from.
        uint64_t connection;  // 1 host, 2 guest, 3 spectator, 9 not joined
        std::string text;     // "{code}" and "{host}" are replaced
        std::string urlRoom;
        std::string closed;
    };
    // Every case ends in a close with 1008, whether the sender is in the room or not. In the two
    // cases with a room in the address, either that room is malformed itself or it names another
    // room than the message does.
    const Case cases[] = {
        {"send before joining", 9, SendText(1, "{}"), "", "1008 send before joining"},
        {"spectator sends", 3, SendText(1, "{}"), "", "1008 a spectator cannot send"},
        {"join twice", 2, "{\"type\":\"join\",\"room\":\"{code}\"}", "", "1008 already joined"},
        {"no such room", 9, "{\"type\":\"join\",\"room\":\"00000-00000\"}", "", "1008 no such room"},
        {"bad room code", 9, "{\"type\":\"join\",\"room\":\"nope\"}", "", "1008 bad room code"},
        {"join without a room", 9, "{\"type\":\"join\"}", "", "1008 field room missing"},
        {"wrong token", 9, "{\"type\":\"resume\",\"room\":\"{code}\",\"token\":\"0123456789abcdef0123456789abcdef\"}", "",
         "1008 bad token"},
        {"empty token", 9, "{\"type\":\"resume\",\"room\":\"{code}\",\"token\":\"\"}", "", "1008 bad token"},
        {"create a taken code", 9, "{\"type\":\"create\",\"room\":\"{code}\"}", "", "1008 room exists"},
        {"create a malformed code", 9, "{\"type\":\"create\",\"room\":\"7K3QD-W9X2\"}", "", "1008 bad room code"},
        {"address and message disagree", 9, "{\"type\":\"create\",\"room\":\"11111-11111\"}", "22222-22222",
         "1008 room mismatch"},
        {"malformed address room", 9, "{\"type\":\"create\"}", "zz", "1008 bad room code"},
    };
    for (const Case& c : cases) {
        // Set up anew for each case, so that a connection closed in one case is back in its place
        // for the next.
        TwoSeats t;
        OpenRoom(t);
        Say(t.relay, 3, "{\"type\":\"join\",\"room\":\"" + t.code + "\"}");
        std::string text = c.text;
        size_t at = text.find("{code}");
        // 6 is the length of "{code}". Texts without it, such as the sends, go through unchanged.
        if (at != std::string::npos) text.replace(at, 6, t.code);
        RoomOutcome outcome = Say(t.relay, c.connection, text, c.urlRoom);
        EXPECT_EQ(ClosedFor(outcome, c.connection), c.closed) << c.name;
        ASSERT_EQ(outcome.log.size(), 1u) << c.name;
        // Skips the four digits and the space: "1008 bad token" leaves "bad token", which the log
        // repeats after "closed: ".
        EXPECT_NE(outcome.log[0].find("closed: " + c.closed.substr(5)), std::string::npos) << c.name << ": " << outcome.log[0];
        EXPECT_EQ(outcome.closes.size(), 1u) << c.name;
        // None of the refused creates may leave a room behind, nor may a refusal end the room that
        // was there.
        EXPECT_EQ(t.relay.rooms.size(), 1u) << c.name;
    }
}

TEST(RelayRooms, ResumeCatchesUpAfterK) {
    TwoSeats t;
    OpenRoom(t);
    // The host's ids 1 to 3 become seqs 1 to 3, as nobody else has sent anything yet.
    for (int i = 1; i <= 3; ++i) Say(t.relay, 1, SendText(i, "{\"n\":" + std::to_string(i) + "}"));
    RoomOutcome gone = ConnectionGone(t.relay, 2, kStart);
    EXPECT_EQ(To(gone, 1), std::vector<std::string>{"{\"type\":\"presence\",\"present\":[true,false]}"});
    EXPECT_EQ(gone.log, std::vector<std::string>{"room " + t.code + " seat 1 left"});
    // Sent while the guest's seat is empty: the message must be kept, with seq 4, for the guest to
    // find on its return.
    Say(t.relay, 1, SendText(4, "{\"n\":4}"));

    // The guest returns on a new connection number and is known by its token alone. After 2 it is
    // owed 3 and 4: one sent before it left and one while it was away.
    RoomOutcome back =
        Say(t.relay, 5, "{\"type\":\"resume\",\"room\":\"" + t.code + "\",\"token\":\"" + t.guestToken + "\",\"after\":2}");
    // The joined reply already gives seq 4, the room's latest, although messages 3 and 4 come
    // after it. A client can tell from this how far the catch-up will go.
    EXPECT_EQ(To(back, 5), (std::vector<std::string>{
                               "{\"type\":\"joined\",\"room\":\"" + t.code + "\",\"seat\":1,\"token\":\"" + t.guestToken +
                                   "\",\"seq\":4}",
                               "{\"type\":\"message\",\"seq\":3,\"seat\":0,\"body\":{\"n\":3}}",
                               "{\"type\":\"message\",\"seq\":4,\"seat\":0,\"body\":{\"n\":4}}",
                               "{\"type\":\"presence\",\"present\":[true,true]}"}));
    EXPECT_EQ(To(back, 1), std::vector<std::string>{"{\"type\":\"presence\",\"present\":[true,true]}"});
    EXPECT_EQ(back.log, std::vector<std::string>{"room " + t.code + " seat 1 back"});

    // The guest's ids go on from where its seat left them, on the new connection.
    RoomOutcome next = Say(t.relay, 5, SendText(1, "{}"));
    EXPECT_EQ(To(next, 5), std::vector<std::string>{"{\"type\":\"ack\",\"id\":1,\"seq\":5}"});

    // A late spectator gets everything, from seq 1.
    RoomOutcome late = Say(t.relay, 6, "{\"type\":\"join\",\"room\":\"" + t.code + "\"}");
    // The joined reply, five messages and the presence make 7, so the message with seq n stands at
    // index n.
    ASSERT_EQ(To(late, 6).size(), 7u);
    EXPECT_EQ(To(late, 6)[1], "{\"type\":\"message\",\"seq\":1,\"seat\":0,\"body\":{\"n\":1}}");
    EXPECT_EQ(To(late, 6)[5], "{\"type\":\"message\",\"seq\":5,\"seat\":1,\"body\":{}}");
}

TEST(RelayRooms, ResumeOverALiveConnectionReplacesIt) {
    TwoSeats t;
    OpenRoom(t);
    // Connection 1 has not been reported gone, so the seat has two claimants and the token decides
    // for the newer one.
    RoomOutcome back = Say(t.relay, 7, "{\"type\":\"resume\",\"room\":\"" + t.code + "\",\"token\":\"" + t.hostToken + "\"}");
    EXPECT_EQ(ClosedFor(back, 1), "1000 replaced");
    // Presence did not change, so only the new connection hears of it.
    EXPECT_TRUE(To(back, 2).empty());
    // The replaced connection going later changes nothing.
    RoomOutcome old = ConnectionGone(t.relay, 1, kStart);
    EXPECT_TRUE(old.sends.empty());
    EXPECT_TRUE(old.log.empty());
    // The guest's message arrives once through the new connection, and connection 1 is no longer
    // among those the room sends to.
    RoomOutcome sent = Say(t.relay, 7, SendText(1, "{}"));
    EXPECT_EQ(To(sent, 2).size(), 1u);
    EXPECT_TRUE(To(sent, 1).empty());
}

TEST(RelayRooms, AnotherRoomsTokenIsRefused) {
    TwoSeats a;
    OpenRoom(a);
    // Both rooms must live in one relay for the test to mean anything: the token is a real one
    // there, but for another room.
    RelayState& relay = a.relay;
    RoomOutcome other = Say(relay, 10, "{\"type\":\"create\"}");
    std::string otherToken = Between(To(other, 10)[0], "\"token\":\"", "\"");
    RoomOutcome stolen =
        Say(relay, 11, "{\"type\":\"resume\",\"room\":\"" + a.code + "\",\"token\":\"" + otherToken + "\"}");
    EXPECT_EQ(ClosedFor(stolen, 11), "1008 bad token");
}

TEST(RelayRooms, AddressRoomCodes) {
    RelayState relay;
    // A host that drew its own code and connected with ?room=: the message may leave it out.
    RoomOutcome created = Say(relay, 1, "{\"type\":\"create\"}", "7k3qdw9x2m");
    EXPECT_EQ(created.log, std::vector<std::string>{"room 7K3QD-W9X2M created"});
    // A join may take its room from the address alone, just as a create may.
    RoomOutcome joined = Say(relay, 2, "{\"type\":\"join\"}", "7K3QD-W9X2M");
    EXPECT_EQ(joined.log, std::vector<std::string>{"room 7K3QD-W9X2M seat 1 joined"});
    // The address and the message name the room in different spellings. Both are brought to the
    // form with the dash before they are compared, so this is not a mismatch.
    RoomOutcome both = Say(relay, 3, "{\"type\":\"join\",\"room\":\"7K3QD-W9X2M\"}", "7K3QDW9X2M");
    EXPECT_EQ(both.log, std::vector<std::string>{"room 7K3QD-W9X2M spectator joined"});
}

TEST(RelayRooms, LimitsOnRoomsAndHistory) {
    RelayState relay;
    // Both limits are lowered before the first message, so they hold for everything below.
    relay.limits.maxRooms = 2;
    relay.limits.historyBytes = 14;
    Say(relay, 1, "{\"type\":\"create\"}");
    Say(relay, 2, "{\"type\":\"create\"}");
    RoomOutcome third = Say(relay, 3, "{\"type\":\"create\"}");
    // Too many rooms closes the connection, unlike the full history further down, where the client
    // stays in its room.
    EXPECT_EQ(ClosedFor(third, 3), "1008 too many rooms");
    EXPECT_EQ(relay.rooms.size(), 2u);

    // Bodies of 6 and 8 bytes fill the 14; a third of 2 does not fit, and the connection stays.
    EXPECT_EQ(To(Say(relay, 1, SendText(1, "{\"\":1}")), 1)[0], "{\"type\":\"ack\",\"id\":1,\"seq\":1}");
    EXPECT_EQ(To(Say(relay, 1, SendText(2, "{\"a\":11}")), 1)[0], "{\"type\":\"ack\",\"id\":2,\"seq\":2}");
    // 14 bytes are already kept and these 2 would make 16. The sender gets an error in place of
    // the ack.
    RoomOutcome full = Say(relay, 1, SendText(3, "{}"));
    EXPECT_EQ(To(full, 1), std::vector<std::string>{"{\"type\":\"error\",\"error\":\"room history full\"}"});
    EXPECT_TRUE(full.closes.empty());
    // The id was not used up: a resend of an earlier one is still answered.
    EXPECT_EQ(To(Say(relay, 1, SendText(2, "{\"a\":11}")), 1)[0], "{\"type\":\"ack\",\"id\":2,\"seq\":2}");
}

TEST(RelayRooms, EmptyRoomsExpireAfterTheIdleTime) {
    TwoSeats t;
    t.relay.limits.idleRoom = seconds(60);
    OpenRoom(t);
    Say(t.relay, 3, "{\"type\":\"join\",\"room\":\"" + t.code + "\"}");
    // The seats empty at 0 s and 10 s. With the spectator gone too, the wait of 60 s would end at
    // 70 s; the check at 500 s shows that it has not begun.
    ConnectionGone(t.relay, 1, kStart);
    ConnectionGone(t.relay, 2, kStart + seconds(10));
    // A spectator still watching keeps the room.
    EXPECT_TRUE(ExpireRooms(t.relay, kStart + seconds(500)).empty());
    RoomOutcome last = ConnectionGone(t.relay, 3, kStart + seconds(600));
    EXPECT_EQ(last.log, std::vector<std::string>{"room " + t.code + " spectator left"});
    // The last connection left at 600 s, so the room is due at 660 s and must still be there one
    // second earlier.
    EXPECT_TRUE(ExpireRooms(t.relay, kStart + seconds(659)).empty());
    EXPECT_EQ(t.relay.rooms.size(), 1u);

    // A seat coming back in time keeps the room; its leaving again starts the wait anew.
    Say(t.relay, 4, "{\"type\":\"resume\",\"room\":\"" + t.code + "\",\"token\":\"" + t.hostToken + "\"}", "",
        kStart + seconds(659));
    // Long past the 660 s of the first wait, but the host has been back since 659 s, which
    // cancelled it.
    EXPECT_TRUE(ExpireRooms(t.relay, kStart + seconds(900)).empty());
    ConnectionGone(t.relay, 4, kStart + seconds(1000));
    EXPECT_TRUE(ExpireRooms(t.relay, kStart + seconds(1059)).empty());
    // The limit itself counts: leaving at 1000 s with 60 s of idle time, the room stands at 1059 s
    // and is gone at 1060 s exactly.
    EXPECT_EQ(ExpireRooms(t.relay, kStart + seconds(1060)), std::vector<std::string>{"room " + t.code + " expired"});
    EXPECT_TRUE(t.relay.rooms.empty());
    RoomOutcome late = Say(t.relay, 5, "{\"type\":\"join\",\"room\":\"" + t.code + "\"}");
    // After expiry the code is unknown again, and a join is answered like one for a room that did
    // not exist.
    EXPECT_EQ(ClosedFor(late, 5), "1008 no such room");
}
