// The rooms on disk: what a relay writes is what one started again on the same folder holds, a
// file cut off mid-record gives the rooms as of its last whole record, a damaged one is set aside.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "room_store.h"

namespace {

namespace fs = std::filesystem;
const RelayClock::time_point kStart{};

struct Folder {
    fs::path path;
    Folder() {
        char name[] = "/tmp/room-store-XXXXXX";
        path = mkdtemp(name);
    }
    ~Folder() { fs::remove_all(path); }
    std::string Dir() const { return (path / "data").string(); }
};

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteAll(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

RoomOutcome Say(RelayState& relay, uint64_t connection, const std::string& text) {
    ClientMessage message;
    EXPECT_EQ(ReadClientMessage(text, message), "") << text;
    return HandleClientMessage(relay, connection, message, "", kStart);
}

std::string Field(const std::string& text, const std::string& name) {
    size_t start = text.find("\"" + name + "\":\"");
    if (start == std::string::npos) return "";
    start += name.size() + 4;
    return text.substr(start, text.find('"', start) - start);
}

std::string SendText(uint64_t id, const std::string& body) {
    return "{\"type\":\"send\",\"id\":" + std::to_string(id) + ",\"body\":" + body + "}";
}

// The room as a text that holds all a store keeps of it.
std::string Describe(const RoomRecord& room) {
    std::string text = room.code + " bytes " + std::to_string(room.keptBytes);
    for (const SeatRecord& seat : room.seats) {
        text += seat.issued ? " [" + seat.token + " ids" : " [none";
        for (uint64_t seq : seat.seqOfId) text += " " + std::to_string(seq);
        text += "]";
    }
    for (const KeptMessage& m : room.kept) text += " " + std::to_string(m.seq) + "/" + std::to_string(m.seat) + m.body;
    return text;
}

std::string Describe(const RelayState& relay) {
    std::vector<std::string> rooms;
    for (const auto& entry : relay.rooms) rooms.push_back(Describe(entry.second));
    std::sort(rooms.begin(), rooms.end());
    std::string text;
    for (const std::string& r : rooms) text += r + "\n";
    return text;
}

// A relay started on the folder: its rooms, its log lines, and the fault when it would not start.
struct Restarted {
    RelayState relay;
    std::vector<std::string> log;
    std::string fault;
    explicit Restarted(const std::string& dir) { fault = OpenRoomStore(dir, relay, kStart, log); }
    ~Restarted() { CloseRoomStore(relay.store); }
};

// A room with both seats and a few messages, written to dir; the code and the guest's token.
struct Played {
    RelayState relay;
    std::string code, hostToken, guestToken;
};

void PlayARoom(Played& p) {
    p.relay.limits.historyBytes = 200;
    RoomOutcome created = Say(p.relay, 1, "{\"type\":\"create\"}");
    p.code = Field(created.sends.at(0).text, "room");
    p.hostToken = Field(created.sends.at(0).text, "token");
    RoomOutcome joined = Say(p.relay, 2, "{\"type\":\"join\",\"room\":\"" + p.code + "\"}");
    p.guestToken = Field(joined.sends.at(0).text, "token");
    Say(p.relay, 3, "{\"type\":\"join\",\"room\":\"" + p.code + "\"}");  // a spectator: nothing to keep
    Say(p.relay, 1, SendText(1, "{\"shot\":1}"));
    Say(p.relay, 2, SendText(1, "{\"shot\":\"two\"}"));
    Say(p.relay, 1, SendText(1, "{\"shot\":1}"));  // a resend, kept once
    Say(p.relay, 1, SendText(2, "{\"shot\":3,\"pad\":\"" + std::string(100, 'x') + "\"}"));
    // Beyond the room's history: refused, so not kept either.
    RoomOutcome full = Say(p.relay, 2, SendText(2, "{\"pad\":\"" + std::string(150, 'y') + "\"}"));
    EXPECT_EQ(full.sends.at(0).text, "{\"type\":\"error\",\"error\":\"room history full\"}");
}

}  // namespace

TEST(RoomStore, ARelayStartedAgainHoldsItsRoomsAsTheyWere) {
    Folder folder;
    const std::string dir = folder.Dir();
    Played p;
    {
        std::vector<std::string> log;
        ASSERT_EQ(OpenRoomStore(dir, p.relay, kStart, log), "");
        EXPECT_TRUE(log.empty());
        // One relay to a folder.
        Restarted second(dir);
        EXPECT_EQ(second.fault, dir + " is in use by another relay");
        PlayARoom(p);
        Say(p.relay, 7, "{\"type\":\"create\"}");  // a second room, empty
        // What was written waits for the server's flush, before which nothing of it is sent.
        EXPECT_TRUE(RoomStoreUnflushed(p.relay.store));
        EXPECT_EQ(FlushRoomStore(p.relay.store), "");
        EXPECT_FALSE(RoomStoreUnflushed(p.relay.store));
        Say(p.relay, 7, SendText(1, "{}"));
        EXPECT_TRUE(RoomStoreUnflushed(p.relay.store));
        Say(p.relay, 7, SendText(1, "{}"));  // a resend writes nothing
        EXPECT_EQ(p.relay.store.unflushed.size(), 1u);
        // Many rooms at once are flushed as one, and come back all the same.
        for (uint64_t c = 20; c < 28; ++c) Say(p.relay, c, "{\"type\":\"create\"}");
        EXPECT_EQ(p.relay.store.unflushed.size(), 9u);
        EXPECT_EQ(FlushRoomStore(p.relay.store), "");
        EXPECT_FALSE(RoomStoreUnflushed(p.relay.store));
        for (uint64_t c = 20; c < 28; ++c) ConnectionGone(p.relay, c, kStart);
        ExpireRooms(p.relay, kStart + p.relay.limits.idleRoom);
        ASSERT_EQ(p.relay.rooms.size(), 2u);
        CloseRoomStore(p.relay.store);
    }
    ASSERT_EQ(p.relay.rooms.at(p.code).kept.size(), 3u);
    // The tokens are in there: the relay's user alone may read them.
    EXPECT_EQ(fs::status(dir).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(fs::status(RoomFilePath(dir, p.code)).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);

    Restarted again(dir);
    ASSERT_EQ(again.fault, "");
    EXPECT_EQ(Describe(again.relay), Describe(p.relay));
    EXPECT_EQ(again.relay.rooms.at(p.code).seats[0].liveConnection, 0u);
    EXPECT_NE(std::find(again.log.begin(), again.log.end(), "room " + p.code + " restored (3 messages)"),
              again.log.end());

    // The guest takes its seat back with what it missed; its resend is acknowledged as before, not
    // kept twice; a new message follows on, on the disk too.
    RoomOutcome back = Say(again.relay, 5,
                           "{\"type\":\"resume\",\"room\":\"" + p.code + "\",\"token\":\"" + p.guestToken + "\",\"after\":1}");
    ASSERT_EQ(back.sends.size(), 4u);
    EXPECT_EQ(back.sends[1].text, "{\"type\":\"message\",\"seq\":2,\"seat\":1,\"body\":{\"shot\":\"two\"}}");
    EXPECT_EQ(Say(again.relay, 5, SendText(1, "{}")).sends.at(0).text, "{\"type\":\"ack\",\"id\":1,\"seq\":2}");
    EXPECT_EQ(Say(again.relay, 5, SendText(2, "{\"shot\":4}")).sends.at(0).text, "{\"type\":\"ack\",\"id\":2,\"seq\":4}");
    const std::string afterSend = Describe(again.relay);
    CloseRoomStore(again.relay.store);
    {
        Restarted third(dir);
        EXPECT_EQ(Describe(third.relay), afterSend);
    }

    // Rooms that expire leave the disk.
    again.relay.limits.idleRoom = std::chrono::seconds(10);
    ConnectionGone(again.relay, 5, kStart);
    ExpireRooms(again.relay, kStart + std::chrono::seconds(10));
    EXPECT_TRUE(again.relay.rooms.empty());
    EXPECT_FALSE(fs::exists(RoomFilePath(dir, p.code)));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);  // the lock alone
    Restarted emptied(dir);
    EXPECT_TRUE(emptied.relay.rooms.empty());
}

TEST(RoomStore, AFileCutAtAnyByteOfItsLastRecordGivesTheRoomsAsOfTheRecordBefore) {
    Folder folder;
    const std::string dir = folder.Dir();
    Played p;
    std::vector<std::string> log;
    ASSERT_EQ(OpenRoomStore(dir, p.relay, kStart, log), "");
    PlayARoom(p);
    const std::string before = Describe(p.relay);
    const size_t lastStart = fs::file_size(RoomFilePath(dir, p.code));
    Say(p.relay, 2, SendText(2, "{\"last\":true}"));
    const std::string whole = ReadAll(RoomFilePath(dir, p.code));
    ASSERT_GT(whole.size(), lastStart);
    CloseRoomStore(p.relay.store);

    const std::string copy = (folder.path / "copy").string();
    for (size_t cut = lastStart; cut <= whole.size(); ++cut) {
        SCOPED_TRACE(cut);
        fs::remove_all(copy);
        fs::create_directory(copy);
        WriteAll(RoomFilePath(copy, p.code), whole.substr(0, cut));
        {
            Restarted again(copy);
            ASSERT_EQ(again.fault, "");
            EXPECT_EQ(Describe(again.relay), cut == whole.size() ? Describe(p.relay) : before);
            // Cut back to its whole records, so what comes next follows them.
            EXPECT_EQ(fs::file_size(RoomFilePath(copy, p.code)), cut == whole.size() ? whole.size() : lastStart);
            Say(again.relay, 9, "{\"type\":\"resume\",\"room\":\"" + p.code + "\",\"token\":\"" + p.hostToken + "\"}");
            Say(again.relay, 9, SendText(3, "{\"next\":1}"));
        }
        Restarted third(copy);
        EXPECT_EQ(third.log.size(), 1u);
        EXPECT_EQ(third.relay.rooms.at(p.code).kept.back().body, "{\"next\":1}");
    }

    // Cut within the room's first record: it was never acknowledged, and is no room at all.
    const size_t firstRecord = RoomRecordBytes(p.code, p.hostToken).size();
    for (size_t cut = 0; cut < firstRecord; ++cut) {
        SCOPED_TRACE(cut);
        fs::remove_all(copy);
        fs::create_directory(copy);
        WriteAll(RoomFilePath(copy, p.code), whole.substr(0, cut));
        Restarted again(copy);
        ASSERT_EQ(again.fault, "");
        EXPECT_TRUE(again.relay.rooms.empty());
        EXPECT_FALSE(fs::exists(RoomFilePath(copy, p.code)));
    }
}

TEST(RoomStore, DamagedFilesAreSetAsideAndTheOtherRoomsStillCome) {
    const std::string code = "ABCDE-FGH23", token = "0123456789abcdef0123456789abcdef";
    const std::string room = RoomRecordBytes(code, token);
    const std::string message = MessageRecordBytes({1, 0, "{}"});
    std::string flipped = room + message;
    flipped[3] ^= 1;  // within the first record's length
    std::string badSum = room + message;
    badSum[room.size() - 1] ^= 1;  // the first record's checksum
    std::string lastGarbled = room + message;
    lastGarbled[lastGarbled.size() - 7] ^= 0x40;
    struct Case {
        const char* name;
        std::string bytes;
        std::string fault;
    };
    const Case cases[] = {
        {"a message first", message + room, "first record is not the room's"},
        {"the room twice", room + room, "room record twice"},
        {"a seq skipped", room + MessageRecordBytes({2, 0, "{}"}), "messages out of order"},
        {"from a seat not issued", room + MessageRecordBytes({1, 1, "{}"}), "message from a seat not issued"},
        {"a seat issued twice", room + SeatRecordBytes(1, token) + SeatRecordBytes(1, token), "seat issued twice"},
        {"a seat beyond two", room + SeatRecordBytes(2, token), "bad seat"},
        {"an unknown kind", room + RecordBytes('X', ""), "unknown record"},
        {"a room record too short", RecordBytes('R', std::string("\x0b\x00", 2) + "ABCDE"), "bad room record"},
        {"a message too short", room + RecordBytes('M', "1234"), "bad message record"},
        {"another room's file", RoomRecordBytes("ZZZZZ-ZZZZZ", token), "holds room ZZZZZ-ZZZZZ"},
        {"a code not canonical", RoomRecordBytes("abcde-fgh23", token), "bad room code"},
        {"an empty token", RoomRecordBytes(code, ""), "bad token"},
        {"a changed length", flipped, "bad checksum"},
        {"a changed checksum", badSum, "bad checksum"},
        {"a length beyond any record", room + RecordBytes('M', std::string((32u << 20) + 1, ' ')), "record too long"},
        {"the last record garbled", lastGarbled, "bad checksum"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Folder folder;
        const std::string dir = folder.Dir();
        fs::create_directory(dir);
        WriteAll(RoomFilePath(dir, code), c.bytes);
        WriteAll(RoomFilePath(dir, "22222-22222"), RoomRecordBytes("22222-22222", token));
        WriteAll(dir + "/notes.txt", "not a room");
        Restarted again(dir);
        ASSERT_EQ(again.fault, "");
        EXPECT_EQ(again.relay.rooms.count("22222-22222"), 1u);
        EXPECT_EQ(again.relay.rooms.count(code), 0u);
        EXPECT_FALSE(fs::exists(RoomFilePath(dir, code)));
        EXPECT_EQ(ReadAll(RoomFilePath(dir, code) + ".damaged"), c.bytes);
        const std::string expected = "room file " + RoomFilePath(dir, code) + " refused: " + c.fault;
        EXPECT_TRUE(std::any_of(again.log.begin(), again.log.end(),
                                [&](const std::string& line) { return line.rfind(expected, 0) == 0; }))
            << testing::PrintToString(again.log);
    }
}

TEST(RoomStore, AFolderThatCannotHoldTheRoomsStopsTheRelayOrRefusesTheRoom) {
    Folder folder;
    WriteAll(folder.path / "file", "x");
    RelayState relay;
    std::vector<std::string> log;
    EXPECT_EQ(OpenRoomStore((folder.path / "file").string(), relay, kStart, log),
              (folder.path / "file").string() + " is not a folder");
    EXPECT_NE(OpenRoomStore((folder.path / "missing" / "data").string(), relay, kStart, log), "");

    // A folder opened with others' access is made private.
    const std::string dir = folder.Dir();
    fs::create_directory(dir);
    fs::permissions(dir, fs::perms::all);
    ASSERT_EQ(OpenRoomStore(dir, relay, kStart, log), "");
    EXPECT_EQ(fs::status(dir).permissions() & fs::perms::all, fs::perms::owner_all);
    CloseRoomStore(relay.store);

    // Once the folder is gone, a room cannot be made durable: it is refused, not acknowledged.
    relay.store.dir = (folder.path / "gone").string();
    RoomOutcome created = Say(relay, 1, "{\"type\":\"create\"}");
    EXPECT_EQ(created.sends.at(0).text, "{\"type\":\"error\",\"error\":\"relay cannot store the room\"}");
    EXPECT_TRUE(relay.rooms.empty());
}

TEST(RoomStore, TheRelayWillNotStartOnAFolderItCannotUse) {
    Folder folder;
    const std::string dir = folder.Dir();
    fs::create_directory(dir);
    // Another relay holding the folder, as this process taking its lock.
    RelayState holder;
    std::vector<std::string> log;
    ASSERT_EQ(OpenRoomStore(dir, holder, kStart, log), "");
    WriteAll(folder.path / "file", "x");
    const struct {
        std::string data, said;
    } cases[] = {
        {dir, "glissara-relay: --data: " + dir + " is in use by another relay"},
        {(folder.path / "file").string(), "glissara-relay: --data: " + (folder.path / "file").string() + " is not a folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data);
        const std::string err = (folder.path / "err").string();
        int status = std::system((std::string(GLISSARA_RELAY_BINARY) + " --port 0 --bind 127.0.0.1 --data '" + c.data +
                                  "' >/dev/null 2>'" + err + "'")
                                     .c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 1);
        EXPECT_EQ(ReadAll(err), c.said + "\n");
    }
    CloseRoomStore(holder.store);
}
