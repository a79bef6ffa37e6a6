// What GET /metrics reports, in the Prometheus text exposition format: the counters the server
// keeps as it goes, and the gauges it reads when asked.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

// The forwarding latency's buckets, in seconds: a message in to its sends queued.
constexpr std::array<double, 12> kForwardBuckets = {0.00005, 0.0001, 0.00025, 0.0005, 0.001, 0.0025,
                                                    0.005,   0.01,   0.025,   0.05,   0.1,   1.0};

struct RelayCounters {
    std::atomic<uint64_t> accepted{0};
    std::atomic<uint64_t> messagesIn{0};       // text frames read
    std::atomic<uint64_t> messagesForwarded{0};  // texts queued to connections
    std::atomic<uint64_t> bytesIn{0};
    std::atomic<uint64_t> bytesOut{0};
    std::atomic<uint64_t> pongs{0};         // answers to the relay's pings
    std::atomic<uint64_t> silentClosed{0};  // closed after a ping went unanswered
    std::array<std::atomic<uint64_t>, kForwardBuckets.size() + 1> forward{};  // the last is +Inf
    std::atomic<uint64_t> forwardNanos{0};
    std::mutex refusalLock;
    std::map<std::string, uint64_t> refusals;  // by reason
};

// Records one forwarding's time.
void CountForward(RelayCounters& counters, uint64_t nanos);
// Counts one refusal; the detail in parentheses ("bad message (not JSON)") is left out of the reason.
void CountRefusal(RelayCounters& counters, const std::string& reason);

struct RelayGauges {
    size_t rooms = 0;
    size_t seats = 0, spectators = 0, unplaced = 0;  // WebSocket connections by kind
    size_t http = 0;                                 // connections not yet upgraded (or /health)
    size_t descriptors = 0, descriptorLimit = 0;
};

std::string MetricsText(RelayCounters& counters, const RelayGauges& gauges);
