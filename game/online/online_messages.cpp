// The online match's messages as text and back, and the checks of the other device's deliveries.
#include "online/online_messages.h"

#include <cstdio>
#include <cstring>

#include "codec/float_text.h"
#include "codec/match_log.h"

namespace {

const char* const kKinds[] = {"", "setUp", "release", "sweep", "rest", "digest", "stop"};
const char* const kStopReasons[] = {"", "away", "stonesDiffer", "impossible", "history"};
static_assert(sizeof kStopReasons / sizeof kStopReasons[0] == kOnlineStopReasons, "a name for every stop");
constexpr int kKindCount = 7;

// A text being built in the caller's buffer. The length leaves out the closing zero and stays
// below size, so size - length cannot wrap round. Once overflow is set it stays set, which lets a
// caller make many puts and test once at the end.
struct Out {
    char* s;
    size_t size;
    size_t length;
    bool overflow;
};

void Put(Out* o, const char* text) {
    size_t n = std::strlen(text);
    // Equality counts as too long because the closing zero needs a byte: with size 10 and length
    // 6, three characters fit and four do not. A piece goes in whole or not at all, and after one
    // is refused the later ones are dropped too, so the text cannot end up with a gap in the
    // middle.
    if (o->overflow || n >= o->size - o->length) {
        o->overflow = true;
        return;
    }
    std::memcpy(o->s + o->length, text, n);
    o->length += n;
    o->s[o->length] = 0;
}

void PutWhole(Out* o, int64_t v) {
    // The longest 64-bit value, with its minus sign, takes 20 characters and a zero.
    char text[24];
    std::snprintf(text, sizeof text, "%lld", (long long)v);
    Put(o, text);
}

void PutHex(Out* o, uint64_t v) {
    char hex[17];
    // Filled from the last digit back, lowest four bits first, so leading zeros are kept: 255
    // becomes 00000000000000ff. Digest accepts just this form, 16 lower-case digits.
    for (int i = 15; i >= 0; i--) {
        hex[i] = "0123456789abcdef"[v & 15];
        v >>= 4;
    }
    hex[16] = 0;
    Put(o, hex);
}

// Reading: the fault's text, and the fields.
struct In {
    const JsonLineRecord& json;
    char* error;
    size_t errorSize;
};

// Returns false so that a reader can report and leave in one statement; in the readers that return
// int it becomes 0. With an errorSize of 0 nothing is written to error.
bool Fault(In* in, const char* a, const char* b = "") {
    if (in->errorSize) std::snprintf(in->error, in->errorSize, "%s%s", a, b);
    return false;
}

// Both limits are inclusive. The value is stored before the range is tested, so after a false
// return *out may hold a number outside it and must not be used.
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
        // Each digit moves the earlier ones up by four bits: 1 followed by f gives 1, then 16 + 15
        // = 31. *out is set after all 16 digits have passed, so a bad digest leaves it as it was.
        d = d << 4 | (uint64_t)nibble;
    }
    *out = d;
    return true;
}

// The controls array into shot's controls (appended in order).
bool Controls(In* in, const JsonValue& object, ShotRecord* shot) {
    const JsonValue* list = JsonMember(in->json, object, "controls");
    if (!list || list->kind != JsonArray) return Fault(in, "controls is not an array");
    if (list->count > kOnlineControlsAPiece) return Fault(in, "controls: too many in one piece");
    // Entries are chained by index through next, and a negative index ends the chain, so an empty
    // array adds nothing and is accepted.
    for (int32_t e = list->first; e >= 0; e = in->json.values[e].next) {
        const JsonValue& entry = in->json.values[e];
        // The count is settled here first, which is why the three elements below are used without
        // a null test.
        if (entry.kind != JsonArray || entry.count != 3) return Fault(in, "controls: an entry is not [tick, kind, value]");
        const JsonValue* tick = JsonElement(in->json, entry, 0);
        const JsonValue* kind = JsonElement(in->json, entry, 1);
        const JsonValue* value = JsonElement(in->json, entry, 2);
        int64_t t, v;
        // The upper limit makes the later cast to int32_t exact.
        if (tick->kind != JsonNumber || !JsonWholeNumber(in->json, *tick, &t) || t < 0 || t > INT32_MAX)
            return Fault(in, "controls: a tick is not a whole number from 0");
        uint8_t k;
        if (kind->kind == JsonString && JsonStringIs(in->json, *kind, "tap")) {
            k = ControlTap;
        } else if (kind->kind == JsonString && JsonStringIs(in->json, *kind, "strength")) {
            k = ControlStrength;
        } else {
            return Fault(in, "controls: a kind is neither \"tap\" nor \"strength\"");
        }
        // The range depends on the kind just read: 0 to 3 for a tap, 0 to 69 for a strength.
        if (value->kind != JsonNumber || !JsonWholeNumber(in->json, *value, &v) || v < 0 ||
            v > (k == ControlTap ? 3 : 69))
            return Fault(in, "controls: a value is out of range");
        // Entries are appended as they are read, so when a later one is faulty the shot already
        // holds those before it. The caller has to drop the message on false.
        if (!AddShotControl(shot, (int32_t)t, SweepControl{k, (int32_t)v}))
            return Fault(in, "controls: not in tick order, or more than the record holds");
    }
    return true;
}

bool Where(In* in, const JsonValue& root, OnlineMessage* out) {
    int64_t end, delivery, team;
    if (!Whole(in, root, "end", 1, kMaxEnds, &end) || !Whole(in, root, "delivery", 1, kStoneCount, &delivery) ||
        !Whole(in, root, "team", 0, 1, &team))
        return false;
    // Ends count from 1 in the text and from 0 in the message, the writer adding the 1 that is
    // taken off here: "end":1 is read as 0. Deliveries count from 1 in both. The fields are stored
    // once all three have passed.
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
    }
    if (m.kind != OnlineSetUp) {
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
        } else if (m.kind == OnlineSweep || m.kind == OnlineRest) {
            char controls[kOnlineMessageText];
            if (FormatShotControlsText(m.shot, controls, sizeof controls) == 0) return 0;
            Put(&o, ",\"controls\":");
            Put(&o, controls);
        }
        if (m.kind == OnlineRelease || m.kind == OnlineSweep) {
            Put(&o, ",\"through\":");
            PutWhole(&o, m.through);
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

// Parses the text into the caller's json, then reads its root value. Returns 1 when the message is
// good, or 0 with the fault in error.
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
            if (!Whole(&in, root, "version", kOnlineVersion, kOnlineVersion, &v)) return 0;
            if (!Whole(&in, root, "ends", kOnlineMinEnds, kOnlineMaxEnds, &v)) return 0;
            out->ends = (uint8_t)v;
            if (!Whole(&in, root, "drawSeed", 0, 4294967295LL, &v)) return 0;
            out->drawSeed = (uint32_t)v;
            return 1;
        case OnlineRelease: {
            if (!Where(&in, root, out)) return 0;
            const JsonValue* shot = JsonMember(*json, root, "shot");
            if (!shot) return Fault(&in, "missing field shot");
            char why[240];
            if (!ReadShotRecordJson(*json, *shot, true, &out->shot, why, sizeof why)) return Fault(&in, why);
            if (out->shot.presetSweep) return Fault(&in, "shot: a player's delivery has no preset sweeping");
            if (!Whole(&in, root, "through", 0, INT32_MAX, &v)) return 0;
            out->through = (int32_t)v;
            return 1;
        }
        case OnlineSweep:
        case OnlineRest:
            if (!Where(&in, root, out) || !Controls(&in, root, &out->shot)) return 0;
            if (out->kind == OnlineSweep) {
                if (!Whole(&in, root, "through", 0, INT32_MAX, &v)) return 0;
                out->through = (int32_t)v;
                return 1;
            }
            return Digest(&in, root, &out->digest) ? 1 : 0;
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

void ClearOnlineIncoming(OnlineIncoming* incoming) {
    std::memset(incoming, 0, sizeof *incoming);
    // No tick is complete yet, not even tick 0, which a zero here would claim.
    incoming->through = -1;
}

// Every check comes before the first change, so a refused message leaves incoming as it was. A
// release opens the delivery, sweeps extend it, and a rest closes it; the other kinds are refused
// here.
int TakeOnlineDelivery(OnlineIncoming* incoming, const OnlineMessage& message, const MatchStateRecord& m,
                       uint8_t remoteTeam, char* fault, size_t faultSize) {
    auto refuse = [&](const char* why) {
        if (faultSize) std::snprintf(fault, faultSize, "%s", why);
        return 0;
    };
    if (message.kind == OnlineRelease) {
        // A finished delivery also blocks the next one until ClearOnlineIncoming has been called.
        if (incoming->active || incoming->complete) return refuse("a delivery began before the last one ended");
        if (message.team != remoteTeam) return refuse("a delivery of the other team's stone");
        if (message.end != m.CurrentEnd || message.delivery != m.DeliveryNumber || message.team != m.TeamToDeliver)
            return refuse("a delivery out of turn");
        // Testing the last control is enough because controls stand in tick order. A release
        // complete through 40 may hold a control at 40 but not at 41.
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
    if (message.end != incoming->end || message.delivery != incoming->delivery || message.team != incoming->team)
        return refuse("sweeping for another delivery");
    const ShotRecord& added = message.shot;
    // Ticks through this one may already have been played, so nothing can be added to them: after
    // 40, a control at 40 is refused and one at 41 is taken.
    if (added.controlCount > 0 && added.controls[0].tick <= incoming->through)
        return refuse("sweeping at a tick already complete");
    if (message.kind == OnlineSweep) {
        // The same tick again is allowed, but such a piece can pass only without controls.
        if (message.through < incoming->through) return refuse("a sweeping piece goes back in time");
        if (added.controlCount > 0 && added.controls[added.controlCount - 1].tick > message.through)
            return refuse("sweeping past the tick it is complete through");
    }
    if (incoming->shot.controlCount + added.controlCount > kMaxShotControls)
        return refuse("more sweeping than a record holds");
    // The results are not tested because the checks above have settled both order and room: the
    // new controls start after the last complete tick, and the sum fits the record.
    for (int32_t i = 0; i < added.controlCount; i++) AddShotControl(&incoming->shot, added.controls[i].tick, added.controls[i].control);
    if (message.kind == OnlineSweep) {
        incoming->through = message.through;
    } else {
        // No more sweeping can follow a rest, so every tick is now complete. Clearing active makes
        // a further sweep or rest for this delivery be refused.
        incoming->through = INT32_MAX;
        incoming->digest = message.digest;
        incoming->active = 0;
        incoming->complete = 1;
    }
    return 1;
}
