// Computer against computer: every delivery chosen by the level of the team to deliver (with the
// other team as the chooser's opponent) and played by the rules' PlayShot, every end counted and
// closed by the game's own scoring and end rules, on a match record and a clock of the match's own;
// with --match-log each match written as a match log while it is played.
#include "match.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "codec/match_log.h"
#include "computer/computer_level.h"
#include "computer/search_pool.h"
#include "computer/shot_selection.h"
#include "engine_process.h"
#include "engine_protocol.h"
#include "platform.h"
#include "rules/end_points.h"
#include "rules/match_progress.h"
#include "rules/play_shot.h"
#include "rules/shot_record.h"
#include "stage/first_team_draw.h"

namespace {

// Plays whole matches and turns each into one JSON line. RunMatches builds the shared pool and
// table, then has PlayMatch play consecutive seeds, either directly or from threads running Work,
// which hand their results over in Played. PlayMatch keeps the record, clock, log and engine seats
// of one match; its loop takes a shot from EngineShot or the chooser, plays it, logs it, tells the
// engines and advances the match. MatchFault carries an engine's fault through all of this: the
// first one recorded stays, and the loop stops on it.
constexpr int kMaxRunningTicks = 1000000;

// A match's log file, written line by line as the match is played.
struct MatchLogFile {
    FILE* file = nullptr;
    std::string path;
    // Set once and never cleared, so a bad log is reported a single time and PlayMatch can hand
    // the failure back at the end.
    bool failed = false;
    MatchLogLine line;
};

// Writes the line already formatted in log->line. The flush after each line means the file holds
// every delivery so far even if the program stops mid-match. After one failure nothing more is
// written, so a log never goes on past a lost line.
void WriteLogLine(MatchLogFile* log) {
    if (!log->file || log->failed) return;
    const MatchLogLine& line = log->line;
    if (line.overflow || std::fwrite(line.text, 1, line.length, log->file) != line.length ||
        std::fflush(log->file) != 0) {
        std::fprintf(stderr, "glissara-sim: cannot write %s: %s\n", log->path.c_str(), std::strerror(errno));
        log->failed = true;
    }
}

}  // namespace

// With seed 7, "logs" gives "logs/match-7.jsonl" and "out-{seed}.jsonl" gives "out-7.jsonl". Only
// the first {seed} is replaced. The name must not be empty, because back() is called on it.
std::string MatchLogPath(const std::string& matchLog, int64_t seed) {
    std::string number = std::to_string(seed);
    size_t at = matchLog.find("{seed}");
    // 6 is the length of "{seed}".
    if (at != std::string::npos) return matchLog.substr(0, at) + number + matchLog.substr(at + 6);
    return matchLog + (matchLog.back() == '/' ? "" : "/") + "match-" + number + ".jsonl";
}

namespace {

constexpr auto kEngineGrace = std::chrono::milliseconds(2000);
// Indexed by team, so the order must stay 0 blue, 1 red.
const char* const kSideNames[2] = {"blue", "red"};

// An engine's seat in one match: its process, its clock and its reader's table.
struct EngineSeat {
    // Set before the start is attempted, so an engine that fails halfway through StartSeat is
    // still stopped and its log closed at the end of PlayMatch.
    bool used = false;
    EngineProcess process{};
    FILE* logFile = nullptr;
    int64_t matchTimeMs = 0;
    // Charged only with the wait for each shot, not with start-up or with sending lines.
    int64_t timeLeftMs = 0;
    std::unique_ptr<JsonLineRecord> json;
};

// The first fault of a match: the side that made it loses.
struct MatchFault {
    // -1 while nobody is at fault; the match loop runs on that value.
    int team = -1;
    std::string reason;
};

// Keeps the first fault and drops later ones, so a second engine failing afterwards cannot change
// who lost.
void Faulted(MatchFault* fault, int team, const std::string& reason) {
    if (fault->team < 0) {
        fault->team = team;
        fault->reason = reason;
    }
}

// Sending takes a point in time as its limit, while ReadEngineLine takes a length in milliseconds;
// this turns the one into the other.
EngineClock::time_point After(int64_t ms) { return EngineClock::now() + std::chrono::milliseconds(ms); }

// Starts the process, sends the hello and waits for the ready line, in that order. Any failure
// becomes the fault of this team and returns false; the clean-up is left to PlayMatch.
bool StartSeat(const MatchOptions& options, int64_t seed, uint8_t team, int64_t matchTimeMs, EngineSeat* seat,
               MatchFault* fault) {
    seat->used = true;
    seat->matchTimeMs = matchTimeMs;
    seat->timeLeftMs = matchTimeMs;
    seat->json.reset(new JsonLineRecord);
    std::string prefix = std::string("glissara-sim: ") + kSideNames[team] + " engine, seed " + std::to_string(seed) + ": ";
    if (!options.engineLog.empty()) {
        std::string path = options.engineLog + (options.engineLog.back() == '/' ? "" : "/") + std::to_string(seed) +
                           "-" + kSideNames[team] + ".log";
        // A log that cannot be created is only reported: logFile stays null and the match goes on.
        seat->logFile = std::fopen(path.c_str(), "w");
        if (!seat->logFile)
            std::fprintf(stderr, "glissara-sim: cannot create %s: %s\n", path.c_str(), std::strerror(errno));
    }
    std::string why;
    if (!StartEngine(options.engines[team], seat->logFile, prefix, &seat->process, &why)) {
        Faulted(fault, team, why);
        return false;
    }
    EngineHello hello{team, options.ends, seed, options.shotTimeMs, matchTimeMs};
    std::string line, name;
    // The steps run left to right and stop at the first failure, so why holds the reason of the
    // step that failed. The hello and the ready line each get the time of one shot.
    if (SendEngineLine(&seat->process, EngineHelloLine(hello), After(options.shotTimeMs), &why) != EngineOk ||
        ReadEngineLine(&seat->process, options.shotTimeMs, "ready line", &line, &why) != EngineOk ||
        !ReadEngineReady(line, seat->json.get(), &name, &why)) {
        Faulted(fault, team, why);
        return false;
    }
    return true;
}

// The engine's shot for the match as it stands, within its time; false after a fault.
bool EngineShot(const MatchOptions& options, const MatchStateRecord& m, uint8_t team, EngineSeat* seat,
                ShotRecord* shot, MatchFault* fault) {
    std::string why, line;
    // The quiet check must come before the position goes out, since from then on a line from the
    // engine is read as its answer.
    if (CheckEngineQuiet(&seat->process, &why) != EngineOk ||
        SendEngineLine(&seat->process, EnginePositionLine(m, team, seat->timeLeftMs, options.shotTimeMs),
                       After(options.shotTimeMs), &why) != EngineOk) {
        Faulted(fault, team, why);
        return false;
    }
    // The wait is the shorter of the two limits. With 3000 ms left and 10000 ms a shot, the engine
    // gets 3000 ms and running out counts against the match's time; when both are equal the shot's
    // limit applies.
    bool matchTime = seat->timeLeftMs < options.shotTimeMs;
    // Taken after the position is sent, so the engine does not pay for the sending.
    auto asked = EngineClock::now();
    EngineWait got = ReadEngineLine(&seat->process, matchTime ? seat->timeLeftMs : options.shotTimeMs, "shot",
                                    &line, &why);
    int64_t took = std::chrono::duration_cast<std::chrono::milliseconds>(EngineClock::now() - asked).count();
    seat->timeLeftMs -= took;
    if (got != EngineOk) {
        // The reader knows only the limit it was given, so its "late:" reason is replaced when
        // that limit was really the rest of the match's time.
        if (matchTime && why.rfind("late:", 0) == 0)
            why = "late: the match's time (" + std::to_string(seat->matchTimeMs) + " ms) ran out";
        Faulted(fault, team, why);
        return false;
    }
    if (!ReadEngineShot(line, seat->json.get(), shot, &why)) {
        Faulted(fault, team, why);
        return false;
    }
    // An answer can arrive within the wait and still measure longer than the time left: 500 ms
    // left and 501 ms taken gives -1, a fault. Exactly 0 still passes.
    if (seat->timeLeftMs < 0) {
        Faulted(fault, team, "late: the match's time (" + std::to_string(seat->matchTimeMs) + " ms) ran out");
        return false;
    }
    return true;
}

// Tells every engine still in good standing; one that cannot take it is at fault.
void TellEngines(const MatchOptions& options, EngineSeat seats[2], const std::string& line, MatchFault* fault) {
    // The fault is looked at again for each team, so when Blue fails here Red is still told.
    for (uint8_t team = 0; team < 2; team++) {
        if (!seats[team].used || fault->team == team) continue;
        std::string why;
        if (CheckEngineQuiet(&seats[team].process, &why) != EngineOk ||
            SendEngineLine(&seats[team].process, line, After(options.shotTimeMs), &why) != EngineOk)
            Faulted(fault, team, why);
    }
}

// Returns a complete JSON value, quotes included, so the caller adds none.
std::string SideName(const MatchOptions& options, uint8_t team) {
    if (!options.engines[team].empty()) return JsonText("engine:" + options.engines[team]);
    return std::string("\"") + LevelName(team == 1 ? options.red : options.blue) + "\"";
}

}  // namespace

std::string PlayMatch(const MatchOptions& options, int64_t seed, const HardSearch& search, int* winner,
                      bool* logged, int* faultTeam) {
    MatchStateRecord m{};
    std::unique_ptr<MatchLogFile> log;
    *logged = true;
    // The clock of the match: each choice sees its own value, a fixed step after the last, so
    // that the NORMAL and EASY draws differ from delivery to delivery and from seed to seed.
    int64_t clock = 60000 + (int64_t)(uint32_t)seed * 7919;
    MatchChooser choose = options.choose;
    if (!choose) choose = ChooseLevelShot;

    m.GameMode = VersusComputer;
    m.EndCount = (uint8_t)options.ends;
    // Depends on the seed alone, so the same seed gives the same first team.
    m.FirstTeam = DrawnFirstTeam((uint32_t)seed, 0);
    m.CurrentEnd = 0;
    m.DeliveryNumber = 1;
    m.DeliveryIndex = 0;
    if (!options.matchLog.empty()) {
        log.reset(new MatchLogFile);
        log->path = MatchLogPath(options.matchLog, seed);
        // If this fails the match is still played; WriteLogLine then does nothing and *logged ends
        // up false.
        log->file = std::fopen(log->path.c_str(), "w");
        if (!log->file) {
            std::fprintf(stderr, "glissara-sim: cannot create %s: %s\n", log->path.c_str(),
                         std::strerror(errno));
            log->failed = true;
        }
        MatchLogSetUp s{};
        s.mode = LogComputers;
        s.levels[0] = options.blue;
        s.levels[1] = options.red;
        // The draw's seed and its team before are logged with the result, so that ReplayLog can
        // draw again and compare. They must match the arguments given to DrawnFirstTeam above.
        s.drawn = 1;
        s.drawSeed = (uint32_t)seed;
        s.drawTeamBefore = 0;
        // Takes the start from m before PrepareDelivery and the first shot change it.
        FillMatchLogStart(&s, m);
        s.rulesData = *search.data;
        FormatMatchLogSetUp(s, &log->line);
        WriteLogLine(log.get());
    }

    EngineSeat seats[2];
    MatchFault fault;
    // A match of 8 ends without a set time gives each engine 480000 ms.
    int64_t matchTimeMs = options.matchTimeMs ? options.matchTimeMs : 60000 * (int64_t)options.ends;
    // Blue starts first. If it fails, Red is not started, the loop below is skipped and Red wins
    // without a delivery.
    for (uint8_t team = 0; team < 2; team++)
        if (!options.engines[team].empty() && fault.team < 0)
            StartSeat(options, seed, team, matchTimeMs, &seats[team], &fault);
    // One set of events serves the whole match and is cleared before each delivery.
    std::unique_ptr<RuleEvents> events(new RuleEvents);

    PrepareDelivery(m);
    while (fault.team < 0) {
        uint8_t team = m.TeamToDeliver;
        // Both sides are computers, so this changes with the team to deliver: when Red (1)
        // delivers, Blue (0) stands as the human.
        m.HumanTeam = (uint8_t)(1 - team);
        // Together with the 12000 added after the shot, choices lie 21000 apart: seed 0 sees
        // 69000, then 90000.
        clock += 9000;
        ShotRecord shot;
        if (seats[team].used) {
            // Leaves before anything is played, so the failed delivery is neither on the record
            // nor in the log.
            if (!EngineShot(options, m, team, &seats[team], &shot, &fault)) break;
        } else {
            ComputerChoice choice;
            choose(team == 1 ? options.red : options.blue, m, clock, search, &choice);
            shot = ChoiceShotRecord(choice);
        }
        // Copied now because AdvanceMatch moves the record on, while the log and the engines'
        // lines still need this delivery's end and number.
        const uint8_t end = m.CurrentEnd, number = m.DeliveryNumber;
        std::unique_ptr<MatchLogDelivery> delivery;
        if (log) {
            delivery.reset(new MatchLogDelivery{});
            delivery->end = end;
            delivery->delivery = number;
            delivery->team = team;
            delivery->byComputer = 1;
            delivery->exact = 1;
            // The same record that PlayShot gets below, so a replay can ask for exactly the same
            // stones.
            delivery->shot = shot;
        }
        HeadlessDeliveryResult result;
        // Null when no engine plays; the events are gathered only for the engines' lines.
        RuleEvents* told = seats[0].used || seats[1].used ? events.get() : nullptr;
        if (told) ClearRuleEvents(told);
        PlayShot(m, *search.data, shot, kMaxRunningTicks, &result, told);
        clock += 12000;
        if (log) {
            // Digest and points are taken after the shot but before AdvanceMatch. ReplayLog
            // compares at the same moment, so the two must stay in step.
            delivery->digest = StonesDigest(m);
            if (delivery->delivery == kStoneCount) {
                delivery->closesEnd = 1;
                EndPointsAfter(m, delivery->endPoints);
            }
            FormatMatchLogDelivery(*delivery, &log->line);
            WriteLogLine(log.get());
        }
        // Built before AdvanceMatch, while m still shows the stones as this shot left them; the
        // end's line is built after it, once the match has moved on. A fault here still lets the
        // record advance, then the loop's condition stops it.
        if (told) TellEngines(options, seats, EngineDeliveredLine(m, end, number, team, shot, *told), &fault);
        MatchStep step = AdvanceMatch(m);
        if (told && number == kStoneCount) TellEngines(options, seats, EngineEndLine(m, end), &fault);
        if (step == MatchOver) break;
    }

    int red = 0, blue = 0;
    std::string ends;
    // Red comes first in each pair although team 0 is Blue: ends of 2-0 and 0-1 for Red give
    // "[2,0],[0,1]". Ends that a fault left unplayed are listed too.
    for (int e = 0; e < options.ends; e++) {
        red += m.EndScores[e][1];
        blue += m.EndScores[e][0];
        ends += e ? ",[" : "[";
        ends += std::to_string(m.EndScores[e][1]) + "," + std::to_string(m.EndScores[e][0]) + "]";
    }
    // A fault outweighs the score: if Red (1) is at fault, the winner is 1 - 1 = 0, Blue, whatever
    // the totals.
    if (faultTeam) *faultTeam = fault.team;
    *winner = fault.team >= 0 ? 1 - fault.team : red > blue ? 1 : red < blue ? 0 : -1;
    const char* won = *winner == 1 ? "red" : *winner == 0 ? "blue" : "tie";
    if (seats[0].used || seats[1].used) {
        TellEngines(options, seats,
                    EngineMatchOverLine(m, won, fault.team >= 0 ? kSideNames[fault.team] : nullptr, fault.reason),
                    &fault);
        for (uint8_t team = 0; team < 2; team++) {
            if (!seats[team].used) continue;
            // An engine at fault gets no grace; the other has two seconds to leave by itself. Its
            // log is closed only after it has been stopped.
            StopEngine(&seats[team].process, fault.team == team ? std::chrono::milliseconds(0) : kEngineGrace);
            if (seats[team].logFile) std::fclose(seats[team].logFile);
        }
    }

    if (log) {
        // A match an engine's fault ended is logged as left: its deliveries replay, its result
        // line here names the fault.
        FormatMatchLogResult(MatchLogResultFor(m, fault.team >= 0 ? EndedLeft : EndedPlayed), &log->line);
        WriteLogLine(log.get());
        // fclose stands before the test of failed so that the file is closed even after an earlier
        // error; the test only prevents a second report.
        if (log->file && std::fclose(log->file) != 0 && !log->failed) {
            std::fprintf(stderr, "glissara-sim: cannot write %s: %s\n", log->path.c_str(),
                         std::strerror(errno));
            log->failed = true;
        }
        *logged = !log->failed;
    }
    std::string line = std::string("{\"seed\":") + std::to_string(seed) + ",\"red\":" + SideName(options, 1) +
                       ",\"blue\":" + SideName(options, 0) + ",\"ends\":[" + ends +
                       "],\"redTotal\":" + std::to_string(red) + ",\"blueTotal\":" + std::to_string(blue) +
                       ",\"winner\":\"" + won + "\"";
    if (fault.team >= 0)
        line += ",\"fault\":{\"side\":\"" + std::string(kSideNames[fault.team]) + "\",\"reason\":" +
                JsonText(fault.reason) + "}";
    return line + "}";
}

namespace {

// Matches played side by side: each worker takes the next match not yet taken; the lines are
// printed in seed order as soon as the next one is in.
struct Played {
    // Both point at objects of RunMatches, which joins the workers before they go out of scope.
    // They are read without the lock; everything from next down is guarded by it.
    const MatchOptions* options;
    const HardSearch* search;
    std::mutex lock;
    std::condition_variable done;
    int next = 0;
    std::vector<std::string> lines;
    std::vector<int> winners;  // -2 until the match is played
    std::vector<int> faults;   // the team whose fault ended the match, or -1
    int unlogged = 0;          // matches whose log could not be written
};

// The lock is held only to take a number and to store a result, never while a match is played.
// next runs past the last match, once for each worker that finds nothing left: 3 matches and 2
// workers leave it at 5.
void Work(Played* played) {
    for (;;) {
        int k;
        {
            std::lock_guard<std::mutex> held(played->lock);
            k = played->next++;
        }
        if (k >= played->options->matches) return;
        int winner = 0, faulted = -1;
        bool logged = true;
        std::string line =
            PlayMatch(*played->options, played->options->seed + k, *played->search, &winner, &logged, &faulted);
        std::lock_guard<std::mutex> held(played->lock);
        if (!logged) played->unlogged++;
        played->lines[(size_t)k] = std::move(line);
        played->faults[(size_t)k] = faulted;
        // Stored under the same lock as the line, so once the printing thread sees a value other
        // than -2 the line is there as well.
        played->winners[(size_t)k] = winner;
        played->done.notify_all();
    }
}

}  // namespace

int RunMatches(const MatchOptions& options, const RulesData& data) {
    // One pool and one table for every match: the matches share nothing else.
    SearchPool pool;
    StartSearchPool(&pool, options.threads);
    DrawTable table{};
    // Only HARD needs the table, so it is left zeroed when neither side plays at that level.
    if (options.red == LevelHard || options.blue == LevelHard) BuildDrawTable(data, &pool, &table);
    HardSearch search{&data, &table, &pool};

    Played played;
    played.options = &options;
    played.search = &search;
    // Sized before any worker starts, so each match writes to its own slot and the vectors never
    // grow while threads use them.
    played.lines.resize((size_t)options.matches);
    played.winners.assign((size_t)options.matches, -2);
    played.faults.assign((size_t)options.matches, -1);
    if (options.jobs <= 1) {
        for (int k = 0; k < options.matches; k++) {
            bool logged = true;
            played.lines[(size_t)k] =
                PlayMatch(options, options.seed + k, search, &played.winners[(size_t)k], &logged,
                          &played.faults[(size_t)k]);
            // With one job a lost log ends the run at once and that match's line is not printed.
            // With several jobs every match is played and printed first, and the status is 1 at
            // the end.
            if (!logged) return 1;
            std::printf("%s\n", played.lines[(size_t)k].c_str());
            std::fflush(stdout);
        }
    } else {
        std::vector<std::thread> workers;
        // No more threads than matches: 8 jobs for 3 matches start 3.
        for (int j = 0; j < options.jobs && j < options.matches; j++) workers.emplace_back(Work, &played);
        std::unique_lock<std::mutex> held(played.lock);
        for (int printed = 0; printed < options.matches; printed++) {
            // The wait gives up the lock while it sleeps. If match 1 finishes before match 0, its
            // line stays in the vector until match 0 has been printed.
            played.done.wait(held, [&] { return played.winners[(size_t)printed] != -2; });
            std::printf("%s\n", played.lines[(size_t)printed].c_str());
            std::fflush(stdout);
        }
        // Workers take the lock once more to find that no match is left, so joining them while
        // still holding it would hang.
        held.unlock();
        for (std::thread& worker : workers) worker.join();
        if (played.unlogged) {
            std::fprintf(stderr, "glissara-sim: %d of %d match logs could not be written\n", played.unlogged,
                         options.matches);
            return 1;
        }
    }
    if (!options.summary) return 0;
    int red = 0, blue = 0, tie = 0;
    // Every value other than 1 and 0 counts as a tie; by now no -2 is left.
    for (int w : played.winners) (w == 1 ? red : w == 0 ? blue : tie)++;
    if (options.engines[0].empty() && options.engines[1].empty()) {
        std::printf("{\"summary\":{\"red\":%d,\"blue\":%d,\"tie\":%d}}\n", red, blue, tie);
        return 0;
    }
    // With engines: the matches each side lost by its own fault, counted among the other's wins.
    int faults[2] = {0, 0};
    // Counted by team number, 0 Blue and 1 Red, which is why the summary prints faults[1] first.
    for (int f : played.faults)
        if (f >= 0) faults[f]++;
    std::printf("{\"summary\":{\"red\":%d,\"blue\":%d,\"tie\":%d,\"faults\":{\"red\":%d,\"blue\":%d}}}\n", red,
                blue, tie, faults[1], faults[0]);
    return 0;
}
