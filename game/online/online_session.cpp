// The online match's decisions on liveness and stops.
#include "online/online_session.h"

#include <cstdio>
#include <cstring>

namespace {

const char* TeamName(uint8_t team) { return team == 1 ? "Red" : "Blue"; }

}  // namespace

void BeginOnlineLiveness(OnlineLivenessRecord* live, int64_t comeBackMs) {
    std::memset(live, 0, sizeof *live);
    live->comeBackMs = comeBackMs;
}

void OtherSeatPresence(OnlineLivenessRecord* live, bool present, int64_t now) {
    if (present) {
        live->absentSince = 0;
    } else if (live->absentSince == 0) {
        live->absentSince = now;
    }
}

void OtherDeliveryHeard(OnlineLivenessRecord* live, bool underWay, int64_t now) {
    live->underWay = underWay ? 1 : 0;
    live->heardAt = now;
}

void OtherDeliveryDone(OnlineLivenessRecord* live) { live->underWay = 0; }

int64_t OtherAwaySince(const OnlineLivenessRecord& live, int64_t now) {
    int64_t since = live.absentSince;
    if (live.underWay && now - live.heardAt >= kOnlineDeliverySilenceMs && (since == 0 || live.heardAt < since))
        since = live.heardAt;
    return since;
}

bool OtherAwayTooLong(const OnlineLivenessRecord& live, int64_t now) {
    const int64_t since = OtherAwaySince(live, now);
    return since != 0 && now - since >= live.comeBackMs;
}

size_t StalledDeliveryWords(const OnlineLivenessRecord& live, uint8_t team, int64_t now, char16_t* out, size_t size) {
    if (size == 0) return 0;
    out[0] = 0;
    const int64_t since = OtherAwaySince(live, now);
    if (since == 0) return 0;
    const int64_t seconds = (now - since) / 1000;
    char text[64];
    int n = std::snprintf(text, sizeof text, "No word from the %s device for %lld:%02lld.", TeamName(team),
                          (long long)(seconds / 60), (long long)(seconds % 60));
    size_t length = n > 0 && (size_t)n < size ? (size_t)n : 0;
    for (size_t i = 0; i < length; i++) out[i] = (char16_t)(unsigned char)text[i];
    out[length] = 0;
    return length;
}

OnlineMessage AwayStop(uint8_t team, uint8_t end, uint8_t delivery) {
    OnlineMessage m;
    std::memset(&m, 0, sizeof m);
    m.kind = OnlineStop;
    m.stop = OnlineStopAway;
    m.team = team;
    m.end = end;
    m.delivery = delivery;
    return m;
}

void WordStop(const OnlineMessage& stop, OnlineStopTold told, bool sentHere, char* out, size_t size) {
    if (size == 0) return;
    // The device a fault was found on, as this device speaks of it.
    const bool foundHere = told == StopSentHere || (told == StopInHistory && sentHere);
    switch (stop.stop) {
        case OnlineStopAway:
            std::snprintf(out, size, "the %s player did not come back in time: %s wins the match",
                          TeamName(stop.team), TeamName((uint8_t)(1 - stop.team)));
            return;
        case OnlineStopStonesDiffer:
            std::snprintf(out, size, "the stones differ after end %d, delivery %d", stop.end + 1, stop.delivery);
            return;
        case OnlineStopImpossible:
            std::snprintf(out, size, foundHere ? "the other device sent a message no screen could"
                                               : "this device sent a message the other could not take");
            return;
        case OnlineStopHistory:
            std::snprintf(out, size, "the room's history cannot be played");
            return;
        default:
            std::snprintf(out, size, "a reason this version does not know");
            return;
    }
}

OnlineStopResult StopResult(const OnlineMessage& stop) {
    if (stop.stop == OnlineStopAway) return OnlineStopResult{EndedAway, stop.team};
    return OnlineStopResult{EndedLeft, 0};
}
