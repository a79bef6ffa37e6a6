// A libFuzzer target for the relay's reader of clients' messages and its rooms: each line of the
// input is one message from one of four connections; nothing may crash, and every body read
// passes through byte for byte.
#include <chrono>
#include <cstdlib>
#include <string>
#include <string_view>

#include "messages.h"
#include "rooms.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    RelayState relay;
    relay.limits.historyBytes = 2048;
    relay.limits.maxRooms = 3;
    relay.limits.idleRoom = std::chrono::seconds(5);
    RelayClock::time_point now{};
    size_t start = 0;
    for (int line = 0; start <= text.size() && line < 256; ++line) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view one = text.substr(start, end - start);
        start = end + 1;
        now += std::chrono::seconds(1);
        uint64_t connection = 1 + static_cast<uint64_t>(line % 4);
        ClientMessage message;
        if (!ReadClientMessage(one, message).empty()) {
            // A fault closes the connection, as the server does.
            ConnectionGone(relay, connection, now);
            continue;
        }
        if (message.type == ClientMessageType::Send) {
            ClientMessage again;
            if (!ReadClientMessage("{\"type\":\"send\",\"id\":1,\"body\":" + message.body + "}", again).empty() ||
                again.body != message.body)
                std::abort();
        }
        RoomOutcome outcome = HandleClientMessage(relay, connection, message, line % 7 == 6 ? "00000-00000" : "", now);
        for (const Closing& close : outcome.closes) ConnectionGone(relay, close.connection, now);
        ExpireRooms(relay, now);
    }
    return 0;
}
