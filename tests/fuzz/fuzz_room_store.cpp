// A libFuzzer target for the relay's reader of its room files: nothing may crash, and a room read
// is written out and read back as the same room.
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
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    RoomRecord room;
    size_t whole = 0;
    if (!ReadRoomFile(bytes, room, whole).empty()) return 0;
    if (whole > size) std::abort();
    if (room.code.empty()) {
        if (whole != 0) std::abort();
        return 0;
    }
    RoomRecord again;
    size_t wholeAgain = 0;
    const std::string written = RoomFileBytes(room);
    if (!ReadRoomFile(written, again, wholeAgain).empty() || wholeAgain != written.size() || !SameRoom(room, again))
        std::abort();
    return 0;
}
