// Computer against computer: every delivery chosen by the level of the team to deliver (with the
// other team as the chooser's opponent) and played by the rules' PlayShot, every end counted and
// closed by the game's own scoring and end rules, on a match record and a clock of the match's own;
// with --match-log each match written as a match log while it is played.
#include "match.h"

#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "computer/computer_level.h"
#include "computer/search_pool.h"
#include "computer/shot_selection.h"
#include "files/match_log.h"
#include "platform.h"
#include "rules/end_points.h"
#include "rules/match_progress.h"
#include "rules/play_shot.h"
#include "rules/shot_record.h"

namespace {

constexpr int kMaxRunningTicks = 1000000;

// A match's log file, written line by line as the match is played.
struct MatchLogFile {
    FILE* file = nullptr;
    std::string path;
    bool failed = false;
    MatchLogLine line;
};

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

std::string MatchLogPath(const std::string& matchLog, int64_t seed) {
    std::string number = std::to_string(seed);
    size_t at = matchLog.find("{seed}");
    if (at != std::string::npos) return matchLog.substr(0, at) + number + matchLog.substr(at + 6);
    return matchLog + (matchLog.back() == '/' ? "" : "/") + "match-" + number + ".jsonl";
}

uint8_t DrawnFirstTeam(uint32_t seed, uint8_t teamBefore) {
    // The draw's frames flip the mark until the interval, a tenth longer each frame, passes 500.
    RandomState random;
    RandomSeed(&random, (UINT)seed);
    int32_t interval = 20 + RandomNext(&random) % 10;
    uint8_t team = teamBefore;
    for (;;) {
        interval += interval / 10;
        if (interval > 500) return team;
        team = (uint8_t)(1 - team);
    }
}

std::string PlayMatch(const MatchOptions& options, int64_t seed, const HardSearch& search, int* winner,
                      bool* logged) {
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
    m.FirstTeam = DrawnFirstTeam((uint32_t)seed, 0);
    m.CurrentEnd = 0;
    m.DeliveryNumber = 1;
    m.DeliveryIndex = 0;
    if (!options.matchLog.empty()) {
        log.reset(new MatchLogFile);
        log->path = MatchLogPath(options.matchLog, seed);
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
        s.drawn = 1;
        s.drawSeed = (uint32_t)seed;
        s.drawTeamBefore = 0;
        FillMatchLogStart(&s, m);
        s.rulesData = *search.data;
        FormatMatchLogSetUp(s, &log->line);
        WriteLogLine(log.get());
    }
    PrepareDelivery(m);
    for (;;) {
        uint8_t team = m.TeamToDeliver;
        m.HumanTeam = (uint8_t)(1 - team);
        clock += 9000;
        ComputerChoice choice;
        choose(team == 1 ? options.red : options.blue, m, clock, search, &choice);
        const ShotRecord shot = ChoiceShotRecord(choice);
        std::unique_ptr<MatchLogDelivery> delivery;
        if (log) {
            delivery.reset(new MatchLogDelivery{});
            delivery->end = m.CurrentEnd;
            delivery->delivery = m.DeliveryNumber;
            delivery->team = m.TeamToDeliver;
            delivery->byComputer = 1;
            delivery->exact = 1;
            delivery->shot = shot;
        }
        HeadlessDeliveryResult result;
        PlayShot(m, *search.data, shot, kMaxRunningTicks, &result, nullptr);
        clock += 12000;
        if (log) {
            delivery->digest = StonesDigest(m);
            if (delivery->delivery == kStoneCount) {
                delivery->closesEnd = 1;
                EndPointsAfter(m, delivery->endPoints);
            }
            FormatMatchLogDelivery(*delivery, &log->line);
            WriteLogLine(log.get());
        }
        if (AdvanceMatch(m) == MatchOver) break;
    }

    if (log) {
        FormatMatchLogResult(MatchLogResultFor(m, EndedPlayed), &log->line);
        WriteLogLine(log.get());
        if (log->file && std::fclose(log->file) != 0 && !log->failed) {
            std::fprintf(stderr, "glissara-sim: cannot write %s: %s\n", log->path.c_str(),
                         std::strerror(errno));
            log->failed = true;
        }
        *logged = !log->failed;
    }
    int red = 0, blue = 0;
    std::string ends;
    for (int e = 0; e < options.ends; e++) {
        red += m.EndScores[e][1];
        blue += m.EndScores[e][0];
        ends += e ? ",[" : "[";
        ends += std::to_string(m.EndScores[e][1]) + "," + std::to_string(m.EndScores[e][0]) + "]";
    }
    *winner = red > blue ? 1 : red < blue ? 0 : -1;
    return std::string("{\"seed\":") + std::to_string(seed) + ",\"red\":\"" + LevelName(options.red) +
           "\",\"blue\":\"" + LevelName(options.blue) + "\",\"ends\":[" + ends +
           "],\"redTotal\":" + std::to_string(red) + ",\"blueTotal\":" + std::to_string(blue) +
           ",\"winner\":\"" +
           (*winner == 1   ? "red"
            : *winner == 0 ? "blue"
                           : "tie") +
           "\"}";
}

namespace {

// Matches played side by side: each worker takes the next match not yet taken; the lines are
// printed in seed order as soon as the next one is in.
struct Played {
    const MatchOptions* options;
    const HardSearch* search;
    std::mutex lock;
    std::condition_variable done;
    int next = 0;
    std::vector<std::string> lines;
    std::vector<int> winners;  // -2 until the match is played
    int unlogged = 0;          // matches whose log could not be written
};

void Work(Played* played) {
    for (;;) {
        int k;
        {
            std::lock_guard<std::mutex> held(played->lock);
            k = played->next++;
        }
        if (k >= played->options->matches) return;
        int winner = 0;
        bool logged = true;
        std::string line =
            PlayMatch(*played->options, played->options->seed + k, *played->search, &winner, &logged);
        std::lock_guard<std::mutex> held(played->lock);
        if (!logged) played->unlogged++;
        played->lines[(size_t)k] = std::move(line);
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
    if (options.red == LevelHard || options.blue == LevelHard) BuildDrawTable(data, &pool, &table);
    HardSearch search{&data, &table, &pool};

    Played played;
    played.options = &options;
    played.search = &search;
    played.lines.resize((size_t)options.matches);
    played.winners.assign((size_t)options.matches, -2);
    if (options.jobs <= 1) {
        for (int k = 0; k < options.matches; k++) {
            bool logged = true;
            played.lines[(size_t)k] =
                PlayMatch(options, options.seed + k, search, &played.winners[(size_t)k], &logged);
            if (!logged) return 1;
            std::printf("%s\n", played.lines[(size_t)k].c_str());
            std::fflush(stdout);
        }
    } else {
        std::vector<std::thread> workers;
        for (int j = 0; j < options.jobs && j < options.matches; j++) workers.emplace_back(Work, &played);
        std::unique_lock<std::mutex> held(played.lock);
        for (int printed = 0; printed < options.matches; printed++) {
            played.done.wait(held, [&] { return played.winners[(size_t)printed] != -2; });
            std::printf("%s\n", played.lines[(size_t)printed].c_str());
            std::fflush(stdout);
        }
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
    for (int w : played.winners) (w == 1 ? red : w == 0 ? blue : tie)++;
    std::printf("{\"summary\":{\"red\":%d,\"blue\":%d,\"tie\":%d}}\n", red, blue, tie);
    return 0;
}
