// The online match's messages as text and back, and the checks of the other device's deliveries.
#include "codec/online_messages.h"

#include <cstdio>
#include <cstring>

#include "codec/float_text.h"
#include "codec/match_log.h"

namespace {

const char* const kKinds[] = {"", "setUp", "release", "sweep", "rest", "digest", "stop"};
const char* const kStopReasons[] = {"", "away", "stonesDiffer", "impossible", "history"};
static_assert(sizeof kStopReasons / sizeof kStopReasons[0] == kOnlineStopReasons, "a name for every stop");
constexpr int kKindCount = 7;

// A piece's ticks as text, one after another from the piece's first: a count N is N ticks with
// no control, a symbol one tick with its control: the four taps, then the strengths 0 to 69.
// Neither a digit nor a character JSON escapes, so a player sweeping every tick costs a byte a tick.
constexpr char kControlSymbols[] =
    "#$%&'()*+,-./:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[]^_`abcdefghijklmnopqrstuvw";
constexpr int kTapSymbols = 4, kStrengthSymbols = 70;
static_assert(sizeof kControlSymbols - 1 == kTapSymbols + kStrengthSymbols, "a symbol for every control");
// The most ticks one piece may speak for (a delivery's run is far shorter).
constexpr int64_t kOnlinePieceMostTicks = 1 << 20;

struct Out {
    char* s;
    size_t size;
    size_t length;
    bool overflow;
};

void Put(Out* o, const char* text) {
    size_t n = std::strlen(text);
    if (o->overflow || n >= o->size - o->length) {
        o->overflow = true;
        return;
    }
    std::memcpy(o->s + o->length, text, n);
    o->length += n;
    o->s[o->length] = 0;
}

void PutWhole(Out* o, int64_t v) {
    char text[24];
    std::snprintf(text, sizeof text, "%lld", (long long)v);
    Put(o, text);
}

void PutHex(Out* o, uint64_t v) {
    char hex[17];
    for (int i = 15; i >= 0; i--) {
        hex[i] = "0123456789abcdef"[v & 15];
        v >>= 4;
    }
    hex[16] = 0;
    Put(o, hex);
}

// The ticks from..to of shot's controls (every control in that range, none outside it) as a
// piece's text; to below the last control's tick ends the text at that control.
bool PutTicks(Out* o, const ShotRecord& shot, int32_t from, int32_t to) {
    int64_t next = from;
    char symbol[2] = {0, 0};
    for (int32_t i = 0; i < shot.controlCount; i++) {
        const ShotControl& c = shot.controls[i];
        if (c.tick < next) return false;
        if (c.tick > next) PutWhole(o, c.tick - next);
        int index = c.control.kind == ControlTap ? c.control.value
                    : c.control.kind == ControlStrength ? kTapSymbols + c.control.value
                                                         : -1;
        if (index < 0 || index >= kTapSymbols + kStrengthSymbols ||
            (c.control.kind == ControlTap && c.control.value >= kTapSymbols))
            return false;
        symbol[0] = kControlSymbols[index];
        Put(o, symbol);
        next = (int64_t)c.tick + 1;
    }
    if (to >= next) PutWhole(o, to - next + 1);
    return true;
}

// Reading: the fault's text, and the fields.
struct In {
    const JsonLineRecord& json;
    char* error;
    size_t errorSize;
};

bool Fault(In* in, const char* a, const char* b = "") {
    if (in->errorSize) std::snprintf(in->error, in->errorSize, "%s%s", a, b);
    return false;
}

bool Whole(In* in, const JsonValue& object, const char* key, int64_t low, int64_t high, int64_t* out) {
    const JsonValue* v = JsonMember(in->json, object, key);
    if (!v) return Fault(in, "missing field ", key);
    if (v->kind != JsonNumber || !JsonWholeNumber(in->json, *v, out)) return Fault(in, key, " is not a whole number");
    if (*out < low || *out > high) return Fault(in, key, " is out of range");
    return true;
}

bool Digest(In* in, const JsonValue& object, uint64_t* out) {
    const JsonValue* v = JsonMember(in->json, object, "digest");
    if (!v || v->kind != JsonString || v->length != 16) return Fault(in, "digest is not 16 hex digits");
    uint64_t d = 0;
    for (uint32_t i = 0; i < 16; i++) {
        char c = in->json.text[v->start + i];
        int nibble = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (nibble < 0) return Fault(in, "digest is not 16 hex digits");
        d = d << 4 | (uint64_t)nibble;
    }
    *out = d;
    return true;
}

// A piece's ticks into shot's controls, the first tick 0; *span the ticks it speaks for.
bool Ticks(In* in, const JsonValue& object, ShotRecord* shot, int64_t* span) {
    const JsonValue* v = JsonMember(in->json, object, "ticks");
    if (!v || v->kind != JsonString) return Fault(in, "ticks is not a string");
    int64_t tick = 0, count = -1;
    for (uint32_t i = 0; i < v->length; i++) {
        char c = in->json.text[v->start + i];
        if (c >= '0' && c <= '9') {
            if (count < 0 && c == '0') return Fault(in, "ticks: a count starts with 0");
            count = (count < 0 ? 0 : count) * 10 + (c - '0');
            if (tick + count > kOnlinePieceMostTicks) return Fault(in, "ticks: more than a piece speaks for");
            continue;
        }
        if (count > 0) tick += count;
        count = -1;
        const char* at = c ? std::strchr(kControlSymbols, c) : nullptr;
        if (!at) return Fault(in, "ticks: a character that is neither a count nor a control");
        int index = (int)(at - kControlSymbols);
        SweepControl control = index < kTapSymbols ? SweepControl{ControlTap, index}
                                                   : SweepControl{ControlStrength, index - kTapSymbols};
        if (shot->controlCount >= kOnlineControlsAPiece) return Fault(in, "ticks: too many controls in one piece");
        if (tick + 1 > kOnlinePieceMostTicks) return Fault(in, "ticks: more than a piece speaks for");
        AddShotControl(shot, (int32_t)tick, control);
        tick++;
    }
    if (count > 0) tick += count;
    *span = tick;
    return true;
}

// A set-up or a release says which version of these messages its device speaks (the first had
// none in its release).
bool SameVersion(In* in, const JsonValue& root) {
    const JsonValue* v = JsonMember(in->json, root, "version");
    int64_t version = 1;
    if (v && (v->kind != JsonNumber || !JsonWholeNumber(in->json, *v, &version)))
        return Fault(in, "version is not a whole number");
    if (version == kOnlineVersion) return true;
    if (in->errorSize)
        std::snprintf(in->error, in->errorSize,
                      "the other device speaks version %lld of online play; this game needs version %d",
                      (long long)version, kOnlineVersion);
    return false;
}

bool Where(In* in, const JsonValue& root, OnlineMessage* out) {
    int64_t end, delivery, team;
    if (!Whole(in, root, "end", 1, kMaxEnds, &end) || !Whole(in, root, "delivery", 1, kStoneCount, &delivery) ||
        !Whole(in, root, "team", 0, 1, &team))
        return false;
    out->end = (uint8_t)(end - 1);
    out->delivery = (uint8_t)delivery;
    out->team = (uint8_t)team;
    return true;
}

}  // namespace

size_t FormatOnlineMessage(const OnlineMessage& m, char* text, size_t size) {
    if (size == 0) return 0;
    if (size > kOnlineMessageText) size = kOnlineMessageText;
    Out o{text, size, 0, false};
    text[0] = 0;
    Put(&o, "{\"kind\":\"");
    Put(&o, m.kind < kKindCount ? kKinds[m.kind] : "");
    Put(&o, "\"");
    if (m.kind == OnlineSetUp) {
        Put(&o, ",\"version\":");
        PutWhole(&o, kOnlineVersion);
        Put(&o, ",\"ends\":");
        PutWhole(&o, m.ends);
        Put(&o, ",\"drawSeed\":");
        PutWhole(&o, m.drawSeed);
    } else if (m.kind == OnlineStop && (m.stop == 0 || m.stop >= kOnlineStopReasons)) {
        return 0;
    } else if (m.kind == OnlineStop) {
        Put(&o, ",\"reason\":\"");
        Put(&o, kStopReasons[m.stop]);
        Put(&o, "\"");
    } else if (m.kind == OnlineSweep) {
        // The delivery it belongs to is the one its seat has under way: only the ticks go.
        if (m.through < m.from) return 0;
        Put(&o, ",\"ticks\":\"");
        if (!PutTicks(&o, m.shot, m.from, m.through)) return 0;
        if (m.shot.controlCount > 0 && m.shot.controls[m.shot.controlCount - 1].tick > m.through) return 0;
        Put(&o, "\"");
    }
    if (m.kind != OnlineSetUp && m.kind != OnlineSweep) {
        if (m.kind == OnlineRelease) {
            Put(&o, ",\"version\":");
            PutWhole(&o, kOnlineVersion);
        }
        Put(&o, ",\"end\":");
        PutWhole(&o, m.end + 1);
        Put(&o, ",\"delivery\":");
        PutWhole(&o, m.delivery);
        Put(&o, ",\"team\":");
        PutWhole(&o, m.team);
        if (m.kind == OnlineRelease) {
            char shot[kOnlineMessageText];
            if (FormatShotRecordText(m.shot, shot, sizeof shot) == 0) return 0;
            Put(&o, ",\"shot\":");
            Put(&o, shot);
            Put(&o, ",\"through\":");
            PutWhole(&o, m.through);
        } else if (m.kind == OnlineRest) {
            Put(&o, ",\"ticks\":\"");
            if (!PutTicks(&o, m.shot, m.from, m.from - 1)) return 0;
            Put(&o, "\"");
        }
        if (m.kind == OnlineRest || m.kind == OnlineDigest) {
            Put(&o, ",\"digest\":\"");
            PutHex(&o, m.digest);
            Put(&o, "\"");
        }
    }
    Put(&o, "}");
    if (o.overflow) {
        text[0] = 0;
        return 0;
    }
    return o.length;
}

int ReadOnlineMessage(const char* text, size_t length, JsonLineRecord* json, OnlineMessage* out, char* error,
                      size_t errorSize) {
    In in{*json, error, errorSize};
    std::memset(out, 0, sizeof *out);
    const char* reason = "";
    size_t column = 0;
    if (length > kOnlineMessageText) return Fault(&in, "too long");
    if (!ParseJsonLine(text, length, json, &reason, &column)) return Fault(&in, "not JSON: ", reason);
    return ReadOnlineMessageValue(*json, json->values[0], out, error, errorSize);
}

int ReadOnlineMessageValue(const JsonLineRecord& line, const JsonValue& root, OnlineMessage* out, char* error,
                           size_t errorSize) {
    In in{line, error, errorSize};
    const JsonLineRecord* json = &line;
    std::memset(out, 0, sizeof *out);
    if (root.kind != JsonObject) return Fault(&in, "not an object");
    const JsonValue* kind = JsonMember(*json, root, "kind");
    if (!kind || kind->kind != JsonString) return Fault(&in, "missing field kind");
    for (int k = 1; k < kKindCount; k++)
        if (JsonStringIs(*json, *kind, kKinds[k])) out->kind = (uint8_t)k;
    int64_t v;
    switch (out->kind) {
        case OnlineSetUp:
            if (!SameVersion(&in, root)) return 0;
            if (!Whole(&in, root, "ends", kOnlineMinEnds, kOnlineMaxEnds, &v)) return 0;
            out->ends = (uint8_t)v;
            if (!Whole(&in, root, "drawSeed", 0, 4294967295LL, &v)) return 0;
            out->drawSeed = (uint32_t)v;
            return 1;
        case OnlineRelease: {
            if (!SameVersion(&in, root) || !Where(&in, root, out)) return 0;
            const JsonValue* shot = JsonMember(*json, root, "shot");
            if (!shot) return Fault(&in, "missing field shot");
            char why[240];
            if (!ReadShotRecordJson(*json, *shot, true, &out->shot, why, sizeof why)) return Fault(&in, why);
            if (out->shot.presetSweep) return Fault(&in, "shot: a player's delivery has no preset sweeping");
            if (!Whole(&in, root, "through", 0, INT32_MAX, &v)) return 0;
            out->through = (int32_t)v;
            return 1;
        }
        case OnlineSweep: {
            int64_t span;
            if (!Ticks(&in, root, &out->shot, &span)) return 0;
            if (span == 0) return Fault(&in, "ticks: a piece of no tick");
            out->through = (int32_t)(span - 1);
            return 1;
        }
        case OnlineRest: {
            int64_t span;
            return Where(&in, root, out) && Ticks(&in, root, &out->shot, &span) && Digest(&in, root, &out->digest)
                       ? 1
                       : 0;
        }
        case OnlineDigest:
            return Where(&in, root, out) && Digest(&in, root, &out->digest) ? 1 : 0;
        case OnlineStop: {
            const JsonValue* r = JsonMember(*json, root, "reason");
            if (!r || r->kind != JsonString) return Fault(&in, "missing field reason");
            for (uint8_t k = 1; k < kOnlineStopReasons; k++)
                if (JsonStringIs(*json, *r, kStopReasons[k])) out->stop = k;
            if (out->stop == 0) return Fault(&in, "reason is not one this version knows");
            return Where(&in, root, out) ? 1 : 0;
        }
        default:
            return Fault(&in, "kind is not one this version knows");
    }
}

bool OnlinePieceDue(int64_t sinceReleaseMs, int64_t sinceLastPieceMs, int32_t newControls) {
    if (newControls >= kOnlineControlsAPiece) return true;
    return sinceLastPieceMs >= (sinceReleaseMs < kOnlineEarlyMs ? kOnlineEarlyPieceMs : kOnlinePieceMs);
}

namespace {

void ClearPiece(OnlineMessage* out, uint8_t kind) {
    std::memset(out, 0, sizeof *out);
    out->kind = kind;
}

void AddControlsSince(OnlineMessage* out, const ShotRecord& capture, int32_t from) {
    for (int32_t i = from; i < capture.controlCount; i++)
        AddShotControl(&out->shot, capture.controls[i].tick, capture.controls[i].control);
}

}  // namespace

void OnlineReleasePiece(const ShotRecord& capture, int32_t ticks, int64_t nowMs, OnlinePiecesSent* sent,
                        OnlineMessage* out) {
    ClearPiece(out, OnlineRelease);
    out->shot = capture;
    out->through = ticks - 1;
    sent->controls = capture.controlCount;
    sent->through = out->through;
    sent->releasedAt = nowMs;
    sent->lastAt = nowMs;
}

int OnlineSweepPiece(const ShotRecord& capture, int32_t ticks, int64_t nowMs, OnlinePiecesSent* sent,
                     OnlineMessage* out) {
    if (ticks - 1 <= sent->through ||
        !OnlinePieceDue(nowMs - sent->releasedAt, nowMs - sent->lastAt, capture.controlCount - sent->controls))
        return 0;
    ClearPiece(out, OnlineSweep);
    AddControlsSince(out, capture, sent->controls);
    out->from = sent->through + 1;
    out->through = ticks - 1;
    sent->controls = capture.controlCount;
    sent->through = out->through;
    sent->lastAt = nowMs;
    return 1;
}

void OnlineRestPiece(const ShotRecord& capture, OnlinePiecesSent* sent, OnlineMessage* out) {
    ClearPiece(out, OnlineRest);
    AddControlsSince(out, capture, sent->controls);
    out->from = sent->through + 1;
    sent->controls = capture.controlCount;
}

void ClearOnlineIncoming(OnlineIncoming* incoming) {
    std::memset(incoming, 0, sizeof *incoming);
    incoming->through = -1;
}

int TakeOnlineDelivery(OnlineIncoming* incoming, const OnlineMessage& message, const MatchStateRecord& m,
                       uint8_t remoteTeam, char* fault, size_t faultSize) {
    auto refuse = [&](const char* why) {
        if (faultSize) std::snprintf(fault, faultSize, "%s", why);
        return 0;
    };
    if (message.kind == OnlineRelease) {
        if (incoming->active || incoming->complete) return refuse("a delivery began before the last one ended");
        if (message.team != remoteTeam) return refuse("a delivery of the other team's stone");
        if (message.end != m.CurrentEnd || message.delivery != m.DeliveryNumber || message.team != m.TeamToDeliver)
            return refuse("a delivery out of turn");
        if (message.shot.controlCount > 0 &&
            message.shot.controls[message.shot.controlCount - 1].tick > message.through)
            return refuse("sweeping past the tick it is complete through");
        ClearOnlineIncoming(incoming);
        incoming->active = 1;
        incoming->end = message.end;
        incoming->delivery = message.delivery;
        incoming->team = message.team;
        incoming->through = message.through;
        incoming->shot = message.shot;
        return 1;
    }
    if (message.kind != OnlineSweep && message.kind != OnlineRest) return refuse("not a part of a delivery");
    if (!incoming->active) return refuse("sweeping for no delivery under way");
    // A piece speaks for the ticks after the last one's: it is moved there.
    const int64_t shift = (int64_t)incoming->through + 1 - message.from;
    if (message.kind == OnlineRest &&
        (message.end != incoming->end || message.delivery != incoming->delivery || message.team != incoming->team))
        return refuse("sweeping for another delivery");
    const ShotRecord& added = message.shot;
    if (added.controlCount > 0 && added.controls[0].tick + shift <= incoming->through)
        return refuse("sweeping at a tick already complete");
    const int64_t lastTick = added.controlCount > 0 ? added.controls[added.controlCount - 1].tick + shift : -1;
    if (lastTick >= INT32_MAX) return refuse("sweeping past the last tick a record holds");
    int64_t through = incoming->through;
    if (message.kind == OnlineSweep) {
        through = message.through + shift;
        if (through < incoming->through) return refuse("a sweeping piece goes back in time");
        if (through >= INT32_MAX) return refuse("sweeping past the last tick a record holds");
        if (lastTick > through) return refuse("sweeping past the tick it is complete through");
    }
    if (incoming->shot.controlCount + added.controlCount > kMaxShotControls)
        return refuse("more sweeping than a record holds");
    for (int32_t i = 0; i < added.controlCount; i++)
        AddShotControl(&incoming->shot, (int32_t)(added.controls[i].tick + shift), added.controls[i].control);
    if (message.kind == OnlineSweep) {
        incoming->through = (int32_t)through;
    } else {
        incoming->through = INT32_MAX;
        incoming->digest = message.digest;
        incoming->active = 0;
        incoming->complete = 1;
    }
    return 1;
}
