// An outside engine's process for the match tool: started through the shell in a process group
// of its own, spoken to by lines on its standard input and output with a deadline on every wait,
// its standard error copied to a capped log, and stopped with its whole group.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

using EngineClock = std::chrono::steady_clock;

constexpr size_t kMaxEngineLine = 65536;            // bytes of one line from an engine
constexpr size_t kMaxEngineLog = 1024 * 1024;       // bytes of standard error kept a match
constexpr size_t kMaxEngineInputWaiting = 1 << 20;  // bytes sent that the engine has not read

struct EngineLog {
    FILE* file;          // null: the tool's own standard error, each line after prefix
    std::string prefix;  // "glissara-sim: red engine, seed 7: "
    std::string partial;
    size_t kept;
    size_t dropped;
};

struct EngineProcess {
    pid_t pid;  // also its process group; -1 once stopped
    int input, output, errors;
    std::string pending;  // read from its output, not yet taken as lines
    bool outputClosed;
    EngineLog log;
};

enum EngineWait : uint8_t { EngineOk = 0, EngineFault = 1 };

// Starts `/bin/sh -c command` with its standard error going to log (file null: the tool's
// standard error); false with the reason in fault.
bool StartEngine(const std::string& command, FILE* logFile, const std::string& logPrefix, EngineProcess* engine,
                 std::string* fault);

// Writes line and its newline, waiting until deadline for the engine to read it.
EngineWait SendEngineLine(EngineProcess* engine, const std::string& line, EngineClock::time_point deadline,
                          std::string* fault);

// The next line the engine writes (without its newline), waiting at most limitMs; waitedFor
// names what was asked in the fault ("shot").
EngineWait ReadEngineLine(EngineProcess* engine, int64_t limitMs, const char* waitedFor, std::string* line,
                          std::string* fault);

// A fault when the engine has written to its output without being asked: what it wrote, or that
// it closed its output (ended).
EngineWait CheckEngineQuiet(EngineProcess* engine, std::string* fault);

// Closes its input, gives it until grace to end by itself (its standard error still logged), then
// kills what is left of its process group and reaps it. Safe to call twice.
void StopEngine(EngineProcess* engine, std::chrono::milliseconds grace);

// Kills the process groups of every engine still running, from a signal handler; then the tool
// ends as the signal would have ended it.
void InstallEngineReaper();
