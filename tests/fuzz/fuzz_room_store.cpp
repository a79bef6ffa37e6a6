// A libFuzzer target for the relay's reader of its room files: nothing may crash, a room read is
// written out and read back as the same room, and a file cut within its last record reads as the
// file without it. An input whose first byte is even is the file itself; one whose first byte is
// odd is records to frame with their checksums (kind, a byte of length, the payload; each in turn),
// so that the fuzzer reaches what lies behind the checksums.
#include <cstdlib>
#include <string>
#include <string_view>

#include "room_store.h"

namespace {

bool SameRoom(const RoomRecord& a, const RoomRecord& b) {
    if (a.code != b.code || a.keptBytes != b.keptBytes || a.kept.size() != b.kept.size()) return false;
    for (int s = 0; s < 2; ++s) {
        if (a.seats[s].issued != b.seats[s].issued || a.seats[s].token != b.seats[s].token ||
            a.seats[s].seqOfId != b.seats[s].seqOfId)
            return false;
    }
    for (size_t i = 0; i < a.kept.size(); ++i) {
        if (a.kept[i].seq != b.kept[i].seq || a.kept[i].seat != b.kept[i].seat || a.kept[i].body != b.kept[i].body)
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string file;
    size_t lastStart = 0;
    if (data[0] & 1) {
        for (size_t at = 0; at + 2 <= input.size();) {
            const char kind = input[at];
            const size_t length = std::min<size_t>(static_cast<unsigned char>(input[at + 1]), input.size() - at - 2);
            lastStart = file.size();
            file += RecordBytes(kind, std::string(input.substr(at + 2, length)));
            at += 2 + length;
        }
    } else {
        file.assign(input);
    }
    RoomRecord room;
    size_t whole = 0;
    if (!ReadRoomFile(file, room, whole).empty()) return 0;
    if (whole > file.size()) std::abort();
    if (room.code.empty()) {
        if (whole != 0) std::abort();
        return 0;
    }
    RoomRecord again;
    size_t wholeAgain = 0;
    const std::string written = RoomFileBytes(room);
    if (!ReadRoomFile(written, again, wholeAgain).empty() || wholeAgain != written.size() || !SameRoom(room, again))
        std::abort();
    if ((data[0] & 1) && whole == file.size() && lastStart > 0) {
        // Cut within the last record: the rooms as of the record before.
        RoomRecord before, cut;
        size_t wholeBefore = 0, wholeCut = 0;
        const size_t at = lastStart + (size % (file.size() - lastStart));
        if (!ReadRoomFile(file.substr(0, lastStart), before, wholeBefore).empty() ||
            !ReadRoomFile(file.substr(0, at), cut, wholeCut).empty() || wholeCut != lastStart || !SameRoom(before, cut))
            std::abort();
    }
    return 0;
}
