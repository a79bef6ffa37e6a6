// The process start: reads the platform's options, then runs the program's entry function with
// its instance, previous instance, command line and show command, and exits with its result.
#include <cstdio>
#include <string>
#include <vector>

#include "harness.h"

struct PlatformInstance {};

int main(int argc, char** argv) {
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
    if (!PlatformInit(options, &error)) {
        fprintf(stderr, "%s: %s\n", argv[0], error.c_str());
        return 2;
    }
    std::string line;
    for (const auto& r : rest) line += (line.empty() ? "" : " ") + r;
    std::u16string commandLine = PlatformToUtf16(line);
    static PlatformInstance instance;
    int result = WinMain(&instance, nullptr, commandLine.data(), SW_SHOW);
    PlatformShutdown();
    return result;
}
