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

void OwnConnection(OnlineLivenessRecord* live, bool up, int64_t now) {
    if (up && live->ownDown && live->underWay) live->heardAt = now;
    live->ownDown = up ? 0 : 1;
}

int64_t OtherAwaySince(const OnlineLivenessRecord& live, int64_t now) {
    int64_t since = live.absentSince;
    if (live.underWay && !live.ownDown && now - live.heardAt >= kOnlineDeliverySilenceMs && (since == 0 || live.heardAt < since))
        since = live.heardAt;
    return since;
}

bool OtherAwayTooLong(const OnlineLivenessRecord& live, int64_t now) {
    const int64_t since = OtherAwaySince(live, now);
    return since != 0 && now - since >= live.comeBackMs;
}

namespace {

// The words for a device away since `since`, from format with the team's name, the minutes and
// the seconds; 0 when it is not away or the words do not fit.
size_t AwayWords(const OnlineLivenessRecord& live, uint8_t team, int64_t now, const char* format, char* out,
                 size_t size) {
    if (size == 0) return 0;
    out[0] = 0;
    const int64_t since = OtherAwaySince(live, now);
    if (since == 0) return 0;
    const long long seconds = (long long)((now - since) / 1000);
    const int n = std::snprintf(out, size, format, TeamName(team), seconds / 60, seconds % 60);
    if (n <= 0 || (size_t)n >= size) {
        out[0] = 0;
        return 0;
    }
    return (size_t)n;
}

}  // namespace

size_t StalledDeliveryWords(const OnlineLivenessRecord& live, uint8_t team, int64_t now, char16_t* out, size_t size) {
    if (size == 0) return 0;
    char text[64];
    size_t length = AwayWords(live, team, now, "%s device: no word for %lld:%02lld.", text, sizeof text);
    if (length >= size) length = 0;
    for (size_t i = 0; i < length; i++) out[i] = (char16_t)(unsigned char)text[i];
    out[length] = 0;
    return length;
}

size_t StalledDeliveryStatus(const OnlineLivenessRecord& live, uint8_t team, int64_t now, char* out, size_t size) {
    return AwayWords(live, team, now, "no word from the %s device for %lld:%02lld", out, size);
}

void ConnectionOpened(OnlineConnectionRecord* c, int64_t now) {
    c->heardAt = now;
    c->owedSince = 0;
}

void ConnectionHeard(OnlineConnectionRecord* c, int64_t now) { c->heardAt = now; }

void ConnectionOwes(OnlineConnectionRecord* c, bool owes, bool acknowledged, int64_t now) {
    if (!owes) {
        c->owedSince = 0;
    } else if (c->owedSince == 0 || acknowledged) {
        c->owedSince = now;
    }
}

bool ConnectionDead(const OnlineConnectionRecord& c, int64_t now) {
    return c.owedSince != 0 && now - c.owedSince >= kOnlineAckSilenceMs && now - c.heardAt >= kOnlineAckSilenceMs;
}

OnlineMessage MatchStop(uint8_t reason, const MatchStateRecord& m) {
    OnlineMessage stop;
    std::memset(&stop, 0, sizeof stop);
    stop.kind = OnlineStop;
    stop.stop = reason;
    stop.end = m.CurrentEnd < kMaxEnds ? m.CurrentEnd : 0;
    stop.delivery = m.DeliveryNumber >= 1 && m.DeliveryNumber <= kStoneCount ? m.DeliveryNumber : 1;
    stop.team = m.TeamToDeliver == 1 ? 1 : 0;
    return stop;
}

OnlineMessage AwayStop(uint8_t team, const MatchStateRecord& m) {
    OnlineMessage stop = MatchStop(OnlineStopAway, m);
    stop.team = team;
    return stop;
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
