// Computer against computer: every delivery chosen by the level of the team to deliver (with the
// other team as the chooser's opponent), thrown by RunDeliveryHeadless, every end counted and
// closed by the game's own scoring and end rules, on a clock that the tool sets.
#include "match.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "computer/computer_level.h"
#include "computer/shot_selection.h"
#include "files/match_log.h"
#include "match/headless_delivery.h"
#include "match/match_clock.h"
#include "match/match_points.h"
#include "match/match_progress.h"
#include "match/match_state.h"
#include "match/scoring.h"
#include "match/sweeping.h"
#include "platform.h"
#include "rules/running_phase.h"
#include "rules/stone_motion.h"

namespace {

constexpr int kMaxRunningTicks = 1000000;

// The clock of the match: each choice sees its own value, a fixed step after the last, so that
// the NORMAL and EASY draws differ from delivery to delivery and from seed to seed.
int64_t MatchTime;
int64_t MatchTimeValue() { return MatchTime; }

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

std::string PlayMatch(const MatchOptions& options, int64_t seed, int* winner, bool* logged) {
    MatchStateRecord& m = MatchState;
    std::unique_ptr<MatchLogFile> log;
    *logged = true;
    m = MatchStateRecord{};
    ComputerShot = ComputerShotRecord{};
    LiveMatch.Clock = MatchTimeValue;
    MatchTime = 60000 + (int64_t)(uint32_t)seed * 7919;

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
        s.rulesData = LiveMatch.MatchRulesData;
        FormatMatchLogSetUp(s, &log->line);
        WriteLogLine(log.get());
    }
    for (;;) {
        for (int d = 0; d < kStoneCount; d++) {
            m.DeliveryNumber = (uint8_t)(d + 1);
            m.DeliveryIndex = (uint8_t)d;
            PrepareDelivery(MatchState);
            uint8_t team = m.TeamToDeliver;
            m.HumanTeam = (uint8_t)(1 - team);
            MatchTime += 9000;
            (options.choose ? options.choose : ChooseLevelShot)(team == 1 ? options.red : options.blue);
            LoadComputerShot();
            std::unique_ptr<MatchLogDelivery> logged;
            if (log) {
                logged.reset(new MatchLogDelivery{});
                logged->end = m.CurrentEnd;
                logged->delivery = m.DeliveryNumber;
                logged->team = m.TeamToDeliver;
                logged->byComputer = 1;
                logged->exact = 1;
                logged->shot = ComputerShotRecordFor(m, ComputerShot.aimX, ComputerShot.aimY);
            }
            HeadlessDeliveryResult result;
            RunDeliveryHeadless(1, kMaxRunningTicks, &result);
            MatchTime += 12000;
            if (log) {
                logged->digest = StonesDigest(m);
                if (logged->delivery == kStoneCount) {
                    logged->closesEnd = 1;
                    EndPointsAfter(m, logged->endPoints);
                }
                FormatMatchLogDelivery(*logged, &log->line);
                WriteLogLine(log.get());
            }
        }
        EndMarkers markers;
        CountEndPoints(m, &markers);
        ClearEnd(m);
        if (!StartNextEnd(m)) break;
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

struct Job {
    pid_t pid = -1;
    int fd = -1;
    std::string received;
};

// A worker plays the matches k, k + jobs, ... and sends "index winner line" for each.
void Work(const MatchOptions& options, int first, int fd) {
    for (int k = first; k < options.matches; k += options.jobs) {
        int winner = 0;
        bool logged = true;
        std::string line = PlayMatch(options, options.seed + k, &winner, &logged);
        if (!logged) _exit(1);
        std::string out = std::to_string(k) + " " + std::to_string(winner) + " " + line + "\n";
        const char* p = out.data();
        size_t left = out.size();
        while (left > 0) {
            ssize_t n = write(fd, p, left);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) _exit(1);
            p += n;
            left -= (size_t)n;
        }
    }
}

}  // namespace

int RunMatches(const MatchOptions& options) {
    std::vector<std::string> lines((size_t)options.matches);
    std::vector<int> winners((size_t)options.matches, -2);
    if (options.jobs <= 1) {
        for (int k = 0; k < options.matches; k++) {
            bool logged = true;
            lines[(size_t)k] = PlayMatch(options, options.seed + k, &winners[(size_t)k], &logged);
            if (!logged) return 1;
            std::printf("%s\n", lines[(size_t)k].c_str());
            std::fflush(stdout);
        }
    } else {
        std::fflush(stdout);
        std::vector<Job> jobs((size_t)options.jobs);
        for (int j = 0; j < options.jobs; j++) {
            int p[2];
            if (pipe(p) != 0) {
                std::fprintf(stderr, "glissara-sim: cannot make a pipe: %s\n", std::strerror(errno));
                return 1;
            }
            pid_t pid = fork();
            if (pid < 0) {
                std::fprintf(stderr, "glissara-sim: cannot start a worker process: %s\n",
                             std::strerror(errno));
                return 1;
            }
            if (pid == 0) {
                close(p[0]);
                for (int i = 0; i < j; i++) close(jobs[(size_t)i].fd);
                Work(options, j, p[1]);
                _exit(0);
            }
            close(p[1]);
            jobs[(size_t)j].pid = pid;
            jobs[(size_t)j].fd = p[0];
        }
        // Gathered as they come, printed in seed order as soon as the next one is in.
        int printed = 0, open = options.jobs;
        while (open > 0) {
            std::vector<pollfd> fds;
            for (Job& job : jobs)
                if (job.fd >= 0) fds.push_back({job.fd, POLLIN, 0});
            if (poll(fds.data(), fds.size(), -1) < 0) {
                if (errno == EINTR) continue;
                return 1;
            }
            for (Job& job : jobs) {
                if (job.fd < 0) continue;
                bool ready = false;
                for (const pollfd& f : fds) ready = ready || (f.fd == job.fd && f.revents);
                if (!ready) continue;
                char chunk[4096];
                ssize_t n = read(job.fd, chunk, sizeof chunk);
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) {
                    close(job.fd);
                    job.fd = -1;
                    open--;
                    continue;
                }
                job.received.append(chunk, (size_t)n);
                size_t start = 0, newline;
                while ((newline = job.received.find('\n', start)) != std::string::npos) {
                    std::string entry = job.received.substr(start, newline - start);
                    start = newline + 1;
                    int index = 0, winner = 0, used = 0;
                    if (std::sscanf(entry.c_str(), "%d %d %n", &index, &winner, &used) < 2 || index < 0 ||
                        index >= options.matches) {
                        continue;
                    }
                    lines[(size_t)index] = entry.substr((size_t)used);
                    winners[(size_t)index] = winner;
                }
                job.received.erase(0, start);
            }
            while (printed < options.matches && winners[(size_t)printed] != -2) {
                std::printf("%s\n", lines[(size_t)printed].c_str());
                printed++;
            }
            std::fflush(stdout);
        }
        bool clean = true;
        for (Job& job : jobs) {
            int status = 0;
            while (waitpid(job.pid, &status, 0) < 0 && errno == EINTR) {
            }
            clean = clean && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        }
        if (!clean || printed < options.matches) {
            std::fprintf(stderr, "glissara-sim: a worker process failed; %d of %d matches played\n", printed,
                         options.matches);
            return 1;
        }
    }
    if (!options.summary) return 0;
    int red = 0, blue = 0, tie = 0;
    for (int w : winners) (w == 1 ? red : w == 0 ? blue : tie)++;
    std::printf("{\"summary\":{\"red\":%d,\"blue\":%d,\"tie\":%d}}\n", red, blue, tie);
    return 0;
}
