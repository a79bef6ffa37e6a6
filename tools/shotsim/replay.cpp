// Replaying a match log: the shared reader checks the log whole, then the rules play it again.
#include "replay.h"

#include <cstdio>
#include <fstream>
#include <memory>

#include "codec/match_log.h"
#include "match.h"
#include "rules/match_progress.h"
#include "rules/play_shot.h"
#include "stage/first_team_draw.h"

namespace {

// Proves a match log by playing it again. ReplayLog feeds the file to the reader, checks the draw,
// lays out the logged start and plays the deliveries in order on one record, comparing the stones
// and each closed end's points with the log. It stops at the first difference, reported through
// Differs. The status is 0 when all agree, 1 for a difference and 2 for a log that cannot be read
// or accepted.
constexpr int kMaxRunningTicks = 1000000;

// Sixteen digits and the closing zero fill the 17 bytes; 255 gives 00000000000000ff.
std::string Hex16(uint64_t v) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", (unsigned long long)v);
    return text;
}

// The log's records, and its reader's: too large for the stack.
struct Replay {
    MatchLog log;
    MatchLogReader reader;
};

// Returns 1 so that the caller can return it directly as the status. Ends are logged from 0 and
// shown from 1.
int Differs(const std::string& path, const MatchLogDelivery& d, const std::string& what) {
    std::fprintf(stderr, "glissara-sim: %s: line %d: end %d, delivery %d: %s\n", path.c_str(), d.line,
                 d.end + 1, d.delivery, what.c_str());
    return 1;
}

}  // namespace

int ReplayLog(const std::string& path) {
    std::unique_ptr<Replay> replay(new Replay);
    MatchLog& log = replay->log;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "glissara-sim: %s: cannot be read\n", path.c_str());
        return 2;
    }
    BeginMatchLogReading(&replay->reader, &log);
    MatchLogError error{};
    bool good = true;
    char chunk[65536];
    while (good && in) {
        in.read(chunk, sizeof chunk);
        if (in.gcount() > 0)
            good = ReadMatchLogBytes(&replay->reader, &log, chunk, (size_t)in.gcount(), &error);
    }
    if (good && in.bad()) {
        std::fprintf(stderr, "glissara-sim: %s: cannot be read\n", path.c_str());
        return 2;
    }
    if (!good || !FinishMatchLogReading(&replay->reader, &log, &error)) {
        std::fprintf(stderr, "glissara-sim: %s: %s\n", path.c_str(), error.text);
        return 2;
    }
    const MatchLogSetUp& s = log.setUp;
    if (s.drawn && DrawnFirstTeam(s.drawSeed, s.drawTeamBefore) != s.firstTeam) {
        std::fprintf(stderr, "glissara-sim: %s: line 1: firstTeam %d is not what the draw gives\n",
                     path.c_str(), s.firstTeam);
        return 2;
    }

    MatchStateRecord m;
    LayOutLoggedStart(m, s);
    for (int32_t i = 0; i < log.deliveryCount; i++) {
        const MatchLogDelivery& d = log.deliveries[i];
        HeadlessDeliveryResult result;
        PlayShot(m, s.rulesData, d.shot, kMaxRunningTicks, &result, nullptr);
        if (!result.completed) return Differs(path, d, "the stones did not come to rest");
        uint64_t digest = StonesDigest(m);
        if (digest != d.digest) {
            return Differs(path, d,
                           "the stones differ (replayed " + Hex16(digest) + ", logged " + Hex16(d.digest) +
                               (d.exact ? ")" : "; its sweeping was not logged exactly)"));
        }
        if (d.closesEnd) {
            uint8_t points[2];
            EndPointsAfter(m, points);
            if (points[0] != d.endPoints[0] || points[1] != d.endPoints[1]) {
                return Differs(path, d,
                               "the end's points differ (replayed [" + std::to_string(points[0]) + "," +
                                   std::to_string(points[1]) + "])");
            }
        }
        AdvanceMatch(m);
    }

    const MatchLogResult& r = log.result;
    const char* ended = r.ended == EndedPlayed        ? "played out"
                        : r.ended == EndedMatchEndKey ? "ended by the match-end key"
                        : r.ended == EndedAway        ? (r.awayTeam == 0 ? "won by Red, Blue away" : "won by Blue, Red away")
                                                      : "left";
    std::printf("%s: %d deliveries agree; %s, Blue %d, Red %d\n", path.c_str(), log.deliveryCount, ended,
                r.totals[0], r.totals[1]);
    return 0;
}
