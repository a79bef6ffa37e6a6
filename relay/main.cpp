// glissara-relay: the command line, then the server.
#include <sys/resource.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <algorithm>

#include "server.h"

namespace {

constexpr const char* kUsage =
    "Usage: glissara-relay [OPTION]...\n"
    "Relays online matches of Glissara: two players' devices (and any spectators) exchange their\n"
    "shot records through it over WebSocket, at /ws; GET /health answers for load balancers and\n"
    "GET /metrics in the Prometheus text format.\n"
    "It logs one line per room event on standard output. Without --data it stores nothing on\n"
    "disk, and a restart ends every room.\n"
    "\n"
    "  --port N            TCP port to listen on (default 8787; 0 picks a free one)\n"
    "  --bind ADDR         address to listen on (default 0.0.0.0, every IPv4 interface)\n"
    "  --max-message N     bytes of one message (default 4096)\n"
    "  --rate N            messages per second per connection (default 20)\n"
    "  --burst N           messages a connection may send at once (default 40)\n"
    "  --max-rooms N       rooms at once (default 10000)\n"
    "  --max-connections N connections at once (default 20000)\n"
    "  --room-history N    bytes of messages a room keeps (default 1048576)\n"
    "  --idle-room S       seconds a room with nobody connected lives (default 1800)\n"
    "  --first-message S   seconds a new connection has to send its first message (default 10)\n"
    "  --idle-connection S seconds a connection may send nothing, not even a pong to the relay's\n"
    "                      ping (sent every S/2), before it is closed (default 30)\n"
    "  --threads N         threads serving the connections (default: the processors, at most 8)\n"
    "  --data DIR          keep the rooms in DIR (made 0700 when missing), each change on the disk\n"
    "                      before it is acknowledged, and take them up again on start\n"
    "\n"
    "Limits per client address (an IPv6 address's /64), each a token bucket:\n"
    "  --creates-per-minute N       rooms created (default 30)\n"
    "  --create-burst N             rooms created at once (default 10)\n"
    "  --joins-per-minute N         joins and resumes (default 60)\n"
    "  --join-burst N               joins and resumes at once (default 20)\n"
    "  --failed-joins-per-minute N  joins naming no room, resumes with a wrong token (default 6)\n"
    "  --failed-join-burst N        such failures at once (default 10); one more while none is\n"
    "                               left refuses the address for --failed-join-block\n"
    "  --failed-join-block S        seconds such an address is refused (default 600)\n"
    "  --connections-per-address N  TCP connections at once (default 64; 0 for no cap)\n"
    "  --trusted-proxy ADDR         a reverse proxy whose X-Forwarded-For names the client (may be\n"
    "                               given again; by default none: the TCP peer is the client)\n"
    "  --log-lines N       lines a second of each kind, then one line saying how many were left\n"
    "                      out (default 50; 0 for no limit)\n"
    "  --help              this list\n"
    "  --version           the version\n"
    "\n"
    "The first line on standard output is \"glissara-relay: listening on ADDR:PORT\".\n"
    "SIGINT or SIGTERM ends it. Exit status: 0 when stopped by a signal, 1 when it cannot listen\n"
    "or cannot use its --data folder, 2 when an option is wrong.\n";

// Reads a decimal number that must fill the whole text and lie in low..high, both ends included.
// value may be overwritten even when the result is false.
bool ParseWhole(const char* text, unsigned long long low, unsigned long long high, unsigned long long& value) {
    // strtoull would skip leading blanks and accept a sign, turning "-1" into a huge number, so
    // the first character must be a digit.
    if (*text < '0' || *text > '9') return false;
    char* end = nullptr;
    // strtoull sets errno on overflow but does not clear it on success, so an old error would
    // otherwise be taken for this call's.
    errno = 0;
    value = std::strtoull(text, &end, 10);
    // The check on end refuses trailing text such as "80x".
    return errno == 0 && *end == '\0' && value >= low && value <= high;
}

// Each open connection is a descriptor: take all the system allows this process.
void RaiseDescriptorLimit() {
    rlimit limit;
    // Raises the soft limit to the hard one, which needs no privilege. If either call fails, the
    // relay simply runs with the limit it had.
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

}  // namespace

int main(int argc, char** argv) {
    RelayOptions options;
    options.threads = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (arg == "--version") {
            std::puts("glissara-relay " GLISSARA_RELAY_VERSION);
            return 0;
        }
        if (i + 1 >= argc) {
            std::fprintf(stderr, "glissara-relay: %s: unknown option or missing value (see --help)\n", arg.c_str());
            return 2;
        }
        const char* value = argv[++i];
        unsigned long long n = 0;
        bool ok = true;
        if (arg == "--bind") {
            options.bind = value;
        } else if (arg == "--data") {
            options.dataDir = value;
            if (options.dataDir.empty()) {
                std::fprintf(stderr, "glissara-relay: --data needs a folder\n");
                return 2;
            }
        } else if (arg == "--port") {
            ok = ParseWhole(value, 0, 65535, n);
            options.port = static_cast<uint16_t>(n);
        } else if (arg == "--max-message") {
            ok = ParseWhole(value, 64, 16u << 20, n);
            options.maxMessage = n;
        } else if (arg == "--rate") {
            ok = ParseWhole(value, 1, 1000000, n);
            options.rate = static_cast<double>(n);
        } else if (arg == "--burst") {
            ok = ParseWhole(value, 1, 1000000, n);
            options.burst = static_cast<double>(n);
        } else if (arg == "--max-rooms") {
            ok = ParseWhole(value, 1, 100000000, n);
            options.rooms.maxRooms = n;
        } else if (arg == "--max-connections") {
            ok = ParseWhole(value, 1, 100000000, n);
            options.maxConnections = n;
        } else if (arg == "--room-history") {
            ok = ParseWhole(value, 0, 1ull << 32, n);
            options.rooms.historyBytes = n;
        } else if (arg == "--idle-room") {
            ok = ParseWhole(value, 1, 10000000, n);
            options.rooms.idleRoom = std::chrono::seconds(n);
        } else if (arg == "--threads") {
            ok = ParseWhole(value, 1, 64, n);
            options.threads = static_cast<unsigned>(n);
        } else if (arg == "--idle-connection") {
            ok = ParseWhole(value, 2, 3600, n);
            options.idleConnection = std::chrono::seconds(n);
        } else if (arg == "--creates-per-minute") {
            ok = ParseWhole(value, 1, 1000000, n);
            options.addresses.creates.perMinute = static_cast<double>(n);
        } else if (arg == "--create-burst") {
            ok = ParseWhole(value, 1, 1000000, n);
            options.addresses.creates.burst = static_cast<double>(n);
        } else if (arg == "--joins-per-minute") {
            ok = ParseWhole(value, 1, 1000000, n);
            options.addresses.joins.perMinute = static_cast<double>(n);
        } else if (arg == "--join-burst") {
            ok = ParseWhole(value, 1, 1000000, n);
            options.addresses.joins.burst = static_cast<double>(n);
        } else if (arg == "--failed-joins-per-minute") {
            ok = ParseWhole(value, 1, 1000000, n);
            options.addresses.failedJoins.perMinute = static_cast<double>(n);
        } else if (arg == "--failed-join-burst") {
            ok = ParseWhole(value, 1, 1000000, n);
            options.addresses.failedJoins.burst = static_cast<double>(n);
        } else if (arg == "--failed-join-block") {
            ok = ParseWhole(value, 0, 10000000, n);
            options.addresses.failedJoinBlock = std::chrono::seconds(n);
        } else if (arg == "--connections-per-address") {
            ok = ParseWhole(value, 0, 100000000, n);
            options.addresses.connections = n;
        } else if (arg == "--trusted-proxy") {
            std::string canonical = CanonicalAddress(value);
            ok = !canonical.empty();
            options.trustedProxies.push_back(canonical);
        } else if (arg == "--log-lines") {
            ok = ParseWhole(value, 0, 100000000, n);
            options.logLinesPerSecond = n;
        } else if (arg == "--first-message") {
            ok = ParseWhole(value, 1, 3600, n);
            options.firstMessage = std::chrono::seconds(n);
        } else {
            std::fprintf(stderr, "glissara-relay: %s: unknown option (see --help)\n", arg.c_str());
            return 2;
        }
        if (!ok) {
            std::fprintf(stderr, "glissara-relay: %s %s: not %s (see --help)\n", arg.c_str(), value,
                         arg == "--trusted-proxy" ? "an IP address" : "a number in range");
            return 2;
        }
    }
    // A reader of the log that goes away must not end the relay.
    std::signal(SIGPIPE, SIG_IGN);
    RaiseDescriptorLimit();
    return RunRelayServer(options);
}
