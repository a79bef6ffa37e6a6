// The relay's rooms: seats, tokens, spectators, kept messages and presence, as plain records and
// functions that say what to send and close, with no networking (connections are numbers).
#include "rooms.h"

#include <algorithm>

#include "codes.h"
#include "room_store.h"

namespace {

// Turns client messages and disconnections into changes to RelayState, plus lists of texts, closes
// and log lines for the caller to carry out. An unplaced connection goes to Create, Join or
// Resume, a placed one to Send, and ConnectionGone undoes the placement. The two maps must agree:
// a placed connection is its seat's liveConnection or one of the room's spectators, so its room
// exists whenever it is looked up. Nothing here locks, so the caller must let in one call at a
// time per RelayState.
std::string SeatName(int seat) { return seat < 0 ? "spectator" : "seat " + std::to_string(seat); }

// Spectators count as occupants: a room with both seats absent and one watcher left does not
// expire.
bool RoomEmpty(const RoomRecord& room) {
    return room.seats[0].liveConnection == 0 && room.seats[1].liveConnection == 0 && room.spectators.empty();
}

std::vector<uint64_t> RoomConnections(const RoomRecord& room) {
    std::vector<uint64_t> all;
    for (const SeatRecord& seat : room.seats) {
        if (seat.liveConnection != 0) all.push_back(seat.liveConnection);
    }
    all.insert(all.end(), room.spectators.begin(), room.spectators.end());
    return all;
}

void SendPresence(const RoomRecord& room, RoomOutcome& outcome, const std::vector<uint64_t>& to) {
    bool present[2];
    RoomPresence(room, present);
    std::string text = PresenceText(present[0], present[1]);
    for (uint64_t c : to) outcome.sends.push_back({c, text});
}

// The joined reply, the kept messages after `after`, then presence: to the joiner alone, or to
// the whole room when the joiner changed who is present.
void Welcome(RoomRecord& room, RoomOutcome& outcome, uint64_t connection, int seat, uint64_t after,
             bool presenceChanged) {
    // Both arms give a temporary string, which the const reference keeps alive to the end of the
    // function.
    const std::string& token = seat >= 0 ? room.seats[seat].token : std::string();
    // kept.size() is also the newest seq, because seqs run from 1 without gaps.
    outcome.sends.push_back({connection, JoinedText(room.code, seat, token, room.kept.size())});
    // With five messages kept and after at 3, seqs 4 and 5 are replayed; after at 0 replays
    // everything, and a value past the newest seq nothing.
    for (const KeptMessage& m : room.kept) {
        if (m.seq > after) outcome.sends.push_back({connection, MessageText(m.seq, m.seat, m.body)});
    }
    // The joiner's seat is filled before Welcome is called, so RoomConnections includes it and it
    // gets presence once in either branch.
    if (presenceChanged) {
        SendPresence(room, outcome, RoomConnections(room));
    } else {
        SendPresence(room, outcome, {connection});
    }
}

void Refuse(const RelayState& relay, RoomOutcome& outcome, uint64_t connection, const std::string& error) {
    CloseForFault(relay, outcome, connection, error);
}

// The room a create, join or resume names, in canonical form; "" with the error set when it is
// missing, malformed or disagrees with the address's.
std::string NamedRoom(const ClientMessage& message, const std::string& urlRoom, std::string& error) {
    std::string canonicalUrl;
    if (!urlRoom.empty() && !CanonicalRoomCode(urlRoom, canonicalUrl)) {
        error = "bad room code";
        return "";
    }
    if (!message.hasRoom) {
        // Only a create may name no room at all: it gets "" without an error, which tells Create
        // to draw a code. Callers must therefore test the error, not the returned string.
        if (canonicalUrl.empty() && message.type != ClientMessageType::Create) error = "field room missing";
        return canonicalUrl;
    }
    std::string canonical;
    if (!CanonicalRoomCode(message.room, canonical)) {
        error = "bad room code";
        return "";
    }
    if (!canonicalUrl.empty() && canonical != canonicalUrl) {
        error = "room mismatch";
        return "";
    }
    return canonical;
}

void Create(RelayState& relay, RoomOutcome& outcome, uint64_t connection, const ClientMessage& message,
            const std::string& urlRoom) {
    std::string error;
    std::string code = NamedRoom(message, urlRoom, error);
    if (!error.empty()) return Refuse(relay, outcome, connection, error);
    if (relay.rooms.size() >= relay.limits.maxRooms) return Refuse(relay, outcome, connection, "too many rooms");
    if (code.empty()) {
        // 50 bits: a collision is all but impossible, but an endless loop must be too.
        for (int attempt = 0; attempt < 16 && (code.empty() || relay.rooms.count(code)); ++attempt) {
            code = DrawRoomCode();
        }
    }
    if (relay.rooms.count(code)) return Refuse(relay, outcome, connection, "room exists");
    RoomRecord made;
    made.code = code;
    made.seats[0].issued = true;
    made.seats[0].token = DrawSeatToken();
    made.seats[0].liveConnection = connection;
    if (!StoreRoomCreated(relay.store, made)) return Refuse(relay, outcome, connection, "relay cannot store the room");
    RoomRecord& room = relay.rooms[code] = std::move(made);
    relay.placed[connection] = {code, 0};
    outcome.log.push_back("room " + code + " created");
    Welcome(room, outcome, connection, 0, 0, true);
}

void Join(RelayState& relay, RoomOutcome& outcome, uint64_t connection, const ClientMessage& message,
          const std::string& urlRoom) {
    std::string error;
    std::string code = NamedRoom(message, urlRoom, error);
    if (!error.empty()) return Refuse(relay, outcome, connection, error);
    auto found = relay.rooms.find(code);
    if (found == relay.rooms.end()) return Refuse(relay, outcome, connection, "no such room");
    RoomRecord& room = found->second;
    SeatRecord& guest = room.seats[1];
    if (!guest.issued) {
        guest.issued = true;
        guest.token = DrawSeatToken();
        if (!StoreSeatIssued(relay.store, room, 1)) {
            guest = SeatRecord();
            return Refuse(relay, outcome, connection, "relay cannot store the room");
        }
        guest.liveConnection = connection;
        relay.placed[connection] = {code, 1};
        outcome.log.push_back("room " + code + " seat 1 joined");
        Welcome(room, outcome, connection, 1, 0, true);
    } else {
        room.spectators.push_back(connection);
        relay.placed[connection] = {code, -1};
        outcome.log.push_back("room " + code + " spectator joined");
        Welcome(room, outcome, connection, -1, 0, false);
    }
}

void Resume(RelayState& relay, RoomOutcome& outcome, uint64_t connection, const ClientMessage& message,
            const std::string& urlRoom) {
    std::string error;
    std::string code = NamedRoom(message, urlRoom, error);
    if (!error.empty()) return Refuse(relay, outcome, connection, error);
    auto found = relay.rooms.find(code);
    if (found == relay.rooms.end()) return Refuse(relay, outcome, connection, "no such room");
    RoomRecord& room = found->second;
    int seat = -1;
    for (int s = 0; s < 2; ++s) {
        // Both seats are compared whatever the first gives, so the time says nothing either.
        if (room.seats[s].issued && TokensEqual(room.seats[s].token, message.token)) seat = s;
    }
    if (seat < 0) return Refuse(relay, outcome, connection, "bad token");
    SeatRecord& record = room.seats[seat];
    // Read before liveConnection is overwritten: it decides whether an older connection is pushed
    // out and whether the others need new presence.
    bool wasAbsent = record.liveConnection == 0;
    if (!wasAbsent) {
        // Makes the later ConnectionGone for the replaced connection do nothing; otherwise it
        // would mark the seat absent while the new connection holds it.
        relay.placed.erase(record.liveConnection);
        outcome.closes.push_back({record.liveConnection, kCloseNormal, "replaced"});
    }
    record.liveConnection = connection;
    relay.placed[connection] = {code, seat};
    outcome.log.push_back("room " + code + " seat " + std::to_string(seat) + " back");
    Welcome(room, outcome, connection, seat, message.after, wasAbsent);
}

void Send(RelayState& relay, RoomOutcome& outcome, uint64_t connection, const Placement& place,
          const ClientMessage& message) {
    if (place.seat < 0) return CloseForFault(relay, outcome, connection, "a spectator cannot send");
    RoomRecord& room = relay.rooms.at(place.room);
    SeatRecord& seat = room.seats[place.seat];
    uint64_t last = seat.seqOfId.size();
    if (message.id == 0 || message.id > last + 1) return CloseForFault(relay, outcome, connection, "bad id");
    if (message.id <= last) {
        outcome.sends.push_back({connection, AckText(message.id, seat.seqOfId[message.id - 1])});
        return;
    }
    if (room.keptBytes + message.body.size() > relay.limits.historyBytes) {
        outcome.sends.push_back({connection, ErrorText("room history full")});
        return;
    }
    uint64_t seq = room.kept.size() + 1;
    KeptMessage kept{seq, place.seat, message.body};
    // Written now, and flushed to the disk before anyone hears of it (the server holds the outcome
    // until then), so that a relay started again holds all it acknowledged.
    if (!StoreMessageKept(relay.store, room, kept)) {
        outcome.sends.push_back({connection, ErrorText("relay cannot store the message")});
        return;
    }
    room.kept.push_back(std::move(kept));
    room.keptBytes += message.body.size();
    seat.seqOfId.push_back(seq);
    std::string forward = MessageText(seq, place.seat, message.body);
    for (uint64_t c : RoomConnections(room)) {
        if (c != connection) outcome.sends.push_back({c, forward});
    }
    outcome.sends.push_back({connection, AckText(message.id, seq)});
}

}  // namespace

void RoomPresence(const RoomRecord& room, bool present[2]) {
    present[0] = room.seats[0].liveConnection != 0;
    present[1] = room.seats[1].liveConnection != 0;
}

// Only describes the close: the seat stays live and presence unchanged until ConnectionGone is
// called. The error text relies on the caller delivering sends before closes.
void CloseForFault(const RelayState& relay, RoomOutcome& outcome, uint64_t connection, const std::string& fault) {
    std::string where;
    auto place = relay.placed.find(connection);
    if (place != relay.placed.end()) where = " (room " + place->second.room + " " + SeatName(place->second.seat) + ")";
    outcome.log.push_back("connection " + std::to_string(connection) + where + " closed: " + fault);
    outcome.sends.push_back({connection, ErrorText(fault)});
    outcome.closes.push_back({connection, kClosePolicy, fault});
}

RoomOutcome HandleClientMessage(RelayState& relay, uint64_t connection, const ClientMessage& message,
                                const std::string& urlRoom, RelayClock::time_point) {
    RoomOutcome outcome;
    auto place = relay.placed.find(connection);
    if (place != relay.placed.end()) {
        if (message.type != ClientMessageType::Send) {
            CloseForFault(relay, outcome, connection, "already joined");
        } else {
            Send(relay, outcome, connection, place->second, message);
        }
        return outcome;
    }
    switch (message.type) {
        case ClientMessageType::Create: Create(relay, outcome, connection, message, urlRoom); break;
        case ClientMessageType::Join: Join(relay, outcome, connection, message, urlRoom); break;
        case ClientMessageType::Resume: Resume(relay, outcome, connection, message, urlRoom); break;
        case ClientMessageType::Send: CloseForFault(relay, outcome, connection, "send before joining"); break;
    }
    return outcome;
}

RoomOutcome ConnectionGone(RelayState& relay, uint64_t connection, RelayClock::time_point now) {
    RoomOutcome outcome;
    auto place = relay.placed.find(connection);
    if (place == relay.placed.end()) return outcome;
    Placement where = place->second;
    relay.placed.erase(place);
    RoomRecord& room = relay.rooms.at(where.room);
    if (where.seat >= 0) {
        // Cleared before presence is built, so the text shows the seat as absent and the leaver is
        // not among the recipients.
        room.seats[where.seat].liveConnection = 0;
        SendPresence(room, outcome, RoomConnections(room));
    } else {
        room.spectators.erase(std::remove(room.spectators.begin(), room.spectators.end(), connection),
                              room.spectators.end());
    }
    outcome.log.push_back("room " + where.room + " " + SeatName(where.seat) + " left");
    // Read only while the room is empty, so a connection coming back need not reset it.
    if (RoomEmpty(room)) room.emptySince = now;
    return outcome;
}

std::vector<std::string> ExpireRooms(RelayState& relay, RelayClock::time_point now) {
    std::vector<std::string> log;
    for (auto it = relay.rooms.begin(); it != relay.rooms.end();) {
        if (RoomEmpty(it->second) && now - it->second.emptySince >= relay.limits.idleRoom) {
            log.push_back("room " + it->first + " expired");
            StoreRoomGone(relay.store, it->first);
            it = relay.rooms.erase(it);
        } else {
            ++it;
        }
    }
    return log;
}
