// The delivery trace of online play, for the benchmarks.
#include "online/online_trace.h"

#include <cstdio>

#include "platform.h"

namespace {

bool Tracing() {
    const char* on = PlatformEnvironmentValue("GLISSARA_ONLINE_TRACE");
    return on && on[0] != 0 && !(on[0] == '0' && on[1] == 0);
}

}  // namespace

// end as the match state counts it, from 0; the line counts from 1, as the match log does.
void TraceOnlineDelivery(const char* moment, int end, int delivery) {
    if (!Tracing()) return;
    std::fprintf(stderr, "online: %s end %d delivery %d at %lld\n", moment, end + 1, delivery,
                 (long long)PlatformRealMilliseconds());
    std::fflush(stderr);
}

void TraceOnlineWait(int end, int delivery, long long ms) {
    if (!Tracing()) return;
    std::fprintf(stderr, "online: waited end %d delivery %d for %lld\n", end + 1, delivery, ms);
    std::fflush(stderr);
}
