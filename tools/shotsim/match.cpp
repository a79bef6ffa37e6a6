// Computer against computer: every delivery chosen by the level of the team to deliver (with the
// other team as the chooser's opponent) and played by the rules' PlayShot, every end counted and
// closed by the game's own scoring and end rules, on a match record and a clock of the match's own.
#include "match.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "computer/computer_level.h"
#include "computer/search_pool.h"
#include "computer/shot_selection.h"
#include "rules/end_points.h"
#include "rules/match_progress.h"
#include "rules/play_shot.h"
#include "platform.h"

namespace {

constexpr int kMaxRunningTicks = 1000000;

}  // namespace

uint8_t DrawnFirstTeam(int64_t seed) {
    // The draw's frames flip the mark until the interval, a tenth longer each frame, passes 500.
    RandomState random;
    RandomSeed(&random, (UINT)seed);
    int32_t interval = 20 + RandomNext(&random) % 10;
    uint8_t team = 0;
    for (;;) {
        interval += interval / 10;
        if (interval > 500) return team;
        team = (uint8_t)(1 - team);
    }
}

std::string PlayMatch(const MatchOptions& options, int64_t seed, const HardSearch& search, int* winner) {
    MatchStateRecord m{};
    // The clock of the match: each choice sees its own value, a fixed step after the last, so
    // that the NORMAL and EASY draws differ from delivery to delivery and from seed to seed.
    int64_t clock = 60000 + (int64_t)(uint32_t)seed * 7919;
    MatchChooser choose = options.choose;
    if (!choose) choose = ChooseLevelShot;

    m.GameMode = VersusComputer;
    m.EndCount = (uint8_t)options.ends;
    m.FirstTeam = DrawnFirstTeam(seed);
    m.CurrentEnd = 0;
    m.DeliveryNumber = 1;
    m.DeliveryIndex = 0;
    for (;;) {
        for (int d = 0; d < kStoneCount; d++) {
            m.DeliveryNumber = (uint8_t)(d + 1);
            m.DeliveryIndex = (uint8_t)d;
            PrepareDelivery(m);
            uint8_t team = m.TeamToDeliver;
            m.HumanTeam = (uint8_t)(1 - team);
            clock += 9000;
            ComputerChoice choice;
            choose(team == 1 ? options.red : options.blue, m, clock, search, &choice);
            HeadlessDeliveryResult result;
            PlayShot(m, *search.data, ChoiceShotRecord(choice), kMaxRunningTicks, &result, nullptr);
            clock += 12000;
        }
        EndMarkers markers;
        CountEndPoints(m, &markers);
        ClearEnd(m);
        if (!StartNextEnd(m)) break;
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

// What the matches of one process search with: its pool, and the draw table when HARD plays.
struct Search {
    SearchPool pool;
    DrawTable table{};
};

HardSearch StartSearch(const MatchOptions& options, const RulesData& data, Search* search) {
    StartSearchPool(&search->pool, options.threads);
    if (options.red == LevelHard || options.blue == LevelHard) BuildDrawTable(data, &search->pool, &search->table);
    return HardSearch{&data, &search->table, &search->pool};
}

// A worker plays the matches k, k + jobs, ... and sends "index winner line" for each.
void Work(const MatchOptions& options, const RulesData& data, int first, int fd) {
    Search search;
    HardSearch hard = StartSearch(options, data, &search);
    for (int k = first; k < options.matches; k += options.jobs) {
        int winner = 0;
        std::string line = PlayMatch(options, options.seed + k, hard, &winner);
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

int RunMatches(const MatchOptions& options, const RulesData& data) {
    std::vector<std::string> lines((size_t)options.matches);
    std::vector<int> winners((size_t)options.matches, -2);
    if (options.jobs <= 1) {
        Search search;
        HardSearch hard = StartSearch(options, data, &search);
        for (int k = 0; k < options.matches; k++) {
            lines[(size_t)k] = PlayMatch(options, options.seed + k, hard, &winners[(size_t)k]);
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
                Work(options, data, j, p[1]);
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
