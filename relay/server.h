// The relay's WebSocket server: Beast over Asio, carrying the rooms' outcomes.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "address_limits.h"

#include "rooms.h"

struct RelayOptions {
    std::string bind = "0.0.0.0";
    uint16_t port = 8787;
    size_t maxMessage = 4096;
    double rate = 20;   // messages per second per connection, refilled continuously
    double burst = 40;  // messages a connection may send at once
    size_t maxConnections = 20000;
    std::chrono::seconds firstMessage{10};
    // Beast pings a connection every half of this, and closes one that has sent nothing, not even
    // a pong, since the ping before: a dead connection goes within this time.
    std::chrono::seconds idleConnection{30};
    unsigned threads = 4;  // the threads serving connections
    RoomLimits rooms;
    std::string dataDir;  // --data: the folder the rooms are kept in; "": nothing on disk
    AddressLimits addresses;
    std::vector<std::string> trustedProxies;  // whose X-Forwarded-For names the client, as written by inet_ntop
    size_t logLinesPerSecond = 50;            // of each kind of line; 0 for no limit
};

// Serves until SIGINT or SIGTERM; returns the exit status (1 when it cannot listen or use its
// folder).
int RunRelayServer(const RelayOptions& options);
