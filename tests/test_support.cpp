// Shared test helpers: scratch folders, a headless platform and running the built programs.
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

#include <fcntl.h>
#include <png.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace test {

// create_directory returns false when the name already exists, so the loop draws a new name and
// never shares a folder with another run.
ScratchDir::ScratchDir() {
    std::random_device rd;
    for (;;) {
        path = std::filesystem::temp_directory_path() /
               ("glissara-test-" + std::to_string(rd()) + "-" + std::to_string(rd()));
        if (std::filesystem::create_directory(path)) break;
    }
}

ScratchDir::~ScratchDir() {
    // The error code form keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
}

void ScratchDir::Write(const std::string& relative, const std::vector<unsigned char>& bytes) const {
    auto p = path / relative;
    // Lets callers name files in subfolders, such as "sound/tone.mwf", without creating them
    // first.
    std::filesystem::create_directories(p.parent_path());
    std::ofstream f(p, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), (std::streamsize)bytes.size());
}

void ScratchDir::Write(const std::string& relative, const std::string& text) const {
    Write(relative, std::vector<unsigned char>(text.begin(), text.end()));
}

// A file that cannot be opened reads as empty, so callers check the size.
std::vector<unsigned char> ScratchDir::Read(const std::string& relative) const {
    std::ifstream f(path / relative, std::ios::binary);
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// An empty path means that no game folder is given at all. The assertion at the end returns only
// from this helper: the failure is recorded, but the calling test continues.
void StartHeadless(const std::string& gamePath) {
    PlatformOptions options;
    options.headless = true;
    options.virtualClock = true;
    options.gamePathSet = !gamePath.empty();
    options.gamePath = gamePath;
    std::string error;
    // No registry file and no game folder beside the test program may answer instead.
    setenv("XDG_CONFIG_HOME", "/nonexistent-glissara-config", 1);
    unsetenv("GLISSARA_GAMEPATH");
    ASSERT_TRUE(PlatformInit(options, &error)) << error;
}

static std::string ReadAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

namespace {

// The write end of the reaper's pipe; -1 before the first program starts. The reaper reads
// process groups from it (a negative number: that group is done) and, when the pipe closes with
// the test's process, kills every group it still holds.
int g_reaperPipe = -1;

void Reaper(int in) {
    // Forked from a process with threads: no allocation here, only plain system calls.
    for (int fd = 3; fd < 1024; fd++)
        if (fd != in) close(fd);
    constexpr int kMost = 4096;
    static int32_t groups[kMost];
    int count = 0;
    int32_t g;
    // Messages are four bytes, which a pipe writes whole, so anything shorter means that the
    // writers are gone.
    while (read(in, &g, sizeof g) == (ssize_t)sizeof g) {
        if (g > 0 && count < kMost) {
            groups[count++] = g;
        } else if (g < 0) {
            for (int i = 0; i < count; i++)
                if (groups[i] == -g) groups[i] = groups[--count];
        }
    }
    for (int i = 0; i < count; i++) kill(-groups[i], SIGKILL);
    // Skips the exit handlers and buffered output copied from the test process.
    _exit(0);
}

// Starts the reaper on first use. If the pipe or the fork fails, the message is dropped and
// g_reaperPipe stays -1, so the next call tries again.
void TellReaper(int32_t message) {
    if (g_reaperPipe < 0) {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_t reaper = fork();
        if (reaper == 0) {
            setsid();  // not in the group of the test, which a runner may kill whole
            Reaper(fds[0]);
        }
        close(fds[0]);
        if (reaper < 0) {
            close(fds[1]);
            return;
        }
        // Started programs must not inherit the write end across exec, or the pipe would stay open
        // after the test's death and the reaper would wait on.
        fcntl(fds[1], F_SETFD, FD_CLOEXEC);
        g_reaperPipe = fds[1];
    }
    ssize_t n = write(g_reaperPipe, &message, sizeof message);
    (void)n;
}

// Ends whatever is left of the group of a leader that has been waited for.
void EndGroup(pid_t pid) {
    kill(-pid, SIGKILL);
    // The reaper must forget the group, since the system may later give its number to unrelated
    // processes.
    TellReaper(-(int32_t)pid);
}

}  // namespace

// For a forked child of the test: it drops its copy of the pipe, so that the parent's end alone
// decides when the reaper acts, and its next StartProgram starts a reaper of its own.
void ReaperAfterFork() {
    if (g_reaperPipe >= 0) close(g_reaperPipe);
    g_reaperPipe = -1;
}

// Returns the new process, which leads its own group, or -1 when the fork fails; WaitProgram and
// EndProgram accept that value. An empty file name discards the stream, and "=out" sends errors to
// the output file.
pid_t StartProgram(const std::vector<std::string>& argv, const std::string& outFile, const std::string& errFile) {
    // Built before the fork, because the child of a process with threads should not allocate. The
    // pointers borrow the strings in argv.
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        setpgid(0, 0);
        int in = open("/dev/null", O_RDONLY);
        int out = open(outFile.empty() ? "/dev/null" : outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Sharing one descriptor shares the file position, so the two streams append to each other
        // instead of overwriting.
        int err = errFile == "=out" ? out
                                    : open(errFile.empty() ? "/dev/null" : errFile.c_str(),
                                           O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in >= 0) dup2(in, 0);
        if (out >= 0) dup2(out, 1);
        if (err >= 0) dup2(err, 2);
        execvp(args[0], args.data());
        // Reached only when execvp fails; 127 is the shell's code for a command that was not
        // found.
        _exit(127);
    }
    if (pid > 0) {
        setpgid(pid, pid);  // also here, so that the group exists before either side goes on
        TellReaper((int32_t)pid);
    }
    return pid;
}

// Returns the raw wait status, to be read with WIFEXITED and the like, or -1 for no process. Once
// the leader has ended, the rest of its group is killed.
int WaitProgram(pid_t pid) {
    int status = -1;
    if (pid <= 0) return status;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    EndGroup(pid);
    return status;
}

int EndProgram(pid_t pid, int signal) {
    // Without this guard a pid of 0 would signal the test's own group.
    if (pid <= 0) return -1;
    kill(-pid, signal);
    return WaitProgram(pid);
}

// WNOWAIT leaves an ended process waitable, so WaitProgram can still collect its status. With
// WNOHANG, si_pid stays 0 while the program runs.
bool ProgramRunning(pid_t pid) {
    siginfo_t info{};
    return pid > 0 && waitid(P_PID, (id_t)pid, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
}

RunResult RunProgram(const std::string& program, const std::vector<std::string>& args) {
    ScratchDir dir;
    std::string outPath = (dir.path / "out").string(), errPath = (dir.path / "err").string();
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), args.begin(), args.end());
    // Waiting also kills leftover group members, so nothing in the group still writes to the files
    // when they are read.
    int status = WaitProgram(StartProgram(argv, outPath, errPath));
    RunResult r;
    // Death by a signal is reported the shell's way: SIGKILL, number 9, gives 137.
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    r.out = ReadAll(outPath);
    r.err = ReadAll(errPath);
    return r;
}

// Gives three bytes per pixel, row by row from the top. Width and height are set only on success.
bool DecodePng(const std::vector<unsigned char>& file, int* width, int* height, std::vector<unsigned char>* rgb) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) return false;
    image.format = PNG_FORMAT_RGB;
    // Bounds the size before the buffer is allocated, to at most 4096 x 4096 x 3 = 50331648 bytes.
    // The image must be freed here because png_image_finish_read, which otherwise releases it, is
    // not reached.
    if (image.width == 0 || image.height == 0 || image.width > 4096 || image.height > 4096) {
        png_image_free(&image);
        return false;
    }
    rgb->assign(PNG_IMAGE_SIZE(image), 0);
    if (!png_image_finish_read(&image, nullptr, rgb->data(), 0, nullptr)) return false;
    *width = (int)image.width;
    *height = (int)image.height;
    return true;
}

// Returns an empty string when the pictures match, otherwise the reason as text for the test's
// message.
std::string ComparePngFiles(const std::string& actual, const std::string& expected) {
    auto read = [](const std::string& path) {
        std::ifstream f(path, std::ios::binary);
        return std::vector<unsigned char>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    };
    int aw, ah, ew, eh;
    std::vector<unsigned char> a, e;
    if (!DecodePng(read(actual), &aw, &ah, &a)) return "the screenshot is not a readable PNG";
    if (!DecodePng(read(expected), &ew, &eh, &e)) return "no readable expected image";
    if (aw != ew || ah != eh) return "the sizes differ";
    // The box starts inside out, so the first differing pixel sets all four edges.
    int differing = 0, left = aw, top = ah, right = -1, bottom = -1;
    for (int y = 0; y < ah; y++)
        for (int x = 0; x < aw; x++) {
            size_t i = ((size_t)y * aw + x) * 3;
            if (std::memcmp(&a[i], &e[i], 3) == 0) continue;
            differing++;
            left = std::min(left, x), right = std::max(right, x);
            top = std::min(top, y), bottom = std::max(bottom, y);
        }
    if (differing == 0) return "";
    // The corners are inclusive: differences at (3, 5) and (10, 2) give "2 pixels differ, within
    // (3, 2)-(10, 5)".
    return std::to_string(differing) + " pixels differ, within (" + std::to_string(left) + ", " +
           std::to_string(top) + ")-(" + std::to_string(right) + ", " + std::to_string(bottom) + ")";
}

// Only the exact value 1 counts; unset, empty or "true" leaves it off.
bool UpdateExpectedRequested() {
    const char* value = std::getenv("GLISSARA_UPDATE_EXPECTED");
    return value != nullptr && std::strcmp(value, "1") == 0;
}

std::u16string Wide(const std::string& text) { return PlatformToUtf16(text); }

}  // namespace test
