// The rooms on disk (--data DIR): one file a room, appended to and flushed to the disk before the
// relay acknowledges or forwards what it holds, read back when the relay starts.
#include "room_store.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "codes.h"

namespace {

constexpr size_t kHeaderBytes = 9;  // kind, payload length, their checksum
constexpr size_t kChecksumBytes = 4;
// More than any record the relay writes (a message is at most 16 MiB): a larger length is damage.
constexpr uint32_t kMaxPayload = (32u << 20);
constexpr size_t kMaxToken = 128;
// A flush of more files than this is one flush of the file system that holds them.
constexpr size_t kFlushEachUpTo = 4;
const char kSuffix[] = ".room";

uint32_t Fnv1a(std::string_view bytes) {
    uint32_t hash = 2166136261u;
    for (unsigned char c : bytes) {
        hash ^= c;
        hash *= 16777619u;
    }
    return hash;
}

void PutUint(std::string& out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

uint64_t GetUint(std::string_view bytes, size_t at, int count) {
    uint64_t value = 0;
    for (int i = 0; i < count; ++i) value |= static_cast<uint64_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    return value;
}

void PutText(std::string& out, const std::string& text) {
    PutUint(out, text.size(), 2);
    out += text;
}

// Reads a 2-byte length and its bytes from payload at `at`; false when they run past its end.
bool GetText(std::string_view payload, size_t& at, std::string& text) {
    if (payload.size() - at < 2) return false;
    size_t length = GetUint(payload, at, 2);
    at += 2;
    if (payload.size() - at < length) return false;
    text.assign(payload.substr(at, length));
    at += length;
    return true;
}

bool GoodToken(const std::string& token) { return !token.empty() && token.size() <= kMaxToken; }

// Applies one record's payload to the room; the fault, or "".
std::string ApplyRecord(char kind, std::string_view payload, bool first, RoomRecord& room) {
    if (first != (kind == 'R')) return first ? "first record is not the room's" : "room record twice";
    size_t at = 0;
    switch (kind) {
        case 'R': {
            std::string code, token, canonical;
            if (!GetText(payload, at, code) || !GetText(payload, at, token) || at != payload.size())
                return "bad room record";
            if (!CanonicalRoomCode(code, canonical) || canonical != code) return "bad room code";
            if (!GoodToken(token)) return "bad token";
            room.code = code;
            room.seats[0].issued = true;
            room.seats[0].token = token;
            return "";
        }
        case 'S': {
            if (payload.empty()) return "bad seat record";
            int seat = static_cast<unsigned char>(payload[0]);
            at = 1;
            std::string token;
            if (!GetText(payload, at, token) || at != payload.size()) return "bad seat record";
            if (seat > 1) return "bad seat";
            if (room.seats[seat].issued) return "seat issued twice";
            if (!GoodToken(token)) return "bad token";
            room.seats[seat].issued = true;
            room.seats[seat].token = token;
            return "";
        }
        case 'M': {
            if (payload.size() < 9) return "bad message record";
            uint64_t seq = GetUint(payload, 0, 8);
            int seat = static_cast<unsigned char>(payload[8]);
            if (seq != room.kept.size() + 1) return "messages out of order";
            if (seat > 1 || !room.seats[seat].issued) return "message from a seat not issued";
            room.kept.push_back({seq, seat, std::string(payload.substr(9))});
            room.keptBytes += payload.size() - 9;
            room.seats[seat].seqOfId.push_back(seq);
            return "";
        }
        default:
            return "unknown record";
    }
}

bool WriteAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Appends a record to the room's file, kept open until the next flush; on failure the file is cut
// back to what it held.
bool Append(RoomStore& store, const std::string& code, const std::string& record) {
    auto open = store.unflushed.find(code);
    int fd = open != store.unflushed.end() ? open->second
                                           : ::open(RoomFilePath(store.dir, code).c_str(),
                                                    O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    if (open == store.unflushed.end()) store.unflushed[code] = fd;
    struct stat before {};
    if (fstat(fd, &before) != 0) return false;
    if (WriteAll(fd, record)) return true;
    // What went of the record goes again, so that the next one follows a whole record.
    if (ftruncate(fd, before.st_size) != 0) std::perror("glissara-relay: cutting back a room's file");
    return false;
}

bool ReadWhole(int fd, std::string& bytes) {
    char chunk[65536];
    for (;;) {
        ssize_t n = read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        bytes.append(chunk, static_cast<size_t>(n));
    }
}

// The room code a file's name holds, "" when the name is not a room file's.
std::string CodeOfName(const std::string& name) {
    const size_t suffix = sizeof kSuffix - 1;
    if (name.size() <= suffix || name.compare(name.size() - suffix, suffix, kSuffix) != 0) return "";
    std::string stem = name.substr(0, name.size() - suffix), canonical;
    if (!CanonicalRoomCode(stem, canonical) || canonical != stem) return "";
    return stem;
}

// Reads one room file into relay; the log line.
std::string LoadRoomFile(const std::string& dir, const std::string& code, RelayState& relay,
                         RelayClock::time_point now) {
    const std::string path = RoomFilePath(dir, code);
    int fd = open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return "room file " + path + " not read: " + std::strerror(errno);
    struct stat info;
    std::string bytes, fault;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        fault = "not a file";
    } else if (!ReadWhole(fd, bytes)) {
        fault = std::strerror(errno);
    }
    RoomRecord room;
    size_t whole = 0;
    if (fault.empty()) fault = ReadRoomFile(bytes, room, whole);
    if (fault.empty() && !room.code.empty() && room.code != code) fault = "holds room " + room.code;
    if (!fault.empty()) {
        close(fd);
        rename(path.c_str(), (path + ".damaged").c_str());
        return "room file " + path + " refused: " + fault + " (kept as " + path + ".damaged)";
    }
    if (room.code.empty()) {
        // Cut off while the room was being made: it was never acknowledged.
        close(fd);
        unlink(path.c_str());
        return "room file " + path + " held no whole record: removed";
    }
    std::string cut;
    if (whole < bytes.size()) {
        if (ftruncate(fd, static_cast<off_t>(whole)) != 0 || fdatasync(fd) != 0) {
            std::string why = std::strerror(errno);
            close(fd);
            return "room file " + path + " not restored: cannot cut off its last record: " + why;
        }
        cut = ", its last record cut off mid-write dropped";
    }
    if ((info.st_mode & 077) != 0) fchmod(fd, 0600);
    close(fd);
    room.emptySince = now;
    const size_t messages = room.kept.size();
    relay.rooms[code] = std::move(room);
    return "room " + code + " restored (" + std::to_string(messages) + " messages" + cut + ")";
}

}  // namespace

std::string RoomFilePath(const std::string& dir, const std::string& code) { return dir + "/" + code + kSuffix; }

std::string RecordBytes(char kind, const std::string& payload) {
    std::string record(1, kind);
    PutUint(record, payload.size(), 4);
    PutUint(record, Fnv1a(record), 4);
    record += payload;
    PutUint(record, Fnv1a(record), 4);
    return record;
}

std::string RoomRecordBytes(const std::string& code, const std::string& token) {
    std::string payload;
    PutText(payload, code);
    PutText(payload, token);
    return RecordBytes('R', payload);
}

std::string SeatRecordBytes(int seat, const std::string& token) {
    std::string payload(1, static_cast<char>(seat));
    PutText(payload, token);
    return RecordBytes('S', payload);
}

std::string MessageRecordBytes(const KeptMessage& message) {
    std::string payload;
    PutUint(payload, message.seq, 8);
    payload.push_back(static_cast<char>(message.seat));
    payload += message.body;
    return RecordBytes('M', payload);
}

std::string RoomFileBytes(const RoomRecord& room) {
    std::string bytes = RoomRecordBytes(room.code, room.seats[0].token);
    if (room.seats[1].issued) bytes += SeatRecordBytes(1, room.seats[1].token);
    for (const KeptMessage& m : room.kept) bytes += MessageRecordBytes(m);
    return bytes;
}

std::string ReadRoomFile(std::string_view bytes, RoomRecord& room, size_t& whole) {
    room = RoomRecord();
    whole = 0;
    size_t at = 0;
    while (at < bytes.size()) {
        const size_t left = bytes.size() - at;
        // Fewer bytes than the record says: cut off mid-write, and never acknowledged.
        if (left < kHeaderBytes) break;
        if (GetUint(bytes, at + 5, 4) != Fnv1a(bytes.substr(at, 5))) return "bad checksum";
        const char kind = bytes[at];
        const uint32_t length = static_cast<uint32_t>(GetUint(bytes, at + 1, 4));
        if (length > kMaxPayload) return "record too long";
        const size_t size = kHeaderBytes + length + kChecksumBytes;
        if (left < size) break;
        if (GetUint(bytes, at + kHeaderBytes + length, 4) != Fnv1a(bytes.substr(at, kHeaderBytes + length)))
            return "bad checksum";
        std::string fault = ApplyRecord(kind, bytes.substr(at + kHeaderBytes, length), at == 0, room);
        if (!fault.empty()) return fault;
        at += size;
        whole = at;
    }
    return "";
}

std::string OpenRoomStore(const std::string& dir, RelayState& relay, RelayClock::time_point now,
                          std::vector<std::string>& log) {
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return "cannot make " + dir + ": " + std::strerror(errno);
    struct stat info;
    if (stat(dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return dir + " is not a folder";
    // The files hold seat tokens: no one else may list or read them.
    if ((info.st_mode & 077) != 0 && chmod(dir.c_str(), 0700) != 0)
        return "cannot make " + dir + " private: " + std::strerror(errno);
    const std::string lockPath = dir + "/lock";
    int lock = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lock < 0) return "cannot open " + lockPath + ": " + std::strerror(errno);
    if (flock(lock, LOCK_EX | LOCK_NB) != 0) {
        close(lock);
        return dir + " is in use by another relay";
    }
    DIR* folder = opendir(dir.c_str());
    if (!folder) {
        close(lock);
        return "cannot read " + dir + ": " + std::strerror(errno);
    }
    std::vector<std::string> codes;
    while (dirent* entry = readdir(folder)) {
        std::string code = CodeOfName(entry->d_name);
        if (!code.empty()) codes.push_back(code);
    }
    closedir(folder);
    for (const std::string& code : codes) log.push_back(LoadRoomFile(dir, code, relay, now));
    relay.store.dir = dir;
    relay.store.lockFd = lock;
    return "";
}

void CloseRoomStore(RoomStore& store) {
    FlushRoomStore(store);
    if (store.lockFd >= 0) close(store.lockFd);
    store.lockFd = -1;
}

bool StoreRoomCreated(RoomStore& store, const RoomRecord& room) {
    if (store.dir.empty()) return true;
    const std::string path = RoomFilePath(store.dir, room.code);
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    if (!WriteAll(fd, RoomRecordBytes(room.code, room.seats[0].token))) {
        close(fd);
        unlink(path.c_str());
        return false;
    }
    store.unflushed[room.code] = fd;
    // The file's name must reach the disk too, or the room is lost with the folder's last change.
    store.folderUnflushed = true;
    return true;
}

bool StoreSeatIssued(RoomStore& store, const RoomRecord& room, int seat) {
    if (store.dir.empty()) return true;
    return Append(store, room.code, SeatRecordBytes(seat, room.seats[seat].token));
}

bool StoreMessageKept(RoomStore& store, const RoomRecord& room, const KeptMessage& message) {
    if (store.dir.empty()) return true;
    return Append(store, room.code, MessageRecordBytes(message));
}

void StoreRoomGone(RoomStore& store, const std::string& code) {
    if (store.dir.empty()) return;
    auto open = store.unflushed.find(code);
    if (open != store.unflushed.end()) {
        close(open->second);
        store.unflushed.erase(open);
    }
    unlink(RoomFilePath(store.dir, code).c_str());
}

bool RoomStoreUnflushed(const RoomStore& store) { return !store.unflushed.empty() || store.folderUnflushed; }

RoomStoreBatch TakeUnflushed(RoomStore& store) {
    RoomStoreBatch batch;
    batch.dir = store.dir;
    for (const auto& entry : store.unflushed) batch.files.push_back(entry.second);
    batch.folder = store.folderUnflushed;
    store.unflushed.clear();
    store.folderUnflushed = false;
    return batch;
}

std::string FlushRoomStoreBatch(RoomStoreBatch& batch) {
    std::string fault;
    // Each file's flush is a commit of the file system's journal of its own (measured: 2.6 ms
    // each, 2.6 s for 1000 files, against 14 ms for one flush of the whole file system).
    const bool whole = batch.files.size() > kFlushEachUpTo;
    if (whole) {
        int fd = open(batch.dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0 || syncfs(fd) != 0) fault = "cannot flush " + batch.dir + ": " + std::strerror(errno);
        if (fd >= 0) close(fd);
    }
    for (int fd : batch.files) {
        if (!whole && fault.empty() && fdatasync(fd) != 0)
            fault = std::string("cannot flush a room's file: ") + std::strerror(errno);
        close(fd);
    }
    if (!whole && batch.folder && fault.empty()) {
        int fd = open(batch.dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0 || fsync(fd) != 0) fault = "cannot flush " + batch.dir + ": " + std::strerror(errno);
        if (fd >= 0) close(fd);
    }
    batch.files.clear();
    batch.folder = false;
    return fault;
}

std::string FlushRoomStore(RoomStore& store) {
    RoomStoreBatch batch = TakeUnflushed(store);
    return FlushRoomStoreBatch(batch);
}
