// Helpers shared by the tests: a headless, virtual-clock platform and a scratch install folder.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include "harness.h"

// glissara-sim is built whenever nlohmann-json is found at configure time, which defines
// GLISSARA_HAVE_SIM for the tests: then a missing program is a failure, not a skip. Only a build
// without that library skips the tests of the simulator.
#ifdef GLISSARA_HAVE_SIM
#define GLISSARA_REQUIRE_SIM(path)                                                                \
    do {                                                                                          \
        if (!std::filesystem::exists(path))                                                       \
            GTEST_FAIL() << (path) << " is missing: the build makes it whenever nlohmann-json is found"; \
    } while (0)
#else
#define GLISSARA_REQUIRE_SIM(path) GTEST_SKIP() << "glissara-sim is not built (nlohmann-json not found)"
#endif

namespace test {

// A fresh folder under the system's temporary folder, removed by the destructor.
struct ScratchDir {
    std::filesystem::path path;
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    // Writes a file (creating folders), relative to the scratch folder.
    void Write(const std::string& relative, const std::vector<unsigned char>& bytes) const;
    void Write(const std::string& relative, const std::string& text) const;
    std::vector<unsigned char> Read(const std::string& relative) const;
};

// Starts the platform headless with the virtual clock, answering "GAMEPATH" with gamePath
// (no answer when empty). Message boxes print "<caption>: <text>" on standard error.
void StartHeadless(const std::string& gamePath);

// Runs a program of the build tree; returns its exit code, with standard output and error.
struct RunResult {
    int exitCode;
    std::string out;
    std::string err;
};
RunResult RunProgram(const std::string& program, const std::vector<std::string>& args);

// Starts argv[0] (searched on the path) in a process group of its own, standard input from
// /dev/null, standard output and error to the files named (empty: /dev/null; errFile "=out":
// the output file). Whatever becomes of the test, nothing of the group outlives it: EndProgram
// and WaitProgram end the group once its leader is gone, and a reaper process ends every group
// still running when the test's process ends, however it ends.
pid_t StartProgram(const std::vector<std::string>& argv, const std::string& outFile, const std::string& errFile);
// Waits for the program and ends what is left of its group; its wait status.
int WaitProgram(pid_t pid);
// Sends the program's whole group a signal, then waits as WaitProgram does.
int EndProgram(pid_t pid, int signal);
// In a child forked from a test: the next program started has a reaper of this process's own.
void ReaperAfterFork();
// True when the process is still running (not yet waited for).
bool ProgramRunning(pid_t pid);
// Ends the program's group when it goes out of scope, unless it has been waited for.
struct ProgramGuard {
    pid_t pid;
    ~ProgramGuard() {
        if (ProgramRunning(pid)) EndProgram(pid, SIGKILL);
    }
};

// The pixels of a PNG file as 8-bit RGB rows (any PNG libpng reads); false when it is none.
bool DecodePng(const std::vector<unsigned char>& file, int* width, int* height, std::vector<unsigned char>* rgb);
// An empty string when the two PNG files have the same pixels, else what differs and where.
std::string ComparePngFiles(const std::string& actual, const std::string& expected);

// True only when GLISSARA_UPDATE_EXPECTED is exactly "1": the run then rewrites the committed
// screenshots and replay expectations instead of checking them. Any other value ("0", "", "yes")
// checks as usual, so a stray setting never refreshes the goldens by accident.
bool UpdateExpectedRequested();

// UTF-16 literal helper for paths built at run time.
std::u16string Wide(const std::string& text);

}  // namespace test
