// The log's rate limit per kind of line.
#include "log_limit.h"

namespace {

constexpr std::chrono::seconds kWindow{1};

std::string SuppressedNote(const std::string& kind, size_t count) {
    return "... " + std::to_string(count) + " more lines like \"" + kind + "\" suppressed";
}

}  // namespace

std::string LogKind(const std::string& line) {
    std::string kind = line;
    size_t paren = kind.find(" (");
    if (paren != std::string::npos) {
        size_t close = kind.find(')', paren);
        kind.erase(paren, close == std::string::npos ? std::string::npos : close - paren + 1);
    }
    // "room CODE rest" and "connection N rest": the second word names one room or connection.
    for (const char* prefix : {"room ", "connection "}) {
        std::string p = prefix;
        if (kind.compare(0, p.size(), p) == 0) {
            size_t space = kind.find(' ', p.size());
            return p + (space == std::string::npos ? "" : kind.substr(space + 1));
        }
    }
    return kind;
}

std::vector<std::string> LimitLogLine(LogLimiter& limiter, const std::string& line, RelayClock::time_point now) {
    if (limiter.perSecond == 0) return {line};
    std::string kind = LogKind(line);
    LogKindRecord& record = limiter.kinds[kind];
    std::vector<std::string> lines;
    if (now - record.windowStart >= kWindow) {
        if (record.suppressed > 0) lines.push_back(SuppressedNote(kind, record.suppressed));
        record = {now, 0, 0};
    }
    if (record.written >= limiter.perSecond) {
        ++record.suppressed;
        return lines;
    }
    ++record.written;
    lines.push_back(line);
    return lines;
}

std::vector<std::string> FlushSuppressed(LogLimiter& limiter, RelayClock::time_point now) {
    std::vector<std::string> lines;
    for (auto it = limiter.kinds.begin(); it != limiter.kinds.end();) {
        LogKindRecord& record = it->second;
        if (now - record.windowStart < kWindow) {
            ++it;
            continue;
        }
        if (record.suppressed > 0) lines.push_back(SuppressedNote(it->first, record.suppressed));
        it = limiter.kinds.erase(it);
    }
    return lines;
}
