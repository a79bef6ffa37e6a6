// The online match's decisions, apart from any screen or socket: whether the other side counts as
// away and since when, whether it has been away too long and loses, what the ice says about a
// delivery of its that has stalled, and the words for a stop, sent or received. Plain records;
// every moment is handed in (real milliseconds), so a fake clock drives them all.
#pragma once

#include <cstddef>
#include <cstdint>

#include "codec/match_log.h"
#include "codec/online_messages.h"
#include "rules/match_record.h"

// A delivery of the other side's under way here from which nothing has come for this long counts
// as its device away: while a stone runs its thrower sends a piece every few hundred ms.
constexpr int64_t kOnlineDeliverySilenceMs = 15 * 1000;

// What this device knows of the other side's liveness.
struct OnlineLivenessRecord {
    int64_t comeBackMs;    // how long it may stay away before its side loses
    int64_t absentSince;   // real ms its connection was seen gone (0: it is there)
    uint8_t underWay;      // its delivery is being played here and its rest has not come
    int64_t heardAt;       // real ms the last piece of that delivery came
    uint8_t ownDown;       // this device's own connection is down: the silence is not the other's
};

void BeginOnlineLiveness(OnlineLivenessRecord* live, int64_t comeBackMs);
// The relay's word on the other seat's connection.
void OtherSeatPresence(OnlineLivenessRecord* live, bool present, int64_t now);
// A release, sweep or rest of the other side's delivery taken at now; underWay is whether the
// delivery still awaits its rest.
void OtherDeliveryHeard(OnlineLivenessRecord* live, bool underWay, int64_t now);
// The delivery is done with here (its rest came and was played, or the match moved on).
void OtherDeliveryDone(OnlineLivenessRecord* live);
// This device's own connection lost or taken up again: while it is down nothing can be heard, so
// a delivery's silence counts from the moment it is back.
void OwnConnection(OnlineLivenessRecord* live, bool up, int64_t now);

// Since when the other side counts as away: its connection gone, or its delivery under way
// unheard for kOnlineDeliverySilenceMs (away since the last piece) while this device's own
// connection is up. 0: it is not away.
int64_t OtherAwaySince(const OnlineLivenessRecord& live, int64_t now);
// The other side has been away for comeBackMs and loses the match.
bool OtherAwayTooLong(const OnlineLivenessRecord& live, int64_t now);

// The ice's line while a delivery of team's (0 Blue, 1 Red) waits on its device, once that device
// counts as away: "Blue device: no word for 0:42.", short enough for the ice. Empty (0) while it
// is not away, or when it does not fit size.
size_t StalledDeliveryWords(const OnlineLivenessRecord& live, uint8_t team, int64_t now, char16_t* out,
                            size_t size);
// The same for the status line: "no word from the Blue device for 0:42".
size_t StalledDeliveryStatus(const OnlineLivenessRecord& live, uint8_t team, int64_t now, char* out, size_t size);

// This device's connection to the relay as the game sees it, for a host that cannot ping (a
// browser page): the relay acknowledges every message at once, so a connection that owes an
// acknowledgement and has brought nothing at all for kOnlineAckSilenceMs is dead.
constexpr int64_t kOnlineAckSilenceMs = 20 * 1000;
struct OnlineConnectionRecord {
    int64_t heardAt;    // real ms the connection last brought anything (or was opened)
    int64_t owedSince;  // real ms an acknowledgement has been owed since (0: none)
};
void ConnectionOpened(OnlineConnectionRecord* c, int64_t now);
void ConnectionHeard(OnlineConnectionRecord* c, int64_t now);
// After a message handed to the connection or an acknowledgement: whether any message handed to
// it is still unacknowledged. An acknowledgement that leaves more owed starts their wait anew.
void ConnectionOwes(OnlineConnectionRecord* c, bool owes, bool acknowledged, int64_t now);
bool ConnectionDead(const OnlineConnectionRecord& c, int64_t now);

// Who words a stop: the device that sends it, the one it is sent to, or a device that finds it in
// the room's history (sentHere: this device's seat sent it).
enum OnlineStopTold : uint8_t { StopSentHere = 0, StopReceived = 1, StopInHistory = 2 };

// A stop for reason where match m stands (its end and delivery, the team to deliver), in the
// ranges a stop is read with whatever m holds.
OnlineMessage MatchStop(uint8_t reason, const MatchStateRecord& m);
// The stop for the other side being away too long: team is the team that loses.
OnlineMessage AwayStop(uint8_t team, const MatchStateRecord& m);

// A stop's words in this device's own: what the box and the status line say, without the final
// full stop. sentHere matters only for a stop found in the history. Every code has words; a stop
// never carries the other device's.
void WordStop(const OnlineMessage& stop, OnlineStopTold told, bool sentHere, char* out, size_t size);

// How the match log ends for a stop: a side that stayed away loses the match (EndedAway, the
// other side the winner); any other stop leaves the match unfinished (EndedLeft).
struct OnlineStopResult {
    uint8_t ended;     // MatchLogEnding
    uint8_t awayTeam;  // EndedAway: the team that stayed away
};
OnlineStopResult StopResult(const OnlineMessage& stop);
