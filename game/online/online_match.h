// A two-player match between two devices through a relay: the room taken or made, the match set
// up from the host's ends and a shared seed, this device's deliveries played on its screens and
// streamed to the other as they are thrown, the other's played here from its shot records as they
// arrive, the stones compared after every delivery, and a dropped connection taken up again.
// Nothing here runs unless the program was started with --online or --join.
#pragma once

#include <cstddef>
#include <cstdint>

#include "codec/match_log.h"
#include "codec/online_messages.h"
#include "online/online_rebuild.h"
#include "online/online_session.h"
#include "online/relay_client.h"
#include "platform.h"

enum OnlineStage : uint8_t {
    OnlineOff = 0,
    OnlineLobby = 1,    // connecting, taking the seat, waiting for the set-up and the other player
    OnlinePlaying = 2,  // the match is on its screens
    OnlineOver = 3,     // played out, or stopped
};

constexpr int64_t kOnlineComeBackMs = 10 * 60 * 1000;
constexpr int64_t kOnlineRetryMs = 2000;
// This device's messages go out at most this many a second, with this many at once, below the
// relay's own limits, so that a backlog after a dropped connection is sent again without tripping
// them.
constexpr int kOnlineSendsASecond = 15, kOnlineSendBurst = 30;

// This device's messages not yet acknowledged by the relay, in id order: each an 8-byte id, a
// 4-byte length and the message.
constexpr uint32_t kOnlineOutboxBytes = 512 * 1024;
struct OnlineOutbox {
    uint32_t used;
    int64_t sentId;  // the last id handed to the current connection
    int64_t tokens;  // sends allowed now, in thousandths
    int64_t refilledAt;
    char bytes[kOnlineOutboxBytes];
};

// This device's delivery as it is streamed out.
struct OnlineOutgoing {
    uint8_t active;
    OnlinePiecesSent sent;
    uint8_t awaitingDigest;  // the other device's digest of it is still to come
    uint8_t end, delivery;
    uint64_t digest;
};

// The other device's lines that came before this device's screens were ready for them (its next
// delivery while the end is still being counted here), in order: each a 4-byte length and the
// relay's line.
constexpr uint32_t kOnlineHeldBytes = 256 * 1024;
struct OnlineHeldLines {
    uint32_t count;
    uint32_t used;
    char bytes[kOnlineHeldBytes];
};

struct OnlineRecord {
    uint8_t stage;
    uint8_t hosting;
    uint8_t scripted;  // --online-shots: this device's deliveries come from `script`
    char relayUrl[256];
    char room[kRoomCodeLength + 1];
    char token[kSeatTokenLength + 1];
    int8_t seat;  // 0 the host (Red), 1 the guest (Blue), -1 not yet
    uint8_t ends;
    uint32_t drawSeed;
    uint8_t haveSetUp;
    uint8_t setUpSent;
    uint8_t present[2];
    uint8_t joinedOnce;
    // This device took back a seat it kept (it was restarted mid-match): the room's history is
    // played through the rules before the match screen opens where the match stands.
    uint8_t rejoining;
    uint8_t rebuilt;  // the history is played
    uint8_t seatForgotten;
    uint8_t panelShut;  // shut while the other team's shot is awaited
    uint8_t watching;   // both seats were taken: a spectator, who only watches
    uint8_t waitingShown;  // the host's waiting panel is on the screen
    OnlineRebuildRecord rebuild;
    NETCONN connection;
    uint8_t askedForSeat;  // the seat was asked for on this connection
    OnlineConnectionRecord heard;  // what the connection brought and owes, to find a dead one
    uint8_t seated;        // and the relay gave it: only then do this seat's messages go on it
    int64_t lastSeq;  // the last relay message taken
    int64_t nextId;   // this seat's next message id
    OnlineOutbox outbox;
    int64_t droppedAt;     // real ms the connection was found closed (0: it is up)
    int64_t retryAt;       // real ms of the next attempt to connect again
    OnlineLivenessRecord live;  // the other side's connection and delivery under way, as heard
    int64_t lastStatusAt;  // real ms
    char status[120];
    OnlineHeldLines held;
    OnlineIncoming incoming;
    OnlineOutgoing outgoing;
    MatchLog* script;  // --online-shots
    OnlineMessage scratch;
    JsonLineRecord json;
    char text[NET_MAX_MESSAGE];
};
extern OnlineRecord Online;
// As at program start (any connection closed).
void ResetOnline();

// True while an online match is set up or played.
inline bool OnlineActive() { return Online.stage == OnlineLobby || Online.stage == OnlinePlaying; }
// The online match's boards pass by themselves (scripted shots).
inline bool OnlineAutoPlayed() { return OnlineActive() && Online.scripted; }
// The end's scoring prompt passes by itself: a spectator must not fall behind the match, and
// scripted shots wait for nobody.
inline bool OnlinePromptsPass() { return OnlineActive() && (Online.scripted || Online.watching); }

// From the game's options: connects, takes the seat, waits for the match's set-up and the other
// player, then opens the match screen. 0 (after a box saying why) when it cannot.
int StartOnlineMatch();

// Every tick of the match screen: the relay's messages taken, the connection kept up, the status.
void OnlinePump();
// The handler of this tick's phase when the match is online (the other team's turns are played
// from its records, this device's from the stylus or the script).
void OnlineMatchTick();

// The end's points are counted: the status says so rather than whose turn it was.
void ShowOnlineEndCounting();

// For the release and running ticks: false while the other device's sweeping of this tick has not
// arrived (the tick waits).
bool OnlineTickKnown(int32_t tick);
// After each release or running tick of this device's delivery: a piece of it to the other.
void OnlineAfterLocalTick();
// After each delivery at rest: this device's sent with its digest, or the other's checked.
void OnlineDeliveryAtRest();
