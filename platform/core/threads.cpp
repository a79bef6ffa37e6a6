// The number of threads a program may spread its search over: the host's limit, the
// GLISSARA_THREADS setting, else the machine's processors.
#include <cstdlib>
#include <cstring>
#include <thread>

#include "internal.h"

namespace plat {

bool g_singleThread = false;

}  // namespace plat

int PlatformThreadsFor(const char* setting, unsigned processors) {
    if (setting && *setting) {
        char* end = nullptr;
        long n = strtol(setting, &end, 10);
        if (*end == '\0' && n >= 1 && n <= PLATFORM_MAX_THREADS) return (int)n;
    }
    if (processors < 1) return 1;
    return processors > PLATFORM_MAX_THREADS ? PLATFORM_MAX_THREADS : (int)processors;
}

int PlatformWorkerThreads() {
    if (plat::g_singleThread) return 1;
    return PlatformThreadsFor(getenv("GLISSARA_THREADS"), std::thread::hardware_concurrency());
}
