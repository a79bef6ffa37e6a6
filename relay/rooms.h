// The relay's rooms: seats, tokens, spectators, kept messages and presence, as plain records and
// functions that say what to send and close, with no networking (connections are numbers).
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "messages.h"

using RelayClock = std::chrono::steady_clock;

struct RoomLimits {
    size_t maxRooms = 10000;
    size_t historyBytes = 1048576;  // bodies' bytes a room keeps
    std::chrono::seconds idleRoom{1800};
};

struct SeatRecord {
    bool issued = false;
    std::string token;
    uint64_t liveConnection = 0;  // 0: nobody connected on this seat
    std::vector<uint64_t> seqOfId;  // the seq each of the seat's ids was stored as (id 1 first)
};

struct KeptMessage {
    uint64_t seq;
    int seat;
    std::string body;
};

struct RoomRecord {
    std::string code;
    SeatRecord seats[2];
    std::vector<uint64_t> spectators;
    std::vector<KeptMessage> kept;  // every message stored, seq 1 first
    size_t keptBytes = 0;
    RelayClock::time_point emptySince;
};

// Where a joined connection sits; seat -1 is a spectator.
struct Placement {
    std::string room;
    int seat;
};

// The rooms' folder (--data), as room_store.h writes it: what has been written since the last
// flush to the disk, which must come before anything that depends on it is sent.
struct RoomStore {
    std::string dir;  // "": the rooms live in memory alone
    int lockFd = -1;
    std::unordered_map<std::string, int> unflushed;  // room code: its file, open, written to
    bool folderUnflushed = false;                    // a room's file made
};

struct RelayState {
    RoomLimits limits;
    RoomStore store;
    std::unordered_map<std::string, RoomRecord> rooms;
    std::unordered_map<uint64_t, Placement> placed;
};

struct Outgoing {
    uint64_t connection;
    std::string text;
};

struct Closing {
    uint64_t connection;
    uint16_t code;  // WebSocket close code
    std::string reason;
};

// What one event asks of the network, in order: texts to send, connections to close, log lines.
struct RoomOutcome {
    std::vector<Outgoing> sends;
    std::vector<Closing> closes;
    std::vector<std::string> log;
};

constexpr uint16_t kCloseNormal = 1000;
constexpr uint16_t kClosePolicy = 1008;

// A client's message. urlRoom is the ?room= of the connection's address ("" when none).
RoomOutcome HandleClientMessage(RelayState& relay, uint64_t connection, const ClientMessage& message,
                                const std::string& urlRoom, RelayClock::time_point now);

// The connection has gone, for whatever reason; nothing happens for one never placed.
RoomOutcome ConnectionGone(RelayState& relay, uint64_t connection, RelayClock::time_point now);

// Closes one connection for a fault: an error to it, a close 1008 and a log line naming the fault.
void CloseForFault(const RelayState& relay, RoomOutcome& outcome, uint64_t connection, const std::string& fault);

// Deletes every room that has had no live connection for the idle limit; returns the log lines.
std::vector<std::string> ExpireRooms(RelayState& relay, RelayClock::time_point now);

// Which seats have a live connection.
void RoomPresence(const RoomRecord& room, bool present[2]);
