// Room codes and the relay's lines, written and read back.
#include "online/relay_client.h"

#include <cstdio>
#include <cstring>

namespace {

// Makes and normalises room codes, prints the lines a device sends to the relay, and checks the
// lines that come back. Codes use 32 symbols, one for five bits, without I, L, O and U. The
// printing functions share Printed, so a line that does not fit gives 0 and is not to be sent.
// ReadRelayEvent parses into the caller's json, chooses by the line's type and checks the fields
// of that type before it returns 1. A message's body points into json, which must stay unchanged
// while the body is read.
const char kAlphabet[] = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";

// n is the length the whole line needs: with size 10, nine characters fit and ten give 0.
size_t Printed(int n, size_t size) { return n > 0 && (size_t)n < size ? (size_t)n : 0; }

bool Fault(char* error, size_t size, const char* text) {
    if (size) std::snprintf(error, size, "%s", text);
    return false;
}

// A string field's characters into out (at most size - 1, printable ASCII and no escapes).
bool StringField(const JsonLineRecord& json, const JsonValue& root, const char* key, char* out, size_t size) {
    const JsonValue* v = JsonMember(json, root, key);
    // A length equal to size is refused, as the terminator needs the last place.
    if (!v || v->kind != JsonString || v->length >= size) return false;
    for (uint32_t i = 0; i < v->length; i++) {
        char c = json.text[v->start + i];
        // The characters are copied as they stand in the JSON text, so an escape would come
        // through undecoded; a backslash therefore refuses the field.
        if (c < 0x20 || c > 0x7e || c == '\\') return false;
        out[i] = c;
    }
    out[v->length] = 0;
    return true;
}

// A number out of range may already be in *out when this returns false, so *out counts only on
// true.
bool WholeField(const JsonLineRecord& json, const JsonValue& root, const char* key, int64_t low, int64_t high,
                int64_t* out) {
    const JsonValue* v = JsonMember(json, root, key);
    return v && v->kind == JsonNumber && JsonWholeNumber(json, *v, out) && *out >= low && *out <= high;
}

}  // namespace

void RoomCodeFrom(const uint8_t* bytes, char code[kRoomCodeLength + 1]) {
    uint64_t bits = 0;
    // Seven bytes make 56 bits, the first byte highest. Ten symbols take 50 of them, so the top
    // six bits of bytes[0] go unused.
    for (int i = 0; i < 7; i++) bits = bits << 8 | bytes[i];
    int n = 0;
    for (int i = 0; i < 10; i++) {
        if (i == 5) code[n++] = '-';
        // The lowest five bits come first: if the last byte is 43, 43 & 31 is 11, which gives 'B',
        // and the remaining 1 goes into the next symbol.
        code[n++] = kAlphabet[bits & 31];
        bits >>= 5;
    }
    code[n] = 0;
}

// Dashes and spaces are skipped wherever they stand, and look-alike letters become digits: "abcde
// fghio" gives "ABCDE-FGH10". On 0, code may hold part of a code or lack its terminator.
int NormalRoomCode(const char* typed, char code[kRoomCodeLength + 1]) {
    int n = 0, letters = 0;
    for (const char* p = typed; *p; p++) {
        char c = *p;
        if (c == '-' || c == ' ') continue;
        if (c >= 'a' && c <= 'z') c = (char)(c - 'a' + 'A');
        // Done after the change to upper case, so that i, l and o are caught too.
        if (c == 'I' || c == 'L') c = '1';
        if (c == 'O') c = '0';
        // An eleventh symbol is refused before it is written, which keeps code within ten symbols,
        // a dash and the terminator.
        if (!std::strchr(kAlphabet, c) || c == 0 || letters == 10) return 0;
        if (letters == 5) code[n++] = '-';
        code[n++] = c;
        letters++;
    }
    code[n] = 0;
    return letters == 10;
}

// The room goes between the quotes unescaped, so it must hold no quote or backslash; a code from
// NormalRoomCode has neither.
size_t FormatRelayCreate(const char* room, char* out, size_t size) {
    return Printed(std::snprintf(out, size, "{\"type\":\"create\",\"room\":\"%s\"}", room), size);
}

size_t FormatRelayJoin(const char* room, char* out, size_t size) {
    return Printed(std::snprintf(out, size, "{\"type\":\"join\",\"room\":\"%s\"}", room), size);
}

size_t FormatRelayResume(const char* room, const char* token, int64_t after, char* out, size_t size) {
    return Printed(std::snprintf(out, size, "{\"type\":\"resume\",\"room\":\"%s\",\"token\":\"%s\",\"after\":%lld}", room,
                                 token, (long long)after),
                   size);
}

// The body is put in without quotes, as it must be a JSON object already: ReadRelayEvent accepts
// no other kind. The precision bounds it, so it needs no terminator.
size_t FormatRelaySend(int64_t id, const char* body, size_t bodyLength, char* out, size_t size) {
    return Printed(std::snprintf(out, size, "{\"type\":\"send\",\"id\":%lld,\"body\":%.*s}", (long long)id,
                                 (int)bodyLength, body),
                   size);
}

int ReadRelayEvent(const char* text, size_t length, JsonLineRecord* json, RelayEvent* out, char* error,
                   size_t errorSize) {
    // Fields that a line's type does not fill stay zero. After a return of 0, out may be partly
    // filled and is not to be used.
    std::memset(out, 0, sizeof *out);
    const char* reason = "";
    size_t column = 0;
    if (!ParseJsonLine(text, length, json, &reason, &column)) return Fault(error, errorSize, "the relay sent no JSON");
    const JsonValue& root = json->values[0];
    if (root.kind != JsonObject) return Fault(error, errorSize, "the relay sent no object");
    const JsonValue* type = JsonMember(*json, root, "type");
    if (!type || type->kind != JsonString) return Fault(error, errorSize, "the relay's line has no type");
    int64_t v = 0;
    if (JsonStringIs(*json, *type, "joined")) {
        out->kind = RelayJoined;
        if (!StringField(*json, root, "room", out->room, sizeof out->room) ||
            !WholeField(*json, root, "seat", -1, 1, &v) || !WholeField(*json, root, "seq", 0, INT64_MAX, &out->seq))
            return Fault(error, errorSize, "the relay's joined line is damaged");
        out->seat = (int8_t)v;
        // Seat -1 is accepted as joined without a seat, and then no token is asked for. Seats 0
        // and 1 must come with one of the exact length.
        if (out->seat >= 0 && (!StringField(*json, root, "token", out->token, sizeof out->token) ||
                               std::strlen(out->token) != kSeatTokenLength))
            return Fault(error, errorSize, "the relay gave no seat token");
        return 1;
    }
    if (JsonStringIs(*json, *type, "message")) {
        out->kind = RelayMessage;
        out->body = JsonMember(*json, root, "body");
        // Only the body's being an object is checked here; what it says is left to its reader.
        if (!WholeField(*json, root, "seq", 1, INT64_MAX, &out->seq) || !WholeField(*json, root, "seat", 0, 1, &v) ||
            !out->body || out->body->kind != JsonObject)
            return Fault(error, errorSize, "the relay's message line is damaged");
        out->seat = (int8_t)v;
        return 1;
    }
    if (JsonStringIs(*json, *type, "ack")) {
        out->kind = RelayAck;
        if (!WholeField(*json, root, "id", 1, INT64_MAX, &out->id) || !WholeField(*json, root, "seq", 1, INT64_MAX, &out->seq))
            return Fault(error, errorSize, "the relay's ack line is damaged");
        return 1;
    }
    if (JsonStringIs(*json, *type, "presence")) {
        out->kind = RelayPresence;
        const JsonValue* present = JsonMember(*json, root, "present");
        // The count is settled first, because the elements below are used without a null check.
        if (!present || present->kind != JsonArray || present->count != 2)
            return Fault(error, errorSize, "the relay's presence line is damaged");
        for (int i = 0; i < 2; i++) {
            const JsonValue* p = JsonElement(*json, *present, i);
            if (p->kind != JsonTrue && p->kind != JsonFalse) return Fault(error, errorSize, "the relay's presence line is damaged");
            out->present[i] = p->kind == JsonTrue;
        }
        return 1;
    }
    if (JsonStringIs(*json, *type, "error")) {
        out->kind = RelayError;
        // An error line stays an error event even when its text is missing, too long or holds an
        // escape; the fixed text then replaces whatever was partly copied.
        if (!StringField(*json, root, "error", out->error, sizeof out->error)) std::strcpy(out->error, "an error");
        return 1;
    }
    return Fault(error, errorSize, "the relay sent a line of no known type");
}
