// Outside engines' processes: POSIX pipes and a process group each, every wait bounded by a
// deadline, so that no engine can hang the match tool or outlive its match.
#include "engine_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

extern char** environ;

namespace {

// The process groups of running engines, for the reaper; a slot holds 0 when free.
constexpr int kReaperSlots = 256;
std::atomic<pid_t> RunningGroups[kReaperSlots];

void Remember(pid_t group) {
    for (std::atomic<pid_t>& slot : RunningGroups) {
        pid_t free = 0;
        if (slot.compare_exchange_strong(free, group)) return;
    }
}

void Forget(pid_t group) {
    for (std::atomic<pid_t>& slot : RunningGroups) {
        pid_t held = group;
        if (slot.compare_exchange_strong(held, 0)) return;
    }
}

void ReapAndEnd(int signal) {
    for (std::atomic<pid_t>& slot : RunningGroups) {
        pid_t group = slot.load();
        if (group > 0) kill(-group, SIGKILL);
    }
    std::signal(signal, SIG_DFL);
    raise(signal);
}

int Milliseconds(EngineClock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - EngineClock::now()).count();
    if (left <= 0) return 0;
    return left > 1000000 ? 1000000 : (int)left;
}

void CloseFd(int* fd) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
}

void LogBytes(EngineLog* log, const char* bytes, size_t count) {
    if (log->kept + count > kMaxEngineLog) {
        size_t room = kMaxEngineLog - log->kept;
        log->dropped += count - room;
        count = room;
    }
    log->kept += count;
    if (log->file) {
        std::fwrite(bytes, 1, count, log->file);
        return;
    }
    // On the tool's standard error each whole line gets the prefix, so that engines' lines and
    // matches running side by side can be told apart.
    log->partial.append(bytes, count);
    size_t start = 0;
    for (size_t nl; (nl = log->partial.find('\n', start)) != std::string::npos; start = nl + 1) {
        std::string line = log->prefix + log->partial.substr(start, nl + 1 - start);
        std::fputs(line.c_str(), stderr);
    }
    log->partial.erase(0, start);
}

void FinishLog(EngineLog* log) {
    if (!log->file && !log->partial.empty()) {
        std::fputs((log->prefix + log->partial + "\n").c_str(), stderr);
        log->partial.clear();
    }
    if (log->dropped > 0) {
        std::string note = "(" + std::to_string(log->dropped) + " more bytes of standard error dropped)\n";
        if (log->file) {
            std::fputs(note.c_str(), log->file);
        } else {
            std::fputs((log->prefix + note).c_str(), stderr);
        }
        log->dropped = 0;
    }
    if (log->file) std::fflush(log->file);
}

// Reads what is there from the engine's standard error into its log; false at its end.
bool DrainErrors(EngineProcess* engine) {
    char buffer[16384];
    for (;;) {
        ssize_t n = read(engine->errors, buffer, sizeof buffer);
        if (n > 0) {
            LogBytes(&engine->log, buffer, (size_t)n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
        CloseFd(&engine->errors);
        return false;
    }
}

// Reads what is there from its standard output into pending.
void DrainOutput(EngineProcess* engine) {
    char buffer[16384];
    for (;;) {
        ssize_t n = read(engine->output, buffer, sizeof buffer);
        if (n > 0) {
            engine->pending.append(buffer, (size_t)n);
            if (engine->pending.size() > kMaxEngineLine + 1) return;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        engine->outputClosed = true;
        CloseFd(&engine->output);
        return;
    }
}

// The engine's first process has ended (it is not reaped here).
bool LeaderEnded(EngineProcess* engine) {
    siginfo_t info{};
    return waitid(P_PID, (id_t)engine->pid, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid != 0;
}

// How the engine ended, once its output has closed: it is given a moment to be reaped.
std::string EndedText(EngineProcess* engine) {
    siginfo_t info{};
    for (int tries = 0; tries < 100; tries++) {
        info.si_pid = 0;
        if (waitid(P_PID, (id_t)engine->pid, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid != 0) break;
        usleep(10000);
    }
    if (info.si_pid == 0) return "ended: closed its output";
    int signal = info.si_code == CLD_EXITED ? 0 : info.si_status;
    // The shell that ran the command reports its program's death by signal n as status 128 + n.
    if (info.si_code == CLD_EXITED && info.si_status > 128 && info.si_status < 128 + 65)
        signal = info.si_status - 128;
    if (signal == 0) return "ended: exited with status " + std::to_string(info.si_status);
    const char* name = strsignal(signal);
    return "crashed: killed by signal " + std::to_string(signal) + " (" + (name ? name : "?") + ")";
}

// Waits for one of the events asked for, the engine's standard error read all the while; false
// when the deadline passed first.
bool WaitFor(EngineProcess* engine, bool output, bool input, EngineClock::time_point deadline) {
    for (;;) {
        pollfd fds[3];
        int n = 0;
        int errorsAt = -1;
        if (engine->errors >= 0) {
            errorsAt = n;
            fds[n++] = pollfd{engine->errors, POLLIN, 0};
        }
        if (output && engine->output >= 0) fds[n++] = pollfd{engine->output, POLLIN, 0};
        if (input && engine->input >= 0) fds[n++] = pollfd{engine->input, POLLOUT, 0};
        int wait = Milliseconds(deadline);
        int ready = poll(fds, (nfds_t)n, wait);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        bool other = false;
        for (int i = 0; i < n; i++) {
            if (!fds[i].revents) continue;
            if (i == errorsAt) {
                DrainErrors(engine);
            } else {
                other = true;
            }
        }
        if (other) return true;
        if (wait == 0) return false;
    }
}

std::string Shown(const std::string& text) {
    std::string shown;
    for (char ch : text.substr(0, 60)) shown += (ch >= 0x20 && ch < 0x7f) ? ch : '?';
    return text.size() > 60 ? shown + "..." : shown;
}

}  // namespace

bool StartEngine(const std::string& command, FILE* logFile, const std::string& logPrefix, EngineProcess* engine,
                 std::string* fault) {
    *engine = EngineProcess{-1, -1, -1, -1, {}, false, EngineLog{logFile, logPrefix, {}, 0, 0}};
    int in[2], out[2], err[2];
    if (pipe2(in, O_CLOEXEC) != 0) {
        *fault = std::string("cannot start: ") + std::strerror(errno);
        return false;
    }
    if (pipe2(out, O_CLOEXEC) != 0) {
        close(in[0]), close(in[1]);
        *fault = std::string("cannot start: ") + std::strerror(errno);
        return false;
    }
    if (pipe2(err, O_CLOEXEC) != 0) {
        close(in[0]), close(in[1]), close(out[0]), close(out[1]);
        *fault = std::string("cannot start: ") + std::strerror(errno);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A group of its own, to stop whatever it starts with it; the tool's ignored SIGPIPE and its
    // signal mask are not passed on.
    sigset_t none, pipe;
    sigemptyset(&none);
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &pipe);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    char shell[] = "/bin/sh", dashC[] = "-c";
    std::string text = command;
    char* argv[] = {shell, dashC, text.data(), nullptr};
    pid_t pid = -1;
    int failed = posix_spawn(&pid, shell, &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    close(in[0]);
    close(out[1]);
    close(err[1]);
    if (failed != 0) {
        close(in[1]), close(out[0]), close(err[0]);
        *fault = std::string("cannot start: ") + std::strerror(failed);
        return false;
    }
    Remember(pid);
    engine->pid = pid;
    engine->input = in[1];
    engine->output = out[0];
    engine->errors = err[0];
    for (int fd : {engine->input, engine->output, engine->errors}) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    return true;
}

EngineWait SendEngineLine(EngineProcess* engine, const std::string& line, EngineClock::time_point deadline,
                          std::string* fault) {
    std::string text = line + "\n";
    size_t sent = 0;
    while (sent < text.size()) {
        if (engine->input < 0) {
            *fault = "ended: its input is closed";
            return EngineFault;
        }
        ssize_t n = write(engine->input, text.data() + sent, text.size() - sent);
        if (n > 0) {
            sent += (size_t)n;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EPIPE) {
            *fault = "ended: stopped reading its input";
            return EngineFault;
        }
        if (!WaitFor(engine, false, true, deadline)) {
            *fault = "not reading: its input stayed full";
            return EngineFault;
        }
    }
    return EngineOk;
}

EngineWait ReadEngineLine(EngineProcess* engine, int64_t limitMs, const char* waitedFor, std::string* line,
                          std::string* fault) {
    auto deadline = EngineClock::now() + std::chrono::milliseconds(limitMs);
    for (;;) {
        size_t nl = engine->pending.find('\n');
        if (nl != std::string::npos && nl <= kMaxEngineLine) {
            *line = engine->pending.substr(0, nl);
            if (!line->empty() && line->back() == '\r') line->pop_back();
            engine->pending.erase(0, nl + 1);
            return EngineOk;
        }
        if (engine->pending.size() > kMaxEngineLine) {
            *fault = "junk: a line longer than " + std::to_string(kMaxEngineLine) + " bytes";
            return EngineFault;
        }
        if (engine->outputClosed) {
            *fault = EndedText(engine) + " before " + waitedFor;
            return EngineFault;
        }
        // In short steps: a child it left holding its output would hide its end until the deadline.
        auto step = EngineClock::now() + std::chrono::milliseconds(50);
        if (!WaitFor(engine, true, false, step < deadline ? step : deadline)) {
            if (LeaderEnded(engine)) {
                DrainOutput(engine);
                if (engine->pending.find('\n') != std::string::npos) continue;
                *fault = EndedText(engine) + " before " + waitedFor;
                return EngineFault;
            }
            if (EngineClock::now() < deadline) continue;
            *fault = "late: no " + std::string(waitedFor) + " within " + std::to_string(limitMs) + " ms";
            return EngineFault;
        }
        DrainOutput(engine);
    }
}

EngineWait CheckEngineQuiet(EngineProcess* engine, std::string* fault) {
    if (engine->errors >= 0) DrainErrors(engine);
    if (engine->output >= 0) DrainOutput(engine);
    if (!engine->pending.empty()) {
        *fault = "junk: wrote \"" + Shown(engine->pending) + "\" when nothing was asked";
        return EngineFault;
    }
    if (engine->outputClosed || LeaderEnded(engine)) {
        *fault = EndedText(engine) + " in the middle of the match";
        return EngineFault;
    }
    return EngineOk;
}

void StopEngine(EngineProcess* engine, std::chrono::milliseconds grace) {
    if (engine->pid < 0) return;
    CloseFd(&engine->input);
    auto deadline = EngineClock::now() + grace;
    // Until it ends by itself: read its error log and let whatever it still writes go.
    while (!LeaderEnded(engine) && EngineClock::now() < deadline) {
        pollfd fds[2];
        int n = 0;
        if (engine->errors >= 0) fds[n++] = pollfd{engine->errors, POLLIN, 0};
        if (engine->output >= 0) fds[n++] = pollfd{engine->output, POLLIN, 0};
        int wait = Milliseconds(deadline);
        poll(fds, (nfds_t)n, wait < 10 ? wait : 10);
        if (engine->errors >= 0) DrainErrors(engine);
        if (engine->output >= 0) {
            DrainOutput(engine);
            engine->pending.clear();
        }
    }
    // The leader is not reaped before its group is killed, so that the group's number cannot
    // have gone to another process.
    kill(-engine->pid, SIGKILL);
    int status;
    while (waitpid(engine->pid, &status, 0) < 0 && errno == EINTR) {
    }
    Forget(engine->pid);
    engine->pid = -1;
    if (engine->errors >= 0) DrainErrors(engine);
    CloseFd(&engine->output);
    CloseFd(&engine->errors);
    FinishLog(&engine->log);
}

void InstallEngineReaper() {
    std::signal(SIGPIPE, SIG_IGN);
    for (int s : {SIGINT, SIGTERM, SIGHUP}) std::signal(s, ReapAndEnd);
}
