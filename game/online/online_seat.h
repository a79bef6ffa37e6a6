// The seat this device holds in an online room, kept in the data folder ("online.seat") so that a
// program that was closed or stopped mid-match takes the same seat back when started again with
// the room's code: the room, the seat, its token and the relay. The token is a secret; the file is
// readable by its owner alone. It is forgotten once the match is over.
#pragma once

#include <cstddef>
#include <cstdint>

#include "online/relay_client.h"

struct OnlineSeatRecord {
    char room[kRoomCodeLength + 1];
    int8_t seat;  // 0 the host, 1 the guest
    char token[kSeatTokenLength + 1];
    char relayUrl[256];
};

// The file's text: its length, 0 when it does not fit.
size_t FormatOnlineSeat(const OnlineSeatRecord& seat, char* out, size_t size);
// 1 when text is a whole seat file (a room code in canonical form, seat 0 or 1, 32 lowercase hex
// digits, a relay URL of printable characters); 0 otherwise, and out is not to be used.
int ReadOnlineSeat(const char* text, size_t length, OnlineSeatRecord* out);

// Keeps the seat; 0 when the file could not be written.
int SaveOnlineSeat(const OnlineSeatRecord& seat);
// The seat kept for this room, if any: 1 with it in out.
int LoadOnlineSeat(const char* room, OnlineSeatRecord* out);
// The seat is of no more use (the match is over or was stopped).
void ForgetOnlineSeat();
