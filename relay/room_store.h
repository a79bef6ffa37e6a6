// The rooms on disk (--data DIR): one file a room, appended to and flushed to the disk before the
// relay acknowledges or forwards what it holds, read back when the relay starts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "rooms.h"

// A room's file is a run of records: kind (1 byte), payload length (4 bytes, little-endian), an
// FNV-1a checksum of those 5 bytes (4), the payload, then the checksum of all the record before it
// (4). A length is thus never taken from damaged bytes, and a record that runs past the end of the
// file can only be one cut off mid-write.
//   'R' the room: code, seat 0's token (each a 2-byte length and the bytes); always first, once
//   'S' a seat issued: seat (1 byte), its token
//   'M' a message kept: seq (8 bytes), seat (1 byte), the body (the rest)
std::string RecordBytes(char kind, const std::string& payload);
std::string RoomRecordBytes(const std::string& code, const std::string& token);
std::string SeatRecordBytes(int seat, const std::string& token);
std::string MessageRecordBytes(const KeptMessage& message);

// The records that make the room as it stands (its file written afresh).
std::string RoomFileBytes(const RoomRecord& room);

// Reads one room's file. Returns "" with the room (no one connected) and `whole`, the bytes of the
// whole records, which is less than the file when its last record was cut off mid-write; else the
// fault, and the room is to be refused.
std::string ReadRoomFile(std::string_view bytes, RoomRecord& room, size_t& whole);

// The folder's lock, held for as long as the relay runs, so that two relays never share a folder.
struct RoomStoreLock {
    int fd = -1;
};

// Makes the folder (mode 0700) when it is missing and takes its lock, then reads every room file
// into relay, each room empty since now; a file cut mid-record is cut back to its whole records,
// a damaged one is renamed NAME.damaged and left for the operator. One log line per room file.
// Returns "" or the fault that keeps the relay from starting.
std::string OpenRoomStore(const std::string& dir, RelayState& relay, RelayClock::time_point now,
                          RoomStoreLock& lock, std::vector<std::string>& log);
void CloseRoomStore(RoomStoreLock& lock);

// The changes rooms.cpp makes: each is on the disk when it returns true (nothing to do when dir is
// ""); false when it could not be, and what it would have acknowledged must be refused.
bool StoreRoomCreated(const std::string& dir, const RoomRecord& room);
bool StoreSeatIssued(const std::string& dir, const RoomRecord& room, int seat);
bool StoreMessageKept(const std::string& dir, const RoomRecord& room, const KeptMessage& message);
void StoreRoomGone(const std::string& dir, const std::string& code);

// The file that holds a room.
std::string RoomFilePath(const std::string& dir, const std::string& code);
