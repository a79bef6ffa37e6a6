// An online match rebuilt from the room's history, for a device that was restarted mid-match and
// took its seat back: every message both seats sent, in the relay's order, played through the
// rules as the screens played them, so that the match opens again where it stands. Each message
// is checked as it was when it first came, and every delivery's stones against the digest its
// thrower sent.
#pragma once

#include <cstddef>
#include <cstdint>

#include "codec/online_messages.h"
#include "rules/match_record.h"
#include "rules/rules_data.h"

struct OnlineRebuildRecord {
    int8_t seat;  // this device's
    uint8_t haveSetUp;
    uint8_t ends;
    uint32_t drawSeed;
    uint8_t over;     // the match was played out
    uint8_t stopped;  // a stop was sent, by either seat
    int8_t stopSeat;  // the seat that sent it
    uint8_t stopReason, stopTeam, stopEnd, stopDelivery;  // as the stop has them
    int64_t ownMessages;     // this seat's messages in the history: the last id it used
    MatchStateRecord state;  // after every whole delivery, the next one prepared
    // The delivery under way, either seat's, when its rest is not in the history.
    OnlineIncoming pending;
    int8_t pendingSeat;  // -1: none
    // The last whole delivery and what became of its digests.
    int8_t lastSeat;  // -1: none yet
    uint8_t lastEnd, lastDelivery;
    uint64_t lastDigest;
    uint8_t lastDigestAnswered;  // the other seat's digest of it is in the history
};

void BeginOnlineRebuild(OnlineRebuildRecord* rebuild, int8_t seat);

// One message of the history, sent by `seat`: 0 with the fault when it could not have been played
// (a message no screen could send, a delivery out of turn, stones that differ from a digest).
int RebuildFromMessage(OnlineRebuildRecord* rebuild, const OnlineMessage& message, int8_t seat,
                       const RulesData& data, char* fault, size_t faultSize);

// This device's delivery under way when it stopped, played out with the sweeping the other device
// was sent (no more after it): the rest to send with its digest in *rest. 0 when there is none.
int FinishOwnDelivery(OnlineRebuildRecord* rebuild, const RulesData& data, OnlineMessage* rest);

// The team of a seat: the host plays Red (1).
inline uint8_t SeatTeam(int8_t seat) { return seat == 0 ? 1 : 0; }
