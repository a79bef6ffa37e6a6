// The history played through the rules: the set-up lays out the first end, each delivery's
// pieces gather into its record, and its rest plays it and moves the match on.
#include "online/online_rebuild.h"

#include <cstdio>
#include <cstring>

#include "codec/match_log.h"
#include "rules/match_progress.h"
#include "rules/play_shot.h"
#include "rules/shot_record.h"
#include "stage/first_team_draw.h"

namespace {

// Messages go in one at a time through RebuildFromMessage, after BeginOnlineRebuild has cleared
// the record. A release opens the delivery in r->pending, sweeps add to it, and its rest completes
// it. PlayPending then plays it into r->state and prepares the next delivery, which is what
// TakeOnlineDelivery checks the following release against. So the messages must come in the order
// they were sent. FinishOwnDelivery closes a delivery the history left open, by the same
// PlayPending.
constexpr int kMaxRunningTicks = 1000000;

int Refuse(char* fault, size_t size, const char* text) {
    if (size) std::snprintf(fault, size, "%s", text);
    return 0;
}

// The pending delivery is whole: played, checked against its thrower's digest, the match moved on.
int PlayPending(OnlineRebuildRecord* r, const RulesData& data, char* fault, size_t faultSize) {
    OnlineIncoming& p = r->pending;
    HeadlessDeliveryResult result;
    // This plays into r->state itself, so after a refusal below the state has already moved and
    // the rebuild cannot go on from it.
    PlayShot(r->state, data, p.shot, kMaxRunningTicks, &result, nullptr);
    if (!result.completed) return Refuse(fault, faultSize, "a delivery whose stones never came to rest");
    uint64_t digest = StonesDigest(r->state);
    if (digest != p.digest) {
        char text[120];
        // p.end counts from 0 and p.delivery from 1: end 2, delivery 5 is reported as "end 3,
        // delivery 5".
        std::snprintf(text, sizeof text, "the stones differ after end %d, delivery %d", p.end + 1,
                      p.delivery);
        return Refuse(fault, faultSize, text);
    }
    // Copied out of p before it is cleared below; a later OnlineDigest message is matched against
    // these.
    r->lastSeat = r->pendingSeat;
    r->lastEnd = p.end;
    r->lastDelivery = p.delivery;
    r->lastDigest = digest;
    r->lastDigestAnswered = 0;
    ClearOnlineIncoming(&p);
    r->pendingSeat = -1;
    if (AdvanceMatch(r->state) == MatchOver) r->over = 1;
    return 1;
}

}  // namespace

void BeginOnlineRebuild(OnlineRebuildRecord* r, int8_t seat) {
    std::memset(r, 0, sizeof *r);
    r->seat = seat;
    // 0 is the host's seat, so the zeroed record needs -1 here to mean nobody.
    r->pendingSeat = -1;
    r->lastSeat = -1;
    ClearOnlineIncoming(&r->pending);
}

int RebuildFromMessage(OnlineRebuildRecord* r, const OnlineMessage& m, int8_t seat, const RulesData& data,
                       char* fault, size_t faultSize) {
    if (seat != 0 && seat != 1) return Refuse(fault, faultSize, "a message of no seat");
    if (seat == r->seat) r->ownMessages++;
    if (r->stopped || r->over) return 1;
    switch (m.kind) {
        case OnlineSetUp: {
            if (seat != 0) return Refuse(fault, faultSize, "a set-up from the guest");
            if (r->haveSetUp) return 1;
            r->haveSetUp = 1;
            r->ends = m.ends;
            r->drawSeed = m.drawSeed;
            MatchLogSetUp s{};
            s.mode = LogTwoPlayer;
            s.ends = m.ends;
            s.firstTeam = DrawnFirstTeam(m.drawSeed, 0);
            s.startEnd = 0;
            s.startDelivery = 1;
            LayOutLoggedStart(r->state, s);
            return 1;
        }
        case OnlineRelease:
        case OnlineSweep:
        case OnlineRest: {
            if (!r->haveSetUp) return Refuse(fault, faultSize, "a delivery before the set-up");
            if (m.kind != OnlineRelease && r->pendingSeat != seat)
                return Refuse(fault, faultSize, "sweeping for no delivery under way");
            if (!TakeOnlineDelivery(&r->pending, m, r->state, SeatTeam(seat), fault, faultSize)) return 0;
            r->pendingSeat = seat;
            return r->pending.complete ? PlayPending(r, data, fault, faultSize) : 1;
        }
        case OnlineDigest:
            // A digest of the last whole delivery, from the seat that did not throw it.
            if (r->lastSeat < 0 || seat == r->lastSeat || m.end != r->lastEnd ||
                m.delivery != r->lastDelivery)
                return 1;
            if (m.digest != r->lastDigest) {
                char text[120];
                std::snprintf(text, sizeof text, "the stones differ after end %d, delivery %d", m.end + 1,
                              m.delivery);
                return Refuse(fault, faultSize, text);
            }
            r->lastDigestAnswered = 1;
            return 1;
        case OnlineStop:
            r->stopped = 1;
            r->stopSeat = seat;
            r->stopReason = m.stop;
            r->stopTeam = m.team;
            r->stopEnd = m.end;
            r->stopDelivery = m.delivery;
            return 1;
        default:
            return 1;
    }
}

int FinishOwnDelivery(OnlineRebuildRecord* r, const RulesData& data, OnlineMessage* rest) {
    if (r->pendingSeat != r->seat || !r->pending.active) return 0;
    OnlineIncoming& p = r->pending;
    std::memset(rest, 0, sizeof *rest);
    rest->kind = OnlineRest;
    rest->end = p.end;
    rest->delivery = p.delivery;
    rest->team = p.team;
    // The stones as the other device will play them: the sweeping it has, then none.
    MatchStateRecord played = r->state;
    // Played on a copy, because PlayPending plays the same shot again from r->state.
    HeadlessDeliveryResult result;
    PlayShot(played, data, p.shot, kMaxRunningTicks, &result, nullptr);
    rest->digest = StonesDigest(played);
    // With its own digest and the marks of a taken rest, the delivery passes PlayPending's
    // comparison. The rest is for sending only when this returns 1.
    p.digest = rest->digest;
    p.active = 0;
    p.complete = 1;
    char fault[80];
    return PlayPending(r, data, fault, sizeof fault);
}
