// The relay's WebSocket server: Beast over Asio on one thread, carrying the rooms' outcomes.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "rooms.h"

struct RelayOptions {
    std::string bind = "0.0.0.0";
    uint16_t port = 8787;
    size_t maxMessage = 4096;
    double rate = 20;   // messages per second per connection, refilled continuously
    double burst = 40;  // messages a connection may send at once
    size_t maxConnections = 20000;
    std::chrono::seconds firstMessage{10};
    // A connection silent this long is pinged at half of it and closed at the end of it.
    std::chrono::seconds idleConnection{20};
    unsigned threads = 4;  // the threads serving connections
    RoomLimits rooms;
    std::string dataDir;  // --data: the folder the rooms are kept in; "": nothing on disk
};

// Serves until SIGINT or SIGTERM; returns the exit status (1 when it cannot listen or use its
// folder).
int RunRelayServer(const RelayOptions& options);
