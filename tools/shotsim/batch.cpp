// Batch mode: the line loop, and the pool of forked workers that share it out and gather the
// answers back in input order without holding more than a bounded window of lines.
#include "batch.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr size_t kReadChunk = 65536;
constexpr size_t kFlushAt = 65536;
constexpr size_t kLinesPerWorker = 64;  // sent to a worker and not yet answered
constexpr size_t kWindow = 8192;        // lines read ahead of the first one not yet printed

bool Blank(const std::string& line) {
    return line.find_first_not_of(" \t\r\f\v") == std::string::npos;
}

bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= (size_t)n;
    }
    return true;
}

// Lines of a file descriptor; a last line without its newline still counts.
struct LineReader {
    int fd = 0;
    std::string buffer;
    size_t start = 0;
    bool end = false;
    bool failed = false;
};

bool HasLine(const LineReader& r) {
    return r.buffer.find('\n', r.start) != std::string::npos || (r.end && r.start < r.buffer.size());
}

bool NextLine(LineReader* r, std::string* line) {
    size_t newline = r->buffer.find('\n', r->start);
    if (newline == std::string::npos) {
        if (!r->end || r->start >= r->buffer.size()) return false;
        newline = r->buffer.size();
    }
    line->assign(r->buffer, r->start, newline - r->start);
    r->start = std::min(newline + 1, r->buffer.size());
    return true;
}

// One read; blocks unless the descriptor is known to be ready.
void Fill(LineReader* r) {
    if (r->start > 0) {
        r->buffer.erase(0, r->start);
        r->start = 0;
    }
    size_t old = r->buffer.size();
    r->buffer.resize(old + kReadChunk);
    ssize_t n;
    do {
        n = read(r->fd, r->buffer.data() + old, kReadChunk);
    } while (n < 0 && errno == EINTR);
    r->buffer.resize(old + (n > 0 ? (size_t)n : 0));
    if (n == 0) r->end = true;
    if (n < 0) {
        r->end = true;
        r->failed = true;
    }
}

// In a worker, each line comes as "<line number> <text>".
bool SplitNumbered(const std::string& line, uint64_t* number, std::string* text) {
    size_t space = line.find(' ');
    if (space == std::string::npos || space == 0) return false;
    char* end = nullptr;
    *number = std::strtoull(line.c_str(), &end, 10);
    if (end != line.c_str() + space) return false;
    text->assign(line, space + 1, std::string::npos);
    return true;
}

// The loop of one process: standard input to standard output. The answers are written before
// every read that may wait, so a caller that writes a line and waits for its answer gets it.
int RunHere(LineAnswer answer, bool numbered) {
    // A worker's parent reports a closed pipe itself.
    auto write = [numbered](std::string* out) {
        if (WriteAll(1, out->data(), out->size())) {
            out->clear();
            return true;
        }
        if (!numbered) std::fprintf(stderr, "glissara-sim: standard output: %s\n", std::strerror(errno));
        return false;
    };
    LineReader in;
    std::string out;
    bool allGood = true;
    uint64_t lineNumber = 0;
    // A test hook: a worker given this line dies as a crash would.
    const char* abortAt = numbered ? std::getenv("GLISSARA_SIM_ABORT_LINE") : nullptr;
    uint64_t abortLine = abortAt ? std::strtoull(abortAt, nullptr, 10) : 0;
    std::string line, text;
    for (;;) {
        if (!HasLine(in)) {
            if (in.end) break;
            if (!write(&out)) return 1;
            Fill(&in);
            continue;
        }
        NextLine(&in, &line);
        uint64_t number = ++lineNumber;
        if (numbered && !SplitNumbered(line, &number, &text)) return 3;
        const std::string& input = numbered ? text : line;
        if (Blank(input)) continue;
        if (abortLine && number == abortLine) std::abort();
        bool good = false;
        out += answer(input, number, &good);
        out += '\n';
        allGood = allGood && good;
        // A worker sends each answer at once, so that a crash is laid at the right line.
        if ((numbered || out.size() >= kFlushAt) && !write(&out)) return 1;
    }
    if (!write(&out)) return 1;
    if (in.failed) {
        std::fprintf(stderr, "glissara-sim: standard input: %s\n", std::strerror(errno));
        return 1;
    }
    return allGood ? 0 : 1;
}

struct Pending {
    uint64_t seq;         // place among the non-blank lines, the order of the output
    uint64_t lineNumber;  // place in the input, for the error messages
    std::string text;
};

struct Worker {
    pid_t pid = -1;
    int toFd = -1;    // the worker's standard input
    int fromFd = -1;  // the worker's standard output
    std::deque<Pending> owed;  // handed to it, answered in this order
    std::string sending;
    size_t sent = 0;
    std::string received;
};

std::string Describe(int status) {
    if (WIFSIGNALED(status)) return "ended by signal " + std::to_string(WTERMSIG(status));
    if (WIFEXITED(status)) return "exited with status " + std::to_string(WEXITSTATUS(status));
    return "ended";
}

void CloseFd(int* fd) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
}

bool Spawn(Worker* w, std::vector<Worker>& all, LineAnswer answer) {
    int in[2], out[2];
    if (pipe(in) != 0) return false;
    if (pipe(out) != 0) {
        close(in[0]);
        close(in[1]);
        return false;
    }
    pid_t pid = fork();
    if (pid < 0) {
        for (int fd : {in[0], in[1], out[0], out[1]}) close(fd);
        return false;
    }
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        for (int fd : {in[0], in[1], out[0], out[1]}) close(fd);
        // Another worker's pipe held open here would hide that worker's end from the parent.
        for (Worker& other : all) {
            if (other.toFd >= 0) close(other.toFd);
            if (other.fromFd >= 0) close(other.fromFd);
        }
        _exit(RunHere(answer, true));
    }
    close(in[0]);
    close(out[1]);
    fcntl(in[1], F_SETFL, fcntl(in[1], F_GETFL) | O_NONBLOCK);
    fcntl(out[0], F_SETFL, fcntl(out[0], F_GETFL) | O_NONBLOCK);
    w->pid = pid;
    w->toFd = in[1];
    w->fromFd = out[0];
    w->sending.clear();
    w->sent = 0;
    w->received.clear();
    return true;
}

struct Pool {
    LineAnswer answer;
    std::vector<Worker> workers;
    LineReader in;
    uint64_t lineNumber = 0;
    uint64_t nextSeq = 0;
    std::deque<Pending> retry;  // owed by a worker that died, by seq
    std::deque<std::optional<std::string>> ready;  // answers from seq printed onwards
    uint64_t printed = 0;
    std::string out;
    bool allGood = true;
};

void Hand(Worker* w, Pending p) {
    w->sending += std::to_string(p.lineNumber);
    w->sending += ' ';
    w->sending += p.text;
    w->sending += '\n';
    w->owed.push_back(std::move(p));
}

Worker* LeastBusy(Pool* pool) {
    Worker* best = nullptr;
    for (Worker& w : pool->workers) {
        if (w.pid < 0 || w.toFd < 0 || w.owed.size() >= kLinesPerWorker) continue;
        if (!best || w.owed.size() < best->owed.size()) best = &w;
    }
    return best;
}

// Hands out retried lines, then new input lines, while a worker has room.
void Dispatch(Pool* pool) {
    for (;;) {
        Worker* w = LeastBusy(pool);
        if (!w) return;
        if (!pool->retry.empty()) {
            Hand(w, std::move(pool->retry.front()));
            pool->retry.pop_front();
            continue;
        }
        if (pool->nextSeq - pool->printed >= kWindow) return;
        std::string line;
        if (!NextLine(&pool->in, &line)) return;
        pool->lineNumber++;
        if (Blank(line)) continue;
        pool->ready.emplace_back();
        Hand(w, Pending{pool->nextSeq++, pool->lineNumber, std::move(line)});
    }
}

void Settle(Pool* pool, uint64_t seq, std::string text) {
    if (text.rfind("{\"error\":", 0) == 0) pool->allGood = false;
    pool->ready[seq - pool->printed] = std::move(text);
}

// The worker's pipe has closed: the line it was on gets an error, the rest go to another.
void Bury(Pool* pool, Worker* w) {
    CloseFd(&w->toFd);
    CloseFd(&w->fromFd);
    int status = 0;
    while (waitpid(w->pid, &status, 0) < 0 && errno == EINTR) {
    }
    w->pid = -1;
    bool clean = WIFEXITED(status) && WEXITSTATUS(status) <= 1;
    if (!w->owed.empty()) {
        Pending& culprit = w->owed.front();
        Settle(pool, culprit.seq,
               std::string("{\"error\":\"line ") + std::to_string(culprit.lineNumber) +
                   ": the worker process " + Describe(status) + " on this line\"}");
        w->owed.pop_front();
        for (Pending& p : w->owed) pool->retry.push_back(std::move(p));
        w->owed.clear();
        std::sort(pool->retry.begin(), pool->retry.end(),
                  [](const Pending& a, const Pending& b) { return a.seq < b.seq; });
    } else if (!clean) {
        std::fprintf(stderr, "glissara-sim: a worker process %s\n", Describe(status).c_str());
        pool->allGood = false;
    }
    w->sending.clear();
    w->sent = 0;
}

void Receive(Pool* pool, Worker* w) {
    char chunk[kReadChunk];
    for (;;) {
        ssize_t n = read(w->fromFd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        if (n <= 0) {
            Bury(pool, w);
            return;
        }
        w->received.append(chunk, (size_t)n);
        size_t start = 0, newline;
        while ((newline = w->received.find('\n', start)) != std::string::npos) {
            if (w->owed.empty()) {
                // More answers than lines: nothing it says can be trusted.
                kill(w->pid, SIGKILL);
                w->received.clear();
                Bury(pool, w);
                return;
            }
            Settle(pool, w->owed.front().seq, w->received.substr(start, newline - start));
            w->owed.pop_front();
            start = newline + 1;
        }
        w->received.erase(0, start);
    }
}

void Send(Worker* w) {
    while (w->sent < w->sending.size()) {
        ssize_t n = write(w->toFd, w->sending.data() + w->sent, w->sending.size() - w->sent);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        if (n < 0) {
            // Gone: its end shows on the other pipe.
            CloseFd(&w->toFd);
            return;
        }
        w->sent += (size_t)n;
    }
    w->sending.clear();
    w->sent = 0;
}

// Ends the workers still running: killed after a failure, else left to see the end of their input.
void Stop(Pool* pool, bool kill) {
    for (Worker& w : pool->workers) {
        if (w.pid < 0) continue;
        if (kill) ::kill(w.pid, SIGKILL);
        CloseFd(&w.toFd);
        CloseFd(&w.fromFd);
        int status = 0;
        while (waitpid(w.pid, &status, 0) < 0 && errno == EINTR) {
        }
        if (!kill && !(WIFEXITED(status) && WEXITSTATUS(status) <= 1)) {
            std::fprintf(stderr, "glissara-sim: a worker process %s\n", Describe(status).c_str());
            pool->allGood = false;
        }
        w.pid = -1;
    }
}

int RunPool(LineAnswer answer, int jobs) {
    Pool pool;
    pool.answer = answer;
    pool.workers.resize((size_t)jobs);
    for (Worker& w : pool.workers) {
        if (!Spawn(&w, pool.workers, answer)) {
            std::fprintf(stderr, "glissara-sim: cannot start a worker process: %s\n", std::strerror(errno));
            Stop(&pool, true);
            return 1;
        }
    }
    std::vector<pollfd> fds;
    std::vector<Worker*> owners;
    bool wait = false;
    for (;;) {
        Dispatch(&pool);
        while (!pool.ready.empty() && pool.ready.front()) {
            pool.out += *pool.ready.front();
            pool.out += '\n';
            pool.ready.pop_front();
            pool.printed++;
        }
        bool inputDone = !HasLine(pool.in) && pool.in.end && pool.retry.empty();
        bool owing = false;
        for (Worker& w : pool.workers) {
            owing = owing || !w.owed.empty();
            // All handed out and written: the worker ends once it has answered.
            if (inputDone && w.toFd >= 0 && w.sending.empty()) CloseFd(&w.toFd);
        }
        if (inputDone && !owing && pool.ready.empty()) break;
        // A worker for every slot while there is work for it.
        if (!inputDone) {
            for (Worker& w : pool.workers) {
                if (w.pid >= 0) continue;
                if (!Spawn(&w, pool.workers, answer)) {
                    std::fprintf(stderr, "glissara-sim: cannot start a worker process: %s\n", std::strerror(errno));
                    Stop(&pool, true);
                    return 1;
                }
            }
        }
        if (pool.out.size() >= kFlushAt || (wait && !pool.out.empty())) {
            if (!WriteAll(1, pool.out.data(), pool.out.size())) {
                std::fprintf(stderr, "glissara-sim: standard output: %s\n", std::strerror(errno));
                Stop(&pool, true);
                return 1;
            }
            pool.out.clear();
        }

        fds.clear();
        owners.clear();
        bool room = LeastBusy(&pool) && pool.nextSeq - pool.printed < kWindow;
        if (!pool.in.end && !HasLine(pool.in) && room) {
            fds.push_back({0, POLLIN, 0});
            owners.push_back(nullptr);
        }
        for (Worker& w : pool.workers) {
            if (w.fromFd >= 0) {
                fds.push_back({w.fromFd, POLLIN, 0});
                owners.push_back(&w);
            }
            if (w.toFd >= 0 && !w.sending.empty()) {
                fds.push_back({w.toFd, POLLOUT, 0});
                owners.push_back(&w);
            }
        }
        if (fds.empty()) {
            // Lines unanswered and no worker to answer them: a fault here, not in the input.
            std::fprintf(stderr, "glissara-sim: %zu lines were never answered\n", pool.ready.size());
            Stop(&pool, true);
            return 1;
        }
        // Poll without waiting first; only before a wait is the output written out.
        int n = poll(fds.data(), fds.size(), wait ? -1 : 0);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            std::fprintf(stderr, "glissara-sim: poll: %s\n", std::strerror(errno));
            Stop(&pool, true);
            return 1;
        }
        wait = n == 0 && !wait;
        if (n == 0) continue;
        for (size_t i = 0; i < fds.size(); i++) {
            if (!fds[i].revents) continue;
            Worker* w = owners[i];
            if (!w) {
                Fill(&pool.in);
                if (pool.in.failed) {
                    std::fprintf(stderr, "glissara-sim: standard input: %s\n", std::strerror(errno));
                    pool.allGood = false;
                }
            } else if (fds[i].events == POLLIN) {
                if (w->fromFd == fds[i].fd) Receive(&pool, w);
            } else if (w->toFd == fds[i].fd) {
                Send(w);
            }
        }
    }
    if (!WriteAll(1, pool.out.data(), pool.out.size())) {
        std::fprintf(stderr, "glissara-sim: standard output: %s\n", std::strerror(errno));
        Stop(&pool, true);
        return 1;
    }
    Stop(&pool, false);
    return pool.allGood ? 0 : 1;
}

}  // namespace

int RunBatch(LineAnswer answer, int jobs) {
    // A closed pipe is an error to report, not a signal that ends the run unannounced.
    std::signal(SIGPIPE, SIG_IGN);
    return jobs <= 1 ? RunHere(answer, false) : RunPool(answer, jobs);
}
