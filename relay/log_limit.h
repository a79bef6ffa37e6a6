// The log's rate limit: at most so many lines a second of each kind, then one line saying how
// many were left out, so that a flood of refusals cannot flood the log.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "rooms.h"

struct LogKindRecord {
    RelayClock::time_point windowStart{};
    size_t written = 0;     // in this window
    size_t suppressed = 0;  // in this window
};

struct LogLimiter {
    size_t perSecond = 50;  // 0: no limit
    std::unordered_map<std::string, LogKindRecord> kinds;
};

// The kind a line is counted under: the line without the room code or connection number and
// without the detail in parentheses ("room created", "connection closed: bad message").
std::string LogKind(const std::string& line);

// The lines to write for one line logged now: none when it is over its kind's budget, else the
// line, after a note of the lines of its kind left out in the window before.
std::vector<std::string> LimitLogLine(LogLimiter& limiter, const std::string& line, RelayClock::time_point now);

// Notes of the lines left out in windows that have ended, and forgets kinds gone quiet.
std::vector<std::string> FlushSuppressed(LogLimiter& limiter, RelayClock::time_point now);
