// The relay's side of online play as the game speaks it (docs/online.md): room codes, the lines
// the game sends the relay (create, join, resume, send) and the relay's answers read strictly.
#pragma once

#include <cstddef>
#include <cstdint>

#include "codec/json_line.h"

constexpr int kRoomCodeLength = 11;   // "XXXXX-XXXXX"
constexpr int kSeatTokenLength = 32;  // lowercase hex

// A new room code from 50 random bits (bytes: at least 7), canonical.
void RoomCodeFrom(const uint8_t* bytes, char code[kRoomCodeLength + 1]);
// A code as a person may type it (any case, with or without the dash, I and L for 1, O for 0)
// in its canonical form; 0 when it is no code.
int NormalRoomCode(const char* typed, char code[kRoomCodeLength + 1]);

size_t FormatRelayCreate(const char* room, char* out, size_t size);
size_t FormatRelayJoin(const char* room, char* out, size_t size);
size_t FormatRelayResume(const char* room, const char* token, int64_t after, char* out, size_t size);
// body: one JSON object's text.
size_t FormatRelaySend(int64_t id, const char* body, size_t bodyLength, char* out, size_t size);

enum RelayEventKind : uint8_t { RelayJoined = 1, RelayMessage, RelayAck, RelayPresence, RelayError };

struct RelayEvent {
    uint8_t kind;
    char room[kRoomCodeLength + 1];   // joined
    int8_t seat;                      // joined: 0, 1, -1 a spectator; message: the sender's
    char token[kSeatTokenLength + 1];  // joined (a seat's)
    int64_t seq;                      // joined: the room's last; message and ack: its number
    int64_t id;                       // ack
    uint8_t present[2];               // presence
    char error[120];                  // error
    const JsonValue* body;            // message: the body, in the line's own table
};

// One line from the relay: 0 with what is wrong in error.
int ReadRelayEvent(const char* text, size_t length, JsonLineRecord* json, RelayEvent* out, char* error,
                   size_t errorSize);
