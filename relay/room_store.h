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
//   'M' a message kept: seq (8 bytes), seat (1 byte), the body (the rest); a seat's ids are its
//       messages in order (the relay takes only the next id), so its seq of each id is read back too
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

// Makes the folder (mode 0700) when it is missing and takes its lock, held until CloseRoomStore so
// that two relays never share a folder, then reads every room file into relay, each room empty
// since now; a file cut mid-record is cut back to its whole records, a damaged one is renamed
// NAME.damaged and left for the operator. One log line per room file. Returns "" or the fault that
// keeps the relay from starting.
std::string OpenRoomStore(const std::string& dir, RelayState& relay, RelayClock::time_point now,
                          std::vector<std::string>& log);
// Flushes what is written, closes the files and lets the folder go.
void CloseRoomStore(RoomStore& store);

// The changes rooms.cpp makes, written to the room's file (nothing to do without a folder); false
// when that failed, and what it would have acknowledged must be refused. A change is on the disk
// only once flushed: nothing that depends on it may be sent before.
bool StoreRoomCreated(RoomStore& store, const RoomRecord& room);
bool StoreSeatIssued(RoomStore& store, const RoomRecord& room, int seat);
bool StoreMessageKept(RoomStore& store, const RoomRecord& room, const KeptMessage& message);
void StoreRoomGone(RoomStore& store, const std::string& code);

// What is written and not yet flushed, taken from the store so that it can be flushed without the
// rooms' lock while more is written.
struct RoomStoreBatch {
    std::string dir;
    std::vector<int> files;
    bool folder = false;
};
bool RoomStoreUnflushed(const RoomStore& store);
RoomStoreBatch TakeUnflushed(RoomStore& store);
// Flushes the batch's files, then the folder, and closes the files; "" or the fault, after which
// the disk may lack what the batch holds.
std::string FlushRoomStoreBatch(RoomStoreBatch& batch);
std::string FlushRoomStore(RoomStore& store);

// The file that holds a room.
std::string RoomFilePath(const std::string& dir, const std::string& code);
