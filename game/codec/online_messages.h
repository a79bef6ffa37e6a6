// What two devices playing one match online tell each other, through the relay, as JSON objects:
// the host's set-up, each delivery's shot record streamed as it is thrown (the set-up at the
// release, the sweeping in pieces as the thrower sweeps, the digest of the stones at rest), the
// other side's digest in return, and the end of the match. Their text both ways, every value
// checked, and the checks a received delivery must pass against the match it is meant for, so
// that nothing a peer sends can play what the screens could not.
#pragma once

#include <cstddef>
#include <cstdint>

#include "codec/json_line.h"
#include "rules/match_record.h"
#include "rules/shot_record.h"

constexpr int kOnlineVersion = 2;
constexpr uint8_t kOnlineMinEnds = 3, kOnlineMaxEnds = 10;
// The relay passes messages of at most 4 KiB: a piece of sweeping never holds more controls.
constexpr int kOnlineControlsAPiece = 120;
constexpr size_t kOnlineMessageText = 4096;

// A delivery's sweeping goes out in pieces, batched: one every kOnlineEarlyPieceMs in the first
// kOnlineEarlyMs after the release (the other device is about to set its stone off), then one
// every kOnlinePieceMs, with the controls captured since or bare, so that the other device learns
// that the ticks ran on unswept. The other device plays some 800 ms behind the thrower (it shows
// the panels first), so pieces this far apart seldom make it wait, a frame at most through slow
// links (bench/online_latency). The room keeps every piece, and
// a piece costs about 27 bytes before its controls: these bound a whole match's bytes
// (docs/online.md).
constexpr int64_t kOnlineEarlyMs = 1000, kOnlineEarlyPieceMs = 200, kOnlinePieceMs = 600;

// True when the next piece is due: ms since the release and since the last piece, and the
// controls captured since.
bool OnlinePieceDue(int64_t sinceReleaseMs, int64_t sinceLastPieceMs, int32_t newControls);

enum OnlineMessageKind : uint8_t {
    OnlineSetUp = 1,    // the host's: ends and the seed of the first-team draw
    OnlineRelease = 2,  // a delivery's set-up, with the sweeping of the release
    OnlineSweep = 3,    // more of its sweeping
    OnlineRest = 4,     // the last of its sweeping and the digest of the stones at rest
    OnlineDigest = 5,   // the other device's digest after playing it
    OnlineStop = 6,     // the match cannot go on (why, as a code the receiver words itself)
};

// Why a match stops. A stop carries the code and where the match stood, never words: each device
// says it in its own.
enum OnlineStopReason : uint8_t {
    OnlineStopAway = 1,          // the team's device stayed away past the limit: that team loses
    OnlineStopStonesDiffer = 2,  // the stones differ after the end and delivery named
    OnlineStopImpossible = 3,    // the sender was sent a message no screen could have sent
    OnlineStopHistory = 4,       // the room's history cannot be played
};
constexpr uint8_t kOnlineStopReasons = 5;

struct OnlineMessage {
    uint8_t kind;
    uint8_t ends;        // setUp
    uint32_t drawSeed;   // setUp
    uint8_t stop;        // stop: an OnlineStopReason
    uint8_t end;         // as CurrentEnd
    uint8_t delivery;    // 1 to 16
    uint8_t team;        // the delivering team
    int32_t through;     // release and sweep: the sweeping is complete through this tick
    // sweep and rest: the first tick the piece speaks for. The text leaves it out (it is the tick
    // after the last piece's `through`), so a piece read from text starts at 0 and is moved to
    // where its delivery stands when it is taken.
    int32_t from;
    uint64_t digest;     // rest and digest
    ShotRecord shot;     // release: the set-up and the controls so far; sweep and rest: the controls added
};

// What of a delivery under way the pieces so far carried.
struct OnlinePiecesSent {
    int32_t controls;  // controls of the capture already in a piece
    int32_t through;   // the last tick they speak for
    int64_t releasedAt;  // real ms of the release
    int64_t lastAt;      // real ms of the last piece
};

// The pieces of a delivery from its capture (the record so far and the ticks played), the
// caller giving each its end, delivery and team: the release at the first tick, a sweep when one
// is due (0 when none is), and the rest with the controls still unsent.
void OnlineReleasePiece(const ShotRecord& capture, int32_t ticks, int64_t nowMs, OnlinePiecesSent* sent,
                        OnlineMessage* out);
int OnlineSweepPiece(const ShotRecord& capture, int32_t ticks, int64_t nowMs, OnlinePiecesSent* sent,
                     OnlineMessage* out);
void OnlineRestPiece(const ShotRecord& capture, OnlinePiecesSent* sent, OnlineMessage* out);

// The message as one line of JSON, without a newline: its length, 0 when it does not fit size
// (or kOnlineMessageText).
size_t FormatOnlineMessage(const OnlineMessage& message, char* out, size_t size);

// A message from its text: 0 with what is wrong in error (a set-up or a release of another
// version says both versions).
int ReadOnlineMessage(const char* text, size_t length, JsonLineRecord* json, OnlineMessage* out, char* error,
                      size_t errorSize);

// The same from a value of a line already parsed (the body of a relay's message).
int ReadOnlineMessageValue(const JsonLineRecord& json, const JsonValue& value, OnlineMessage* out, char* error,
                           size_t errorSize);

// The other device's delivery as it comes in.
struct OnlineIncoming {
    uint8_t active;    // a release was taken and its rest is still to come
    uint8_t complete;  // its rest was taken: the record is whole
    uint8_t end, delivery, team;
    int32_t through;  // the controls are known through this tick (-1: none yet)
    uint64_t digest;
    // Real ms its ticks have stood waiting for sweeping not yet come, and since when they wait (0:
    // they do not).
    int64_t waitedMs, waitingSince;
    ShotRecord shot;
};

void ClearOnlineIncoming(OnlineIncoming* incoming);

// Takes a release, sweep or rest of the other device's (remoteTeam) into incoming, for the
// delivery m is about to play: 0 with the fault (a delivery out of turn, a shot the screens could
// not throw, controls out of order or past the record, a piece after the rest...), and incoming
// left as it was.
int TakeOnlineDelivery(OnlineIncoming* incoming, const OnlineMessage& message, const MatchStateRecord& m,
                       uint8_t remoteTeam, char* fault, size_t faultSize);
