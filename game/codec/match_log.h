// The match log (docs/match-log.md): one match as JSON Lines, a set-up line, a line for every
// delivery with its shot record and the digest of the stones after it, and a result line. Its
// lines as text and back, with every value and the order of the lines checked; no file access
// (the game and glissara-sim each write and read the files their own way).
#pragma once

#include <cstddef>
#include <cstdint>

#include "codec/json_line.h"
#include "rules/match_record.h"
#include "rules/rules_data.h"
#include "rules/shot_record.h"

constexpr int kMatchLogVersion = 1;
constexpr size_t kMaxMatchLogLine = 32768;  // bytes of one line, without its newline
constexpr int kMaxLoggedDeliveries = kMaxEnds * kStoneCount;
constexpr int kRulesDataBrushValues = 62;  // 31 (x, y) pairs of each sweeper frame

// computers only: the side an outside program played (through glissara-sim's engine protocol),
// in place of a level; written and read as ENGINE.
constexpr uint8_t kLogEngineSide = 3;

enum MatchLogMode : uint8_t { LogVersus = 0, LogTwoPlayer = 1, LogComputers = 2 };
// EndedAway: an online match the other device stayed away from past the limit, won by the side
// that stayed.
enum MatchLogEnding : uint8_t { EndedPlayed = 0, EndedMatchEndKey = 1, EndedLeft = 2, EndedAway = 3 };

struct MatchLogSetUp {
    uint8_t mode;
    uint8_t ends;       // 1 to 10
    uint8_t humanTeam;  // versus only
    uint8_t level;      // versus only: the computer's level
    uint8_t levels[2];  // computers only: Blue's and Red's level, or kLogEngineSide
    uint8_t firstTeam;  // the team that delivers first in the starting end
    uint8_t drawn;      // the first team was drawn, from drawSeed with drawTeamBefore shown first
    uint32_t drawSeed;
    uint8_t drawTeamBefore;
    uint8_t resumed;        // the match went on from the saved match
    uint8_t startEnd;       // as CurrentEnd: 0 for the first end
    uint8_t startDelivery;  // 1 to 16
    uint8_t scores[kMaxEnds][2];
    Stone stones[kStoneCount];  // as the first logged delivery finds them
    RulesData rulesData;
};

struct MatchLogDelivery {
    int32_t line;
    uint8_t end;       // as CurrentEnd
    uint8_t delivery;  // 1 to 16
    uint8_t team;
    uint8_t byComputer;
    uint8_t exact;      // 0: its sweeping did not fit the record, the digest may not follow
    uint8_t closesEnd;  // the end's last stone: endPoints holds the end's points
    uint8_t endPoints[2];
    uint64_t digest;  // StonesDigest after the delivery
    ShotRecord shot;
};

struct MatchLogResult {
    int32_t line;
    uint8_t ended;
    uint8_t scoreCount;  // the match's ends; all ten for the match-end key, which fills them all
    uint8_t scores[kMaxEnds][2];
    int32_t totals[2];
    uint8_t awayTeam;  // EndedAway: the team whose device stayed away; the other won
};

struct MatchLog {
    MatchLogSetUp setUp;
    int32_t deliveryCount;
    MatchLogDelivery deliveries[kMaxLoggedDeliveries];
    uint8_t hasResult;
    MatchLogResult result;
};

// ---- Writing ----

// One line with its newline. overflow is set (and the text is not to be written) only for a
// record no valid log holds; every valid line fits.
struct MatchLogLine {
    char text[kMaxMatchLogLine + 2];
    size_t length;
    uint8_t overflow;
};

void FormatMatchLogSetUp(const MatchLogSetUp& setUp, MatchLogLine* out);
void FormatMatchLogDelivery(const MatchLogDelivery& delivery, MatchLogLine* out);
void FormatMatchLogResult(const MatchLogResult& result, MatchLogLine* out);

// The starting position of a set-up from a match about to deliver: end, delivery, first team,
// points and stones.
void FillMatchLogStart(MatchLogSetUp* setUp, const MatchStateRecord& m);
// The result of a match from its points.
MatchLogResult MatchLogResultFor(const MatchStateRecord& m, uint8_t ended);
// The points of the end that delivery's stones close, counted as the end's scoring counts them.
void EndPointsAfter(const MatchStateRecord& after, uint8_t points[2]);

// ---- Reading ----

struct MatchLogError {
    int32_t line;
    char text[240];  // "line N: what is wrong"
};

struct MatchLogReader {
    int32_t line;   // lines read
    uint8_t stage;  // 0: the set-up comes next, 1: deliveries or the result, 2: the result was read
    uint8_t failed;
    uint8_t end, delivery;  // the next delivery
    uint8_t firstTeam;      // of the end under way
    uint8_t over;           // the deliveries read played the match out
    uint8_t scores[kMaxEnds][2];
    size_t pending;  // bytes of an unfinished line in partial
    char partial[kMaxMatchLogLine + 1];
    JsonLineRecord json;
};

void BeginMatchLogReading(MatchLogReader* reader, MatchLog* log);
// Reads the next bytes of the log into log; 0 at the first damage (error names its line), and
// from then on.
int ReadMatchLogBytes(MatchLogReader* reader, MatchLog* log, const char* bytes, size_t count,
                      MatchLogError* error);
// After the last bytes: 0 when the log is empty, damaged or ends before its result line.
int FinishMatchLogReading(MatchLogReader* reader, MatchLog* log, MatchLogError* error);

// A match record at the logged starting position, ready for its first logged delivery, as the
// rules play it (BeginMatch, the counters, the points, the stones).
void LayOutLoggedStart(MatchStateRecord& m, const MatchLogSetUp& setUp);
uint8_t GameModeForLog(uint8_t mode);

// ---- The shot record alone ----

// A shot record as the log writes it in a delivery's "shot" (also the outside engines' answer):
// its length without the terminator, 0 (and an empty text) when size is too small.
size_t FormatShotRecordText(const ShotRecord& shot, char* out, size_t size);
// Its controls alone, the array of [tick, kind, value] that record holds; the same lengths.
size_t FormatShotControlsText(const ShotRecord& shot, char* out, size_t size);
// A shot record read from an object of that form, every field and range checked as the log's
// reader checks them; without controlsRequired the controls may be left out. 0 with what is
// wrong in error ("shot.power is out of range (0 to 23.9)").
int ReadShotRecordJson(const JsonLineRecord& json, const JsonValue& object, bool controlsRequired, ShotRecord* shot,
                       char* error, size_t size);
