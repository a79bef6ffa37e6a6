// The online match: the lobby, the relay's lines taken in order, the turns of both teams, the
// stream of this device's deliveries, the digests, the dropped connection and the absent player.
#include "online/online_match.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "match/delivery.h"
#include "match/match_drawing.h"
#include "match/match_logging.h"
#include "match/match_progress.h"
#include "match/panel_transitions.h"
#include "match/view.h"
#include "online/online_screens.h"
#include "online/online_seat.h"
#include "online/online_trace.h"
#include "rules/match_progress.h"
#include "rules/sheet_math.h"
#include "screens/match_dispatch.h"
#include "screens/match_start.h"
#include "screens/two_player_result.h"
#include "shot/set_up_phase.h"
#include "stage/animation_loop.h"
#include "stage/assets.h"
#include "stage/first_team_draw.h"
#include "stage/flow.h"
#include "stage/game_options.h"
#include "stage/match_state.h"

OnlineRecord Online;

namespace {

constexpr char kDefaultRelay[] = "ws://localhost:8787/ws";
constexpr uint8_t kDefaultOnlineEnds = 7;
constexpr uint32_t kScriptPauseMs = 500;
constexpr int kLinesAPump = 64;
// The other team's set-up, aim and power are shown again at this share of their pace (the same
// frames and views), so that its stone sets off here soon after it did there.
constexpr uint32_t kRemotePanelFrameMs = 20, kRemotePanFrameMs = 16;
// The ice's line over a stalled delivery: where the other waiting lines are.
constexpr int32_t kStalledTextY = 290, kStalledTextRows = 12;

// A spectator (both seats were taken) watches: every delivery is the other side's, and it sends
// nothing.
bool Watching() { return Online.watching != 0; }
constexpr uint8_t kNoTeam = 2;
uint8_t LocalTeam() { return Watching() ? kNoTeam : Online.seat == 0 ? 1 : 0; }
uint8_t RemoteTeam() { return Watching() ? MatchState.TeamToDeliver : (uint8_t)(1 - LocalTeam()); }
const char* TeamName(uint8_t team) { return team == 1 ? "Red" : "Blue"; }
// The seat whose player throws now.
int8_t ThrowersSeat() { return MatchState.TeamToDeliver == 1 ? 0 : 1; }
// The seat whose presence this device's screens speak of.
int8_t OtherSeat() { return Watching() ? ThrowersSeat() : (int8_t)(1 - Online.seat); }
int64_t Now() { return PlatformRealMilliseconds(); }

void Narrow(const WCHAR* wide, char* out, size_t size) {
    size_t n = 0;
    for (; wide[n] != 0 && n + 1 < size; n++) out[n] = wide[n] < 0x80 ? (char)wide[n] : '?';
    out[n] = 0;
}

void Status(const char* text) {
    if (std::strcmp(Online.status, text) == 0) return;
    std::snprintf(Online.status, sizeof Online.status, "%s", text);
    PlatformShowStatus(text);
}

// The colour this device plays, once it is known: the host is Red, the guest Blue; "" for a
// spectator and for a guest not yet seated.
const char* OwnColour() {
    if (Watching()) return "";
    if (Online.hosting) return "Red";
    return Online.seat == 1 ? "Blue" : "";
}

// A status of this device's player, saying which colour they play.
void SeatedStatus(const char* text) {
    const char* colour = OwnColour();
    if (!colour[0]) return Status(text);
    char line[sizeof Online.status];
    std::snprintf(line, sizeof line, "%s (you play %s)", text, colour);
    Status(line);
}

void Box(const char* text) {
    WCHAR wide[400];
    size_t n = 0;
    for (; text[n] != 0 && n + 1 < sizeof wide / sizeof wide[0]; n++) wide[n] = (WCHAR)(unsigned char)text[n];
    wide[n] = 0;
    MessageBoxW(nullptr, wide, u"Online play", MB_OK);
}

// The match cannot go on on this device: the box, and the program ends.
void Quit(const char* text, int status) {
    Online.stage = OnlineOver;
    Status(text);
    Box(text);
    PostQuitMessage(status);
}

// The kept seat is of no more use: the match is over or cannot go on.
void Forget() {
    if (Online.seatForgotten || Watching()) return;
    Online.seatForgotten = 1;
    ForgetOnlineSeat();
}

// ---- Sending ----

// The outbox's entries from the first: their ids, lengths and texts.
struct OutboxEntry {
    int64_t id;
    uint32_t length;
    const char* text;
};

bool EntryAt(uint32_t at, OutboxEntry* e) {
    const OnlineOutbox& o = Online.outbox;
    if (at + 12 > o.used) return false;
    std::memcpy(&e->id, o.bytes + at, 8);
    std::memcpy(&e->length, o.bytes + at + 8, 4);
    e->text = o.bytes + at + 12;
    return true;
}

// Hands the next unsent messages to the connection, as the send rate allows.
void PumpSends() {
    OnlineOutbox& o = Online.outbox;
    // Before the relay has given the seat on a new connection, sentId is the old one's: sending
    // on from there would skip what the relay never took from it, and the relay would close the
    // connection for the gap in the ids.
    if (!Online.joinedOnce || !Online.seated || !Online.connection ||
        PlatformNetState(Online.connection, nullptr, 0) != NET_OPEN)
        return;
    int64_t now = Now();
    o.tokens += (now - o.refilledAt) * kOnlineSendsASecond;
    o.refilledAt = now;
    if (o.tokens > kOnlineSendBurst * 1000) o.tokens = kOnlineSendBurst * 1000;
    OutboxEntry e;
    for (uint32_t at = 0; o.tokens >= 1000 && EntryAt(at, &e); at += 12 + e.length) {
        if (e.id <= o.sentId) continue;
        char line[kOnlineMessageText + 64];
        size_t n = FormatRelaySend(e.id, e.text, e.length, line, sizeof line);
        if (n && !PlatformNetSend(Online.connection, line, n)) return;
        o.sentId = e.id;
        ConnectionOwes(&Online.heard, true, false, now);
        o.tokens -= 1000;
    }
}

// A message to the other device: kept until the relay acknowledges it, sent again after a
// reconnection (the relay takes each id once).
void SendText(const char* text, uint32_t length) {
    if (Watching() || length == 0) return;
    OnlineOutbox& o = Online.outbox;
    if (o.used + 12 + length > kOnlineOutboxBytes) {
        Quit("Online play: the relay has stopped taking this device's messages.", 1);
        return;
    }
    int64_t id = Online.nextId++;
    std::memcpy(o.bytes + o.used, &id, 8);
    std::memcpy(o.bytes + o.used + 8, &length, 4);
    std::memcpy(o.bytes + o.used + 12, text, length);
    o.used += 12 + length;
    PumpSends();
}

void SendMessage(const OnlineMessage& message) {
    char text[kOnlineMessageText];
    SendText(text, (uint32_t)FormatOnlineMessage(message, text, sizeof text));
}

void Acknowledged(int64_t id) {
    OnlineOutbox& o = Online.outbox;
    uint32_t at = 0;
    OutboxEntry e;
    while (EntryAt(at, &e) && e.id <= id) at += 12 + e.length;
    std::memmove(o.bytes, o.bytes + at, o.used - at);
    o.used -= at;
    ConnectionOwes(&Online.heard, EntryAt(0, &e) && e.id <= o.sentId, true, Now());
}

OnlineMessage& Blank(uint8_t kind) {
    OnlineMessage& m = Online.scratch;
    std::memset(&m, 0, sizeof m);
    m.kind = kind;
    return m;
}

// A stop of this device's for reason, where the live match stands.
OnlineMessage StopHere(uint8_t reason) { return MatchStop(reason, MatchState); }

// Both devices stop: the other is sent the stop's code, this one says it in its words, with what
// it found (detail) when there is more to say.
void StopBoth(const OnlineMessage& stop, const char* detail = nullptr) {
    char words[200], text[400];
    WordStop(stop, StopSentHere, true, words, sizeof words);
    char said[300];
    if (detail && detail[0]) {
        std::snprintf(said, sizeof said, "%s (%s)", words, detail);
    } else {
        std::snprintf(said, sizeof said, "%s", words);
    }
    if (Watching()) {
        std::snprintf(text, sizeof text, "The match cannot be watched on: %s.", said);
        Quit(text, 1);
        return;
    }
    SendMessage(stop);
    Forget();
    const OnlineStopResult result = StopResult(stop);
    EndMatchLogging(result.ended, result.awayTeam);
    std::snprintf(text, sizeof text, "The match stops: %s. Both devices keep the match log.", said);
    Quit(text, 1);
}

// The other device speaks another version (said in words): it is told in the first version's
// form of a stop, a reason in words, which is what a device of that version shows its player.
void StopForVersion(const char* words) {
    char body[300];
    std::snprintf(body, sizeof body, "{\"kind\":\"stop\",\"reason\":\"%s\"}", words);
    SendText(body, (uint32_t)std::strlen(body));
    Forget();
    EndMatchLogging(EndedLeft, 0);
    char text[400];
    std::snprintf(text, sizeof text, "The match stops: %s. Both devices keep the match log.", words);
    Quit(text, 1);
}

// ---- The relay's lines ----

void AskForSeat() {
    char line[200];
    size_t n;
    if (Online.token[0]) {
        n = FormatRelayResume(Online.room, Online.token, Online.lastSeq, line, sizeof line);
    } else if (Online.hosting) {
        n = FormatRelayCreate(Online.room, line, sizeof line);
    } else {
        n = FormatRelayJoin(Online.room, line, sizeof line);
    }
    PlatformNetSend(Online.connection, line, n);
}

void Connect() {
    Online.askedForSeat = 0;
    Online.seated = 0;
    char error[160] = "";
    Online.connection = PlatformNetOpen(Online.relayUrl, error, sizeof error);
    ConnectionOpened(&Online.heard, Now());
    if (!Online.connection) {
        char text[480];
        std::snprintf(text, sizeof text, "Online play: %s: %s", Online.relayUrl, error);
        Quit(text, 2);
    }
}

void SendSetUp() {
    OnlineMessage& m = Blank(OnlineSetUp);
    m.ends = Online.ends;
    m.drawSeed = Online.drawSeed;
    Online.setUpSent = 1;
    Online.haveSetUp = 1;
    SendMessage(m);
}

void Joined(const RelayEvent& e) {
    if (e.seat < 0 && !Online.joinedOnce) {
        // Both seats are taken: this device watches, the match rebuilt from the room's history.
        Online.watching = 1;
        Online.rejoining = 1;
        BeginOnlineRebuild(&Online.rebuild, -1);
        Box("Both seats of this room are taken: you are watching the match.");
    }
    Online.seat = e.seat;
    std::memcpy(Online.room, e.room, sizeof Online.room);
    std::memcpy(Online.token, e.token, sizeof Online.token);
    Online.droppedAt = 0;
    OwnConnection(&Online.live, true, Now());
    Online.seated = 1;
    // Kept, so that this program started again with the room's code takes the seat back.
    if (!Online.joinedOnce && !Online.rejoining && e.seat >= 0) {
        OnlineSeatRecord kept{};
        std::memcpy(kept.room, Online.room, sizeof kept.room);
        kept.seat = Online.seat;
        std::memcpy(kept.token, Online.token, sizeof kept.token);
        std::snprintf(kept.relayUrl, sizeof kept.relayUrl, "%s", Online.relayUrl);
        SaveOnlineSeat(kept);
    }
    if (!Online.joinedOnce && Online.hosting && !Online.rejoining) {
        char text[200];
        std::snprintf(text, sizeof text,
                      "Room %s: give this code to your friend (Glissara --join %s). You play Red.",
                      Online.room, Online.room);
        Status(text);
        Box(text);
    } else if (!Online.joinedOnce && Online.hosting) {
        // The room is named again, so that a host's page shows its link after a reload.
        char text[80];
        std::snprintf(text, sizeof text, "Room %s: taking your seat back", Online.room);
        SeatedStatus(text);
    }
    Online.joinedOnce = 1;
    // A seat taken back sends nothing before the history has shown what the room already has.
    if (Online.rejoining && !Online.rebuilt) return;
    if (Online.hosting && !Online.setUpSent) SendSetUp();
    // What the relay may not have taken before the connection dropped goes again, in order.
    Online.outbox.sentId = 0;
    PumpSends();
}

// The remote's digest of this device's delivery.
void DigestCame(const OnlineMessage& m) {
    OnlineOutgoing& o = Online.outgoing;
    if (!o.awaitingDigest || m.end != o.end || m.delivery != o.delivery) return;
    o.awaitingDigest = 0;
    if (m.digest != o.digest) {
        OnlineMessage stop = StopHere(OnlineStopStonesDiffer);
        stop.end = m.end;
        stop.delivery = m.delivery;
        stop.team = m.team;
        StopBoth(stop);
    }
}

// A message of the other device's: 0 when it must wait until the match is ready for it.
int TakeBody(const RelayEvent& e) {
    OnlineMessage& m = Online.scratch;
    char error[200];
    if (!ReadOnlineMessageValue(Online.json, *e.body, &m, error, sizeof error)) {
        // A device of the first version refuses this one's set-up with a stop in words, not a code.
        const JsonValue* kind = JsonMember(Online.json, *e.body, "kind");
        const JsonValue* reason = JsonMember(Online.json, *e.body, "reason");
        if (kind && reason && JsonStringIs(Online.json, *kind, "stop") &&
            JsonStringIs(Online.json, *reason,
                         "the other device sent a message no screen could (version is out of range)")) {
            Forget();
            EndMatchLogging(EndedLeft, 0);
            char text[300];
            std::snprintf(text, sizeof text,
                          "The match cannot be played: the other device speaks version 1 of online play; "
                          "this game needs version %d.",
                          kOnlineVersion);
            Quit(text, 1);
            return 1;
        }
        // Another version's device is not at fault: the two cannot play together, and both say why.
        if (std::strstr(error, "speaks version")) {
            StopForVersion(error);
            return 1;
        }
        StopBoth(StopHere(OnlineStopImpossible), error);
        return 1;
    }
    switch (m.kind) {
        case OnlineSetUp:
            if (Online.hosting) return 1;
            Online.ends = m.ends;
            Online.drawSeed = m.drawSeed;
            Online.haveSetUp = 1;
            return 1;
        case OnlineRelease:
            // Until this device's screens stand at that turn's set-up, the delivery waits.
            if (Online.stage != OnlinePlaying || MatchState.ShotPhase != SetUpPhase ||
                MatchState.TeamToDeliver != SeatTeam(e.seat) || Online.incoming.complete)
                return 0;
            [[fallthrough]];
        case OnlineSweep:
        case OnlineRest: {
            char fault[160];
            if (!TakeOnlineDelivery(&Online.incoming, m, MatchState, SeatTeam(e.seat), fault, sizeof fault)) {
                StopBoth(StopHere(OnlineStopImpossible), fault);
                return 1;
            }
            OtherDeliveryHeard(&Online.live, Online.incoming.active != 0, Now());
            return 1;
        }
        case OnlineDigest:
            DigestCame(m);
            return 1;
        case OnlineStop: {
            Forget();
            char words[200], text[300];
            WordStop(m, StopReceived, false, words, sizeof words);
            const OnlineStopResult result = StopResult(m);
            EndMatchLogging(result.ended, result.awayTeam);
            std::snprintf(text, sizeof text, "The other device stopped the match: %s.", words);
            Quit(text, 1);
            return 1;
        }
        default:
            return 1;
    }
}

// The other device's line in Online.text waits behind those already waiting.
void Hold(size_t length) {
    OnlineHeldLines& h = Online.held;
    if (h.used + 4 + length > kOnlineHeldBytes) {
        StopBoth(StopHere(OnlineStopImpossible), "too much ahead of the match");
        return;
    }
    uint32_t n = (uint32_t)length;
    std::memcpy(h.bytes + h.used, &n, 4);
    std::memcpy(h.bytes + h.used + 4, Online.text, length);
    h.used += 4 + n;
    h.count++;
}

// The waiting lines, first first, as long as the screens are ready for them.
void TakeHeldLines() {
    OnlineHeldLines& h = Online.held;
    while (h.count > 0 && OnlineActive()) {
        uint32_t n;
        std::memcpy(&n, h.bytes, 4);
        RelayEvent e;
        char error[160];
        if (!ReadRelayEvent(h.bytes + 4, n, &Online.json, &e, error, sizeof error) || !TakeBody(e)) return;
        std::memmove(h.bytes, h.bytes + 4 + n, h.used - 4 - n);
        h.used -= 4 + n;
        h.count--;
    }
}

// ---- A seat taken back ----

// A message of the room's history (the relay's line in Online.text), either seat's, played through
// the rules. The other device's delivery still under way is held for the screens.
void RebuildLine(const RelayEvent& e, size_t length) {
    OnlineMessage& m = Online.scratch;
    char error[200];
    OnlineRebuildRecord& r = Online.rebuild;
    if (!ReadOnlineMessageValue(Online.json, *e.body, &m, error, sizeof error) ||
        !RebuildFromMessage(&r, m, e.seat, LiveMatch.MatchRulesData, error, sizeof error)) {
        StopBoth(MatchStop(OnlineStopHistory, r.state), error);
        return;
    }
    // The delivery under way that this device's screens are to play: the other seat's, or for a
    // spectator either's.
    const int8_t shown = Watching() ? r.pendingSeat : (int8_t)(1 - Online.seat);
    if (r.pendingSeat < 0 || r.pendingSeat != shown) {
        Online.held.count = 0;
        Online.held.used = 0;
    } else if (e.seat == shown &&
               (m.kind == OnlineRelease || m.kind == OnlineSweep || m.kind == OnlineRest)) {
        Hold(length);
    }
}

// The whole history is played: what this device still owed the other goes, and the match opens.
void FinishRebuild() {
    OnlineRebuildRecord& r = Online.rebuild;
    Online.rebuilt = 1;
    Online.nextId = r.ownMessages + 1;
    char text[300];
    if (r.stopped) {
        Forget();
        OnlineMessage stop;
        std::memset(&stop, 0, sizeof stop);
        stop.kind = OnlineStop;
        stop.stop = r.stopReason;
        stop.team = r.stopTeam;
        stop.end = r.stopEnd;
        stop.delivery = r.stopDelivery;
        char words[200];
        WordStop(stop, StopInHistory, r.stopSeat == Online.seat, words, sizeof words);
        std::snprintf(text, sizeof text, "The match was stopped: %s.", words);
        Quit(text, 1);
        return;
    }
    if (!r.haveSetUp) {
        // Nothing was played: the match is set up as if this were the first time.
        Online.rejoining = 0;
        if (Online.hosting && !Online.setUpSent) SendSetUp();
        return;
    }
    Online.haveSetUp = 1;
    Online.setUpSent = Online.hosting;
    Online.ends = r.ends;
    Online.drawSeed = r.drawSeed;
    const int8_t other = (int8_t)(1 - Online.seat);
    if (!Watching() && r.lastSeat == other && !r.lastDigestAnswered) {
        OnlineMessage& m = Blank(OnlineDigest);
        m.end = r.lastEnd;
        m.delivery = r.lastDelivery;
        m.team = SeatTeam(other);
        m.digest = r.lastDigest;
        r.lastDigestAnswered = 1;
        SendMessage(m);
    }
    OnlineMessage rest;
    if (FinishOwnDelivery(&r, LiveMatch.MatchRulesData, &rest)) SendMessage(rest);
    if (!Watching() && r.lastSeat == Online.seat && !r.lastDigestAnswered) {
        OnlineOutgoing& o = Online.outgoing;
        o.awaitingDigest = 1;
        o.end = r.lastEnd;
        o.delivery = r.lastDelivery;
        o.digest = r.lastDigest;
    }
    if (r.over) {
        Forget();
        int totals[2] = {0, 0};
        for (int e = 0; e < kMaxEnds; e++) {
            totals[0] += r.state.EndScores[e][0];
            totals[1] += r.state.EndScores[e][1];
        }
        std::snprintf(text, sizeof text, "The match is over: Red %d, Blue %d.", totals[1], totals[0]);
        Quit(text, 0);
    }
}

// The relay's line in Online.text.
void TakeLine(size_t length) {
    RelayEvent e;
    char error[160];
    if (!ReadRelayEvent(Online.text, length, &Online.json, &e, error, sizeof error)) {
        char text[240];
        std::snprintf(text, sizeof text, "Online play: %s.", error);
        Quit(text, 1);
        return;
    }
    switch (e.kind) {
        case RelayJoined:
            Joined(e);
            return;
        case RelayAck:
            Acknowledged(e.id);
            return;
        case RelayPresence:
            // The history has all come before it.
            if (Online.rejoining && !Online.rebuilt) FinishRebuild();
            if (!OnlineActive()) return;
            Online.present[0] = e.present[0];
            Online.present[1] = e.present[1];
            if (Online.seat >= 0) {
                uint8_t other = (uint8_t)(1 - Online.seat);
                OtherSeatPresence(&Online.live, Online.present[other] != 0, Now());
            }
            return;
        case RelayError: {
            // The kept seat is of no use in a room that is gone.
            if (Online.rejoining && !Online.rebuilt) Forget();
            char words[200], text[240];
            RelayFaultInWords(e.error, words, sizeof words);
            std::snprintf(text, sizeof text, "Online play: %s.", words);
            Quit(text, 1);
            return;
        }
        case RelayMessage:
            if (e.seq <= Online.lastSeq) return;
            Online.lastSeq = e.seq;
            if (Online.rejoining && !Online.rebuilt) {
                RebuildLine(e, length);
                return;
            }
            if (e.seat == Online.seat) return;
            if (Online.held.count > 0 || !TakeBody(e)) Hold(length);
            return;
        default:
            return;
    }
}

void TakeLines() {
    TakeHeldLines();
    for (int i = 0; i < kLinesAPump && OnlineActive(); i++) {
        size_t length = 0;
        if (!PlatformNetReceive(Online.connection, Online.text, sizeof Online.text, &length)) return;
        ConnectionHeard(&Online.heard, Now());
        TakeLine(length);
    }
}

void KeepConnected() {
    char why[160] = "";
    int state = PlatformNetState(Online.connection, why, sizeof why);
    // A connection that owes an acknowledgement and brings nothing is dead, even where nothing
    // below the game can tell (a page cannot ping): it is dropped and taken up again.
    if (state == NET_OPEN && Online.joinedOnce && ConnectionDead(Online.heard, Now())) {
        PlatformNetClose(Online.connection);
        Online.connection = 0;
        state = NET_CLOSED;
    }
    if (state == NET_CLOSED) {
        if (Online.droppedAt == 0) {
            Online.droppedAt = Now();
            OwnConnection(&Online.live, false, Online.droppedAt);
            Online.retryAt = Online.droppedAt;
        }
        if (!Online.joinedOnce) {
            // The relay's refusal comes as a line before it closes: that is said, not that no
            // relay answered.
            TakeLines();
            if (!OnlineActive()) return;
            char text[480];
            std::snprintf(text, sizeof text, "Online play: no relay at %s (%s).", Online.relayUrl, why);
            Quit(text, 2);
            return;
        }
        // The seat was taken up by another program or tab holding its token: that one plays on.
        if (std::strcmp(why, "replaced") == 0) {
            Quit("Online play: this seat was taken up again in another window or on another device.", 1);
            return;
        }
        SeatedStatus("connection lost: trying again");
        if (Now() < Online.retryAt) return;
        PlatformNetClose(Online.connection);
        Online.retryAt = Now() + kOnlineRetryMs;
        // The token takes the same seat back, with what was missed.
        Connect();
        return;
    }
    if (state == NET_OPEN && !Online.askedForSeat) {
        Online.askedForSeat = 1;
        AskForSeat();
    }
}

// The end's points are being counted (its last stone has come to rest): nobody's turn.
bool EndBeingCounted() { return MatchState.DeliveryNumber > kStoneCount; }

void ShowTurnStatus() {
    if (Online.stage != OnlinePlaying || Online.droppedAt) return;
    if (EndBeingCounted() && MatchState.ShotPhase != ResultsPhase) return ShowOnlineEndCounting();
    // A delivery under way whose device is still connected but has gone quiet: the status line
    // says what the ice says (one whose connection has gone is waited for, as at any time).
    char stalled[80];
    if (Online.incoming.active && Online.present[OtherSeat()] &&
        StalledDeliveryStatus(Online.live, Online.incoming.team, Now(), stalled, sizeof stalled) > 0) {
        Status(stalled);
        return;
    }
    if (Watching()) {
        char text[80];
        const char* team = TeamName(MatchState.TeamToDeliver);
        if (MatchState.ShotPhase == ResultsPhase) {
            std::snprintf(text, sizeof text, "watching: the match is over");
        } else if (!Online.present[ThrowersSeat()]) {
            std::snprintf(text, sizeof text, "watching: waiting for the %s player", team);
        } else {
            std::snprintf(text, sizeof text, "watching: %s is %s", team,
                          Online.incoming.active ? "delivering" : "deciding");
        }
        Status(text);
        return;
    }
    uint8_t other = (uint8_t)(1 - Online.seat);
    if (!Online.present[other]) {
        SeatedStatus("waiting for the other player");
    } else if (MatchState.ShotPhase == ResultsPhase) {
        SeatedStatus("the match is over");
    } else if (MatchState.TeamToDeliver == RemoteTeam()) {
        SeatedStatus(Online.incoming.active ? "the other player is delivering"
                                            : "the other player is deciding");
    } else {
        SeatedStatus("your turn");
    }
}

// Away too long, gone or silent in the middle of a delivery: the other side loses.
void CheckAbsence() {
    if (Online.stage != OnlinePlaying || Watching() || !OtherAwayTooLong(Online.live, Now())) return;
    StopBoth(AwayStop(RemoteTeam(), MatchState));
}

// ---- The lobby ----

int LobbyStep(void*) {
    OnlinePump();
    if (Online.stage != OnlineLobby) return 1;
    if (Online.rejoining) return Online.rebuilt && Online.haveSetUp;
    if (!Online.joinedOnce || !Online.haveSetUp) return 0;
    if (Online.hosting && !Online.present[1]) {
        char text[80];
        std::snprintf(text, sizeof text, "Room %s: waiting for your friend to join", Online.room);
        SeatedStatus(text);
        if (!Online.waitingShown) {
            Online.waitingShown = 1;
            OpenOnlineWaitingPanel(Online.room, OwnColour());
        }
        return 0;
    }
    return 1;
}

bool LoadScript() {
    WCHAR* path = GameOptions.onlineShotsPath;
    if (path[0] == 0) return true;
    Online.scripted = 1;
    Online.script = new MatchLog;
    std::unique_ptr<MatchLogReader> reader(new MatchLogReader);
    BeginMatchLogReading(reader.get(), Online.script);
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    MatchLogError error{};
    bool good = file != INVALID_HANDLE_VALUE;
    char chunk[16384];
    while (good) {
        DWORD got = 0;
        if (!ReadFile(file, chunk, sizeof chunk, &got, nullptr)) good = false;
        if (!good || got == 0) break;
        if (!ReadMatchLogBytes(reader.get(), Online.script, chunk, got, &error)) good = false;
    }
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    if (good && !FinishMatchLogReading(reader.get(), Online.script, &error)) good = false;
    if (!good) {
        char name[300], text[600];
        Narrow(path, name, sizeof name);
        std::snprintf(text, sizeof text, "Online play: %s: %s", name,
                      error.text[0] ? error.text : "cannot be read");
        Quit(text, 2);
    }
    return good;
}

void OpenOnlineMatchScreen() {
    MatchLogSetUp s{};
    // A seat taken back opens the match where the room's history left it.
    const bool goingOn = Online.rejoining && Online.rebuild.lastSeat >= 0;
    if (goingOn) {
        FillMatchLogStart(&s, Online.rebuild.state);
    } else {
        s.ends = Online.ends;
        s.firstTeam = DrawnFirstTeam(Online.drawSeed, 0);
        s.startEnd = 0;
        s.startDelivery = 1;
        NoteFirstTeamDraw(Online.drawSeed, 0);
    }
    s.mode = LogTwoPlayer;
    Online.stage = OnlinePlaying;
    ClearOnlineIncoming(&Online.incoming);
    StartLoggedMatch(s);
    BeginMatchLogging(goingOn ? 1 : 0);
}

// ---- The turns ----

const MatchLogDelivery* ScriptedDelivery() {
    const MatchStateRecord& m = MatchState;
    for (int32_t i = 0; Online.script && i < Online.script->deliveryCount; i++) {
        const MatchLogDelivery& d = Online.script->deliveries[i];
        if (d.end == m.CurrentEnd && d.delivery == m.DeliveryNumber && d.team == m.TeamToDeliver) return &d;
    }
    char text[200];
    std::snprintf(text, sizeof text, "Online play: the shots file has no delivery for end %d, delivery %d.",
                  m.CurrentEnd + 1, m.DeliveryNumber);
    Quit(text, 2);
    return nullptr;
}

const ShotRecord* TurnShot(bool remote) {
    if (remote) return Online.incoming.active || Online.incoming.complete ? &Online.incoming.shot : nullptr;
    const MatchLogDelivery* d = ScriptedDelivery();
    return d ? &d->shot : nullptr;
}

// The other team's turn before its shot has come: the panel, which only its thrower can use, is
// shut, and the ice says what the other player is doing.
void WaitingForTheOtherTick() {
    MatchStateRecord& m = MatchState;
    if (!Online.panelShut) {
        CloseShotPanel();
        Online.panelShut = 1;
    }
    DrawSheetWindow(m.ViewY);
    DrawStonesInPlay(m.ViewY);
    const bool there = Online.present[OtherSeat()] && !Online.droppedAt;
    const char16_t* text = there ? u"The other player is deciding." : u"Waiting for the other player.";
    // While this device cannot reach the relay, nothing is known of the other player.
    if (Online.droppedAt) {
        text = u"The relay cannot be reached.";
    } else if (Watching()) {
        text = MatchState.TeamToDeliver == 1 ? (there ? u"Red is deciding." : u"Waiting for the Red player.")
                                             : (there ? u"Blue is deciding." : u"Waiting for the Blue player.");
    }
    uint32_t length = 0;
    while (text[length]) length++;
    DrawFontImage(&Assets.MatchFont, (const WCHAR*)text, length, (kSheetWidth - 6 * (int32_t)length) / 2, 290, 64, 1);
    PresentFullScreen();
}

void RecordedSetUpTick(bool remote) {
    const ShotRecord* shot = TurnShot(remote);
    if (!shot) {
        if (remote) WaitingForTheOtherTick();
        return;
    }
    if (remote) TraceOnlineDelivery("playing", MatchState.CurrentEnd, MatchState.DeliveryNumber);
    if (!remote) ZulSleep(kScriptPauseMs);
    MatchState.SpinSetting = shot->spin;
    if (!Online.panelShut) CloseShotPanel(remote ? kRemotePanelFrameMs : 50);
    Online.panelShut = 0;
    EnterAimPhase();
}

void RecordedAimTick(bool remote) {
    const ShotRecord* shot = TurnShot(remote);
    if (!shot) return;
    MatchState.LineEndY = kTargetLineY;
    MatchState.LineEndX = LineEndXForAim(shot->aimX, shot->aimY);
    PanView(-70, -15, remote ? kRemotePanFrameMs : 40);
    OpenPowerPanel(remote ? kRemotePanelFrameMs : 50);
}

void RecordedPowerTick(bool remote) {
    const ShotRecord* shot = TurnShot(remote);
    if (!shot) return;
    if (!remote) ZulSleep(kScriptPauseMs);
    LoadShot(MatchState, *shot);
    ClosePowerPanel(remote ? kRemotePanelFrameMs : 50);
    UseRecordedControls(shot);
    if (remote) TraceOnlineDelivery("stone", MatchState.CurrentEnd, MatchState.DeliveryNumber);
    DeliverStone(0);
}

}  // namespace

void ShowOnlineEndCounting() {
    if (Online.stage != OnlinePlaying) return;
    if (Watching()) {
        Status("watching: the end is being counted");
    } else {
        SeatedStatus("the end is being counted");
    }
}

namespace {

// The match often ends on this device with its last messages still in the outbox (its last
// delivery, the digest of the other's, a stop), held back by the send rate or not yet taken by
// the relay: without them the other device would wait for a stone that never comes. They go
// before the connection does, for as long as it stays open, within this bound, or until the
// program is told to quit again.
constexpr int64_t kOnlineLastWordsMs = 10000;

void SendLastWords() {
    if (!Online.connection || !Online.joinedOnce) return;
    const int64_t until = Now() + kOnlineLastWordsMs;
    while (Online.outbox.used > 0 && Now() < until &&
           PlatformNetState(Online.connection, nullptr, 0) == NET_OPEN) {
        PumpSends();
        size_t length = 0;
        while (Online.outbox.used > 0 &&
               PlatformNetReceive(Online.connection, Online.text, sizeof Online.text, &length)) {
            RelayEvent e;
            char error[160];
            if (ReadRelayEvent(Online.text, length, &Online.json, &e, error, sizeof error) && e.kind == RelayAck)
                Acknowledged(e.id);
        }
        if (Online.outbox.used == 0) break;
        MSG msg;
        if (PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE) && msg.message == WM_QUIT) break;
        ZulSleep(10);
    }
}

}  // namespace

void ResetOnline() {
    if (Online.connection) {
        SendLastWords();
        PlatformNetClose(Online.connection);
    }
    delete Online.script;
    std::memset(&Online, 0, sizeof Online);
    Online.seat = -1;
}

int StartOnlineMatch() {
    const GameOptionsRecord& o = GameOptions;
    Online.stage = OnlineLobby;
    Online.hosting = o.online;
    Online.nextId = 1;
    // How long the other player may be away; a shorter time for tests.
    int64_t comeBackMs = kOnlineComeBackMs;
    if (const char* away = PlatformEnvironmentValue("GLISSARA_ONLINE_AWAY_MS")) {
        long long ms = std::atoll(away);
        if (ms >= 100 && ms <= kOnlineComeBackMs) comeBackMs = ms;
    }
    BeginOnlineLiveness(&Online.live, comeBackMs);
    if (o.relayUrl[0]) {
        Narrow(o.relayUrl, Online.relayUrl, sizeof Online.relayUrl);
    } else {
        std::snprintf(Online.relayUrl, sizeof Online.relayUrl, "%s", kDefaultRelay);
    }
    if (!LoadScript()) return 0;
    if (!Online.hosting) {
        char typed[64];
        Narrow(o.joinCode, typed, sizeof typed);
        if (!NormalRoomCode(typed, Online.room)) {
            Quit("Online play: that is not a room code (ten letters and digits, as XXXXX-XXXXX).", 2);
            return 0;
        }
        // A seat this device kept for the room is taken back, host's or guest's.
        OnlineSeatRecord kept;
        if (LoadOnlineSeat(Online.room, &kept)) {
            Online.rejoining = 1;
            Online.hosting = kept.seat == 0;
            std::memcpy(Online.token, kept.token, sizeof Online.token);
            if (!o.relayUrl[0]) std::snprintf(Online.relayUrl, sizeof Online.relayUrl, "%s", kept.relayUrl);
            BeginOnlineRebuild(&Online.rebuild, kept.seat);
        }
    }
    if (Online.hosting) {
        uint8_t bytes[12];
        if (!PlatformSecureRandom(bytes, sizeof bytes)) {
            Quit("Online play: this system has no random numbers for a room code.", 2);
            return 0;
        }
        if (!Online.rejoining) RoomCodeFrom(bytes, Online.room);
        std::memcpy(&Online.drawSeed, bytes + 7, 4);
        // A scripted match is the logged one: its draw and its ends.
        if (Online.script && Online.script->setUp.drawn) {
            Online.drawSeed = Online.script->setUp.drawSeed;
        }
        // The platform has checked --ends: 3 to 10.
        int ends = 0;
        for (const WCHAR* p = o.onlineEnds; *p >= u'0' && *p <= u'9'; p++) ends = ends * 10 + (*p - u'0');
        Online.ends = ends >= kOnlineMinEnds && ends <= kOnlineMaxEnds ? (uint8_t)ends : kDefaultOnlineEnds;
        if (Online.script && !o.onlineEnds[0]) Online.ends = Online.script->setUp.ends;
    }
    Connect();
    if (Online.stage != OnlineLobby) return 0;
    Status("connecting to the relay");
    AnimationLoop(50, LobbyStep, nullptr);
    if (Online.stage != OnlineLobby) return 0;
    if (Online.waitingShown) {
        Online.waitingShown = 0;
        CloseOnlineWaitingPanel();
    }
    OpenOnlineMatchScreen();
    return 1;
}

void OnlinePump() {
    if (!OnlineActive()) return;
    KeepConnected();
    if (!OnlineActive()) return;
    PumpSends();
    TakeLines();
    CheckAbsence();
    ShowTurnStatus();
}

void OnlineMatchTick() {
    OnlinePump();
    if (Online.stage != OnlinePlaying) return;
    MatchStateRecord& m = MatchState;
    bool remote = m.TeamToDeliver == RemoteTeam();
    switch (m.ShotPhase) {
        case RunningPhase:
            RunningTick();
            return;
        case ResultsPhase:
            Forget();
            TwoPlayerResult();
            return;
        case SetUpPhase:
            if (remote || Online.scripted) return RecordedSetUpTick(remote);
            break;
        case AimPhase:
            if (remote || Online.scripted) return RecordedAimTick(remote);
            break;
        case PowerPhase:
            if (remote || Online.scripted) return RecordedPowerTick(remote);
            break;
        default:
            break;
    }
    PhaseHandler handler = TwoPlayerHandler(m.ShotPhase);
    if (handler) handler();
}

namespace {

// While the other side's delivery waits on its device and that device counts as away, the ice
// under the frozen scene says whose device and for how long: the line's band of ice drawn again
// under each new count.
void ShowStalledDelivery() {
    char16_t text[64];
    const size_t length =
        StalledDeliveryWords(Online.live, Online.incoming.team, Now(), text, sizeof text / sizeof text[0]);
    if (length == 0 || Online.droppedAt) return;
    DrawSheetPart(kStalledTextY, kStalledTextRows, MatchState.ViewY + (float)kStalledTextY);
    DrawFontImage(&Assets.MatchFont, (const WCHAR*)text, (uint32_t)length, (kSheetWidth - 6 * (int32_t)length) / 2,
                  kStalledTextY, 64, 1);
    PresentFullScreen();
}

// The wait at rest for the other side's rest and digest: the messages pumped, so a quit ends it.
int AwaitRestStep(void*) {
    OnlinePump();
    if (Online.incoming.complete || Online.stage != OnlinePlaying) return 1;
    ShowStalledDelivery();
    return 0;
}

}  // namespace

bool OnlineTickKnown(int32_t tick) {
    if (Online.stage != OnlinePlaying || LiveMatch.RecordedControls.shot != &Online.incoming.shot)
        return true;
    OnlinePump();
    OnlineIncoming& in = Online.incoming;
    const bool known = Online.stage != OnlinePlaying || tick <= in.through;
    if (!known && !in.waitingSince) in.waitingSince = Now();
    if (known && in.waitingSince) {
        in.waitedMs += Now() - in.waitingSince;
        in.waitingSince = 0;
    }
    if (!known) ShowStalledDelivery();
    return known;
}

void OnlineAfterLocalTick() {
    if (Online.stage != OnlinePlaying || MatchState.TeamToDeliver != LocalTeam()) return;
    const DeliveryCaptureRecord& c = LiveMatch.DeliveryCapture;
    OnlineOutgoing& o = Online.outgoing;
    if (!c.active) return;
    OnlineMessage& m = Online.scratch;
    if (!o.active) {
        o.active = 1;
        o.end = MatchState.CurrentEnd;
        o.delivery = MatchState.DeliveryNumber;
        OnlineReleasePiece(c.shot, c.tick, Now(), &o.sent, &m);
        TraceOnlineDelivery("release", o.end, o.delivery);
    } else if (!OnlineSweepPiece(c.shot, c.tick, Now(), &o.sent, &m)) {
        return;
    }
    m.end = o.end;
    m.delivery = o.delivery;
    m.team = LocalTeam();
    SendMessage(m);
}

void OnlineDeliveryAtRest() {
    if (Online.stage != OnlinePlaying) return;
    const DeliveryCaptureRecord& c = LiveMatch.DeliveryCapture;
    uint64_t digest = StonesDigest(c.after);
    if (LiveMatch.RecordedControls.shot == &Online.incoming.shot) {
        UseRecordedControls(nullptr);
        OnlineIncoming& in = Online.incoming;
        // The stones came to rest here once every tick they ran was known: the rest with its
        // digest may still be on its way; it is waited for, as long as the program is not asked
        // to end.
        if (!in.complete && !AnimationLoop(50, AwaitRestStep, nullptr)) return;
        if (Online.stage != OnlinePlaying) return;
        OtherDeliveryDone(&Online.live);
        TraceOnlineWait(in.end, in.delivery, (long long)in.waitedMs);
        OnlineMessage& m = Blank(OnlineDigest);
        m.end = in.end;
        m.delivery = in.delivery;
        m.team = in.team;
        m.digest = digest;
        uint64_t theirs = in.digest;
        SendMessage(m);
        ClearOnlineIncoming(&Online.incoming);
        if (theirs != digest) {
            OnlineMessage stop = StopHere(OnlineStopStonesDiffer);
            stop.end = m.end;
            stop.delivery = m.delivery;
            stop.team = m.team;
            StopBoth(stop);
        }
        return;
    }
    OnlineOutgoing& o = Online.outgoing;
    if (!o.active) return;
    OnlineMessage& m = Online.scratch;
    OnlineRestPiece(c.shot, &o.sent, &m);
    m.end = o.end;
    m.delivery = o.delivery;
    m.team = LocalTeam();
    m.digest = digest;
    o.active = 0;
    o.awaitingDigest = 1;
    o.digest = digest;
    SendMessage(m);
    if (Online.scripted) UseRecordedControls(nullptr);
}
