// The process start shared by every program: reads the platform's options, picks the run's host,
// then runs the program's entry function with its instance, previous instance, command line and
// show command, and returns its result. The game's start first makes sure of its game folder and
// takes its data folder.
#include <cstdio>
#include <string>
#include <vector>

#include "internal.h"

struct PlatformInstance {};

namespace {

// An argument as the command line holds it (platform.h, WinMain).
std::string CommandLineArgument(const std::string& a) {
    if (!a.empty() && a.find_first_of(" \t\"\\") == std::string::npos) return a;
    std::string quoted = "\"";
    for (char c : a) {
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

// A refusal before the game starts: on standard error, and in a box where there is a window.
void Refuse(const char* program, const std::string& caption, const std::string& text) {
    fprintf(stderr, "%s: %s\n", program, text.c_str());
    fflush(stderr);
    if (plat::g_host->messageBox) plat::g_host->messageBox(caption, text);
}

int Start(int argc, char** argv, const PlatformHost* windowHost, PlatformEntry entry, bool game) {
    PlatformOptions options;
    std::vector<std::string> rest;
    std::string error;
    for (int i = 1; i < argc; i++) {
        if (std::string(argv[i]) == "--help" || std::string(argv[i]) == "-h") {
            printf("Usage: %s [options]\n%s", argv[0], PlatformUsage());
            return 0;
        }
    }
    if (!PlatformParseOptions(argc, argv, &options, &rest, &error)) {
        fprintf(stderr, "%s: %s\n%s", argv[0], error.c_str(), PlatformUsage());
        return 2;
    }
    plat::g_singleThread = windowHost && windowHost->singleThread;
    if (windowHost)
        plat::g_host = options.headless ? plat::g_host : windowHost;
    else
        options.headless = true;
    if (!PlatformInit(options, &error)) {
        fprintf(stderr, "%s: %s\n", argv[0], error.c_str());
        return 2;
    }
    if (game) {
        // A folder that is no game folder would fail at every one of its files: one message
        // instead, before anything opens.
        const std::string problem = PlatformGameFolderProblem();
        if (!problem.empty()) {
            Refuse(argv[0], "GLISSARA", problem);
            PlatformShutdown();
            return 2;
        }
        // Two copies on one data folder would overwrite each other's settings and scores.
        const std::string data = PlatformDataFolder();
        if (!PlatformLockDataFolder(data)) {
            Refuse(argv[0], "GLISSARA",
                   "The game is already running on the data folder " + data +
                       ".\nClose it before starting another.");
            PlatformShutdown();
            return 1;
        }
    }
    if (game && options.headless) plat::AskToEndOnTermination();
    std::string line;
    for (size_t i = 0; i < rest.size(); i++) line += (i ? " " : "") + CommandLineArgument(rest[i]);
    std::u16string commandLine = PlatformToUtf16(line);
    static PlatformInstance instance;
    int result = entry(&instance, nullptr, commandLine.data(), SW_SHOW);
    PlatformShutdown();
    return result;
}

}  // namespace

int PlatformMain(int argc, char** argv, const PlatformHost* windowHost, PlatformEntry entry) {
    return Start(argc, argv, windowHost, entry, false);
}

int PlatformGameMain(int argc, char** argv, const PlatformHost* windowHost, PlatformEntry entry) {
    return Start(argc, argv, windowHost, entry, true);
}
