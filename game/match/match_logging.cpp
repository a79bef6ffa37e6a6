// Writing the match log through the platform's appending files.
#include "match/match_logging.h"

#include <cstring>

#include "computer/computer_level.h"
#include "computer/computer_record.h"
#include "files/data_path.h"
#include "match/delivery.h"
#include "match/match_points.h"
#include "stage/match_state.h"

// Keeps at most one log file open and holds everything about it in one record. BeginMatchLogging
// opens the file and writes the set-up line, LogDelivery adds a line for a finished capture, and
// EndMatchLogging writes the result and closes. Each formats into the shared line buffer and
// passes it on through WriteLine. A failed write closes the file and clears open, so code that
// still needs the handle must test open again.
MatchLoggingRecord MatchLogging;

// Only zeroes the record; a file still open is not closed, so its log has to be ended first.
void ResetMatchLogging() { std::memset(&MatchLogging, 0, sizeof MatchLogging); }

namespace {

// "-k" before the extension of the option's file name (after its last dot, if the dot is in
// the name and not its first character), or at its end.
void NumberedPath(const WCHAR* path, int32_t k, WCHAR* out, int size) {
    // logs/a.b.txt with k = 2 gives logs/a.b-2.txt. In logs/.txt the dot begins the name and is no
    // extension, so the result is logs/.txt-2. A result too long for out is cut to size - 1
    // characters and still ends in a zero.
    int n = 0;
    while (path[n] != 0) n++;
    int dot = n;
    for (int i = n - 1; i > 0; i--) {
        if (path[i] == u'/' || path[i] == u'\\') break;
        if (path[i] == u'.' && path[i - 1] != u'/' && path[i - 1] != u'\\') {
            dot = i;
            break;
        }
    }
    WCHAR number[16];
    int digits = swprintf16(number, 16, u"-%d", (int)k);
    int o = 0;
    for (int i = 0; i < dot && o < size - 1; i++) out[o++] = path[i];
    for (int i = 0; i < digits && o < size - 1; i++) out[o++] = number[i];
    for (int i = dot; i < n && o < size - 1; i++) out[o++] = path[i];
    out[o] = 0;
}

// Also reached when the file could not be opened; open is 0 then, so the invalid handle is not
// closed.
void Fail() {
    MatchLoggingRecord& g = MatchLogging;
    if (g.open) CloseHandle(g.file);
    g.open = 0;
    g.failed = 1;
    ReportFailedWrite(g.path);
}

void WriteLine() {
    MatchLoggingRecord& g = MatchLogging;
    if (!g.open) return;
    DWORD written = 0;
    // An overflowed line is not written even in part, and a short write counts as a failure like a
    // refused one.
    if (g.line.overflow || !WriteFile(g.file, g.line.text, (DWORD)g.line.length, &written, nullptr) ||
        written != g.line.length || !FlushFileBuffers(g.file)) {
        Fail();
    }
}

}  // namespace

void NoteFirstTeamDraw(uint32_t seed, uint8_t teamBefore) {
    MatchLogging.drawn = 1;
    MatchLogging.drawSeed = seed;
    MatchLogging.drawTeamBefore = teamBefore;
}

void BeginMatchLogging(uint8_t resumed) {
    MatchLoggingRecord& g = MatchLogging;
    const MatchStateRecord& m = MatchState;
    // Taken and cleared ahead of the early returns, so the draw of an unlogged match cannot be
    // credited to a later one.
    uint8_t drawn = g.drawn;
    g.drawn = 0;
    if (GameOptions.matchLogPath[0] == 0 || GameOptions.watchPath[0] != 0 || g.failed) return;
    if (m.GameMode != VersusComputer && m.GameMode != TwoPlayer) return;
    if (g.open) EndMatchLogging(EndedLeft);
    g.matches++;
    if (g.matches == 1) {
        int n = 0;
        for (; GameOptions.matchLogPath[n] != 0; n++) g.path[n] = GameOptions.matchLogPath[n];
        g.path[n] = 0;
    } else {
        NumberedPath(GameOptions.matchLogPath, g.matches, g.path, kOptionPathLength + 16);
    }
    // CREATE_ALWAYS empties a file of that name left by an earlier run; sharing for reading lets
    // others follow the log as it grows.
    g.file = CreateFileW(g.path, FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
    if (g.file == INVALID_HANDLE_VALUE) {
        Fail();
        return;
    }
    g.open = 1;

    MatchLogSetUp s{};
    s.mode = m.GameMode == TwoPlayer ? LogTwoPlayer : LogVersus;
    s.humanTeam = m.HumanTeam != 0 ? 1 : 0;
    s.level = Computer.level < kLevelCount ? Computer.level : (uint8_t)LevelNormal;
    s.resumed = resumed;
    // Only a new match against the computer had its first team drawn, just before it started.
    if (!resumed && s.mode == LogVersus && drawn) {
        s.drawn = 1;
        s.drawSeed = g.drawSeed;
        s.drawTeamBefore = g.drawTeamBefore;
    }
    FillMatchLogStart(&s, m);
    s.rulesData = LiveMatch.MatchRulesData;
    FormatMatchLogSetUp(s, &g.line);
    WriteLine();
}

void LogDelivery() {
    MatchLoggingRecord& g = MatchLogging;
    const DeliveryCaptureRecord& c = LiveMatch.DeliveryCapture;
    if (!g.open || !c.done) return;
    MatchLogDelivery& d = g.delivery;
    d = MatchLogDelivery{};
    d.end = c.before.CurrentEnd;
    d.delivery = c.before.DeliveryNumber;
    d.team = c.before.TeamToDeliver;
    d.byComputer = c.shot.presetSweep;
    d.exact = c.exact;
    d.digest = StonesDigest(c.after);
    d.shot = c.shot;
    // The last stone of the end. Its points are worked out from the captured state, because
    // ScoreEnd runs only later, in NextDelivery.
    if (d.delivery == kStoneCount) {
        d.closesEnd = 1;
        EndPointsAfter(c.after, d.endPoints);
    }
    FormatMatchLogDelivery(d, &g.line);
    WriteLine();
}

void EndMatchLogging(uint8_t ended, uint8_t awayTeam) {
    MatchLoggingRecord& g = MatchLogging;
    if (!g.open) return;
    MatchLogResult result = MatchLogResultFor(MatchState, ended);
    result.awayTeam = awayTeam;
    FormatMatchLogResult(result, &g.line);
    WriteLine();
    if (!g.open) return;
    g.open = 0;
    if (!CloseHandle(g.file)) {
        g.failed = 1;
        ReportFailedWrite(g.path);
    }
}
