// Test helpers for the relay: its real program started on loopback, and WebSocket and HTTP
// clients on Beast whose every wait is bounded.
#pragma once

#include <sys/types.h>

#include <boost/asio/io_context.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The running relay. Its destructor stops it (SIGTERM, then SIGKILL), whatever the test did.
struct RelayProcess {
    pid_t pid = -1;
    int output = -1;  // the read end of its standard output
    uint16_t port = 0;
    unsigned descriptorLimit = 0;    // when set before StartRelay, its RLIMIT_NOFILE, soft and hard
    std::string pending;             // output read but not yet a whole line
    std::vector<std::string> lines;  // every whole line read so far
    RelayProcess() = default;
    RelayProcess(const RelayProcess&) = delete;
    RelayProcess& operator=(const RelayProcess&) = delete;
    ~RelayProcess();
};

// Starts glissara-relay with --port 0 --bind 127.0.0.1 and the given options, and reads the port
// from its first line. False (with the reason) when it does not start within 10 s.
bool StartRelay(RelayProcess& relay, const std::vector<std::string>& options, std::string& error);

// Waits up to `within` for a log line containing `text` (lines already read count too).
bool WaitForLogLine(RelayProcess& relay, const std::string& text, std::chrono::milliseconds within);

// SIGTERM and the exit status (-1 when it had to be killed after 5 s).
int StopRelay(RelayProcess& relay);

struct RelayClient {
    boost::asio::io_context io;
    std::unique_ptr<boost::beast::websocket::stream<boost::beast::tcp_stream>> ws;
};

// What one read gave: a text, or the end of the connection with the close frame's code (0 when the
// connection ended without one), or nothing within the time.
struct Received {
    enum Kind { kText, kClosed, kTimeout } kind = kTimeout;
    std::string text;
    int closeCode = 0;
    std::string closeReason;
};

// `from` is the loopback address to connect from (any of 127.0.0.0/8), so one test can play
// clients at several addresses; `forwardedFor`, when given, is sent as X-Forwarded-For, as a
// reverse proxy does.
bool ConnectClient(RelayClient& client, uint16_t port, const std::string& target = "/ws",
                   const std::string& from = "127.0.0.1", const std::string& forwardedFor = "");
bool SendText(RelayClient& client, const std::string& text);
bool SendBinary(RelayClient& client, const std::string& bytes);
Received ReadMessage(RelayClient& client, std::chrono::milliseconds within = std::chrono::milliseconds(5000));
// Drops the TCP connection without a close handshake, as a lost network does.
void DropClient(RelayClient& client);

// A GET on loopback: the status (0 when there was no answer) and the body.
int HttpGet(uint16_t port, const std::string& target, std::string& body);

// Plain TCP connections from `from` that send nothing, as an attacker holding sockets does. The
// connect is blocking but bounded by the kernel's backlog; false when it fails.
struct IdleSockets {
    boost::asio::io_context io;
    std::vector<std::unique_ptr<boost::asio::ip::tcp::socket>> sockets;
};
bool OpenIdleSocket(IdleSockets& idle, uint16_t port, const std::string& from);

