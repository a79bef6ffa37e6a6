// The process start shared by every program: reads the platform's options, picks the run's host,
// then runs the program's entry function with its instance, previous instance, command line and
// show command, and returns its result.
#include <cstdio>
#include <string>
#include <vector>

#include "internal.h"

struct PlatformInstance {};

int PlatformMain(int argc, char** argv, const PlatformHost* windowHost, PlatformEntry entry) {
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
    if (windowHost)
        plat::g_host = options.headless ? plat::g_host : windowHost;
    else
        options.headless = true;
    if (!PlatformInit(options, &error)) {
        fprintf(stderr, "%s: %s\n", argv[0], error.c_str());
        return 2;
    }
    std::string line;
    for (const auto& r : rest) line += (line.empty() ? "" : " ") + r;
    std::u16string commandLine = PlatformToUtf16(line);
    static PlatformInstance instance;
    int result = entry(&instance, nullptr, commandLine.data(), SW_SHOW);
    PlatformShutdown();
    return result;
}
