// The relay's wire messages: clients' JSON objects read strictly, the relay's own written out.
#include "messages.h"

#include <optional>

namespace {

// Literal stands for true, false and null alike. No field the relay reads accepts one, so they
// need no telling apart.
enum class JsonKind { String, Number, Object, Array, Literal };

// A position in text the scanner does not own. Copying it is cheap, and the code uses copies to
// look ahead without moving the original. The scan functions rely on pos never passing the end of
// text.
struct JsonScanner {
    std::string_view text;
    size_t pos = 0;
};

void SkipSpace(JsonScanner& s) {
    while (s.pos < s.text.size()) {
        char c = s.text[s.pos];
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') break;
        ++s.pos;
    }
}

// False at the end of the text, so callers need no bounds check of their own.
bool Peek(const JsonScanner& s, char c) { return s.pos < s.text.size() && s.text[s.pos] == c; }

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// On failure the position may already have moved past some digits, so a caller must either give up
// or have passed a copy.
bool ReadHex4(JsonScanner& s, uint32_t& value) {
    if (s.text.size() - s.pos < 4) return false;
    value = 0;
    for (int i = 0; i < 4; ++i) {
        int h = HexValue(s.text[s.pos++]);
        if (h < 0) return false;
        value = value * 16 + static_cast<uint32_t>(h);
    }
    return true;
}

// Writes one code point as one to four bytes. For example 0xE9 takes the second branch: 0xC0 | 3
// gives C3 and 0x80 | 0x29 gives A9.
void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// A string at the scanner (the opening quote), decoded into *decoded when given.
bool ScanString(JsonScanner& s, std::string* decoded) {
    if (!Peek(s, '"')) return false;
    ++s.pos;
    while (s.pos < s.text.size()) {
        unsigned char c = static_cast<unsigned char>(s.text[s.pos++]);
        if (c == '"') return true;
        // JSON requires control characters to be escaped. Bytes from 0x80 up pass through
        // unchanged and are not checked as UTF-8.
        if (c < 0x20) return false;
        if (c != '\\') {
            if (decoded) *decoded += static_cast<char>(c);
            continue;
        }
        if (s.pos >= s.text.size()) return false;
        char e = s.text[s.pos++];
        char plain = 0;
        switch (e) {
            case '"': plain = '"'; break;
            case '\\': plain = '\\'; break;
            case '/': plain = '/'; break;
            case 'b': plain = '\b'; break;
            case 'f': plain = '\f'; break;
            case 'n': plain = '\n'; break;
            case 'r': plain = '\r'; break;
            case 't': plain = '\t'; break;
            case 'u': {
                uint32_t cp;
                if (!ReadHex4(s, cp)) return false;
                // Characters above 0xFFFF are escaped as two surrogates. D83D followed by DE00
                // gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                if (cp >= 0xD800 && cp < 0xDC00 && s.text.substr(s.pos, 2) == "\\u") {
                    JsonScanner low = s;
                    low.pos += 2;
                    uint32_t second;
                    if (ReadHex4(low, second) && second >= 0xDC00 && second < 0xE000) {
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (second - 0xDC00);
                        s.pos = low.pos;
                    }
                }
                // A lone surrogate is valid JSON text but no character: it cannot match a name.
                if (cp >= 0xD800 && cp < 0xE000) cp = 0xFFFD;
                if (decoded) AppendUtf8(*decoded, cp);
                continue;
            }
            default: return false;
        }
        if (decoded) *decoded += plain;
    }
    // The text ended before a closing quote.
    return false;
}

// Needs at least one digit, which is what refuses "1." and "1e".
bool ScanDigits(JsonScanner& s) {
    size_t start = s.pos;
    while (s.pos < s.text.size() && s.text[s.pos] >= '0' && s.text[s.pos] <= '9') ++s.pos;
    return s.pos > start;
}

bool ScanNumber(JsonScanner& s) {
    if (Peek(s, '-')) ++s.pos;
    // A leading zero stands alone. For "01" the scan stops after the 0 and succeeds, and the
    // caller then fails on the 1, where it expects a comma or a closing bracket.
    if (Peek(s, '0')) {
        ++s.pos;
    } else if (!ScanDigits(s)) {
        return false;
    }
    if (Peek(s, '.')) {
        ++s.pos;
        if (!ScanDigits(s)) return false;
    }
    if (Peek(s, 'e') || Peek(s, 'E')) {
        ++s.pos;
        if (Peek(s, '+') || Peek(s, '-')) ++s.pos;
        if (!ScanDigits(s)) return false;
    }
    return true;
}

// Declared ahead because values and containers call each other.
bool ScanValue(JsonScanner& s, int depth, JsonKind& kind);

// Expects the scanner on the opening bracket, which ScanValue has already seen. Contents are only
// checked for form, and names inside nested objects may repeat.
bool ScanContainer(JsonScanner& s, int depth, bool object) {
    // Each nested level is a further pair of calls, so this bound keeps deeply nested input from
    // using up the stack.
    if (depth >= kMaxJsonDepth) return false;
    ++s.pos;
    SkipSpace(s);
    char close = object ? '}' : ']';
    if (Peek(s, close)) {
        ++s.pos;
        return true;
    }
    for (;;) {
        if (object) {
            if (!ScanString(s, nullptr)) return false;
            SkipSpace(s);
            if (!Peek(s, ':')) return false;
            ++s.pos;
            SkipSpace(s);
        }
        JsonKind kind;
        if (!ScanValue(s, depth + 1, kind)) return false;
        SkipSpace(s);
        if (Peek(s, ',')) {
            ++s.pos;
            // The loop now demands another item, so a trailing comma is refused: a closing bracket
            // is neither a name nor a value.
            SkipSpace(s);
            continue;
        }
        if (!Peek(s, close)) return false;
        ++s.pos;
        return true;
    }
}

// Matches only the word itself. What follows, as in "trueish", is left for the caller to reject.
bool ScanLiteral(JsonScanner& s, std::string_view word) {
    if (s.text.substr(s.pos, word.size()) != word) return false;
    s.pos += word.size();
    return true;
}

// The first character alone decides the kind, and kind is set even when the scan then fails.
// Anything unrecognised is tried as a number, which refuses it.
bool ScanValue(JsonScanner& s, int depth, JsonKind& kind) {
    if (s.pos >= s.text.size()) return false;
    switch (s.text[s.pos]) {
        case '"': kind = JsonKind::String; return ScanString(s, nullptr);
        case '{': kind = JsonKind::Object; return ScanContainer(s, depth, true);
        case '[': kind = JsonKind::Array; return ScanContainer(s, depth, false);
        case 't': kind = JsonKind::Literal; return ScanLiteral(s, "true");
        case 'f': kind = JsonKind::Literal; return ScanLiteral(s, "false");
        case 'n': kind = JsonKind::Literal; return ScanLiteral(s, "null");
        default: kind = JsonKind::Number; return ScanNumber(s);
    }
}

// A top-level member's value: its kind and its bytes.
struct Member {
    JsonKind kind;
    // A view into the message text, valid only as long as that text. A string keeps its quotes and
    // escapes here.
    std::string_view raw;
};

// A whole-number field: digits only, no sign, fraction or exponent, within 64 bits.
std::optional<uint64_t> WholeNumber(std::string_view raw) {
    // The largest 19-digit number is below 2^64, so the sum cannot overflow. Every 20-digit number
    // is refused, including those that would fit.
    if (raw.empty() || raw.size() > 19) return std::nullopt;
    if (raw.size() > 1 && raw[0] == '0') return std::nullopt;
    uint64_t value = 0;
    for (char c : raw) {
        // Valid JSON numbers such as -1, 1.5 and 1e3 end here.
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    return value;
}

std::string DecodedString(std::string_view raw) {
    JsonScanner s{raw, 0};
    std::string decoded;
    // The result can be ignored because raw has already passed ScanString once, as a member's
    // value of kind String.
    ScanString(s, &decoded);
    return decoded;
}

// The names the relay reads; each may be given once.
enum Field { kType, kRoom, kToken, kAfter, kId, kBody, kFieldCount };
// Indexed by Field, so the order must match the enumeration.
constexpr const char* kFieldNames[kFieldCount] = {"type", "room", "token", "after", "id", "body"};

}  // namespace

// Returns an empty string on success, otherwise the reason for refusal. The form of the whole
// object is checked before any field is interpreted. On failure message may be partly filled and
// must not be used.
std::string ReadClientMessage(std::string_view text, ClientMessage& message) {
    JsonScanner s{text, 0};
    SkipSpace(s);
    if (!Peek(s, '{')) {
        JsonKind kind;
        // A valid value that is no object gets its own error, so the text is scanned on a copy
        // just to choose between the two answers.
        JsonScanner probe = s;
        if (ScanValue(probe, 0, kind)) {
            SkipSpace(probe);
            if (probe.pos == text.size()) return "not an object";
        }
        return "not JSON";
    }
    std::optional<Member> fields[kFieldCount];
    ++s.pos;
    SkipSpace(s);
    if (Peek(s, '}')) {
        ++s.pos;
    } else {
        for (;;) {
            std::string name;
            if (!ScanString(s, &name)) return "not JSON";
            SkipSpace(s);
            if (!Peek(s, ':')) return "not JSON";
            ++s.pos;
            SkipSpace(s);
            size_t start = s.pos;
            JsonKind kind;
            // Depth 1, because the outer object is itself level 0.
            if (!ScanValue(s, 1, kind)) return "not JSON";
            // A name that matches none of the fields is skipped once its value has been scanned,
            // so clients may send extra members, even repeated ones.
            for (int f = 0; f < kFieldCount; ++f) {
                if (name != kFieldNames[f]) continue;
                if (fields[f]) return std::string("field ") + kFieldNames[f] + " given twice";
                fields[f] = Member{kind, text.substr(start, s.pos - start)};
            }
            SkipSpace(s);
            if (Peek(s, ',')) {
                ++s.pos;
                SkipSpace(s);
                continue;
            }
            if (!Peek(s, '}')) return "not JSON";
            ++s.pos;
            break;
        }
    }
    SkipSpace(s);
    // Only white space may follow the closing brace.
    if (s.pos != text.size()) return "not JSON";

    auto wrongKind = [](Field f) { return std::string("field ") + kFieldNames[f] + " of the wrong kind"; };
    auto missing = [](Field f) { return std::string("field ") + kFieldNames[f] + " missing"; };
    if (!fields[kType]) return missing(kType);
    if (fields[kType]->kind != JsonKind::String) return wrongKind(kType);
    std::string type = DecodedString(fields[kType]->raw);
    if (type == "create") {
        message.type = ClientMessageType::Create;
    } else if (type == "join") {
        message.type = ClientMessageType::Join;
    } else if (type == "resume") {
        message.type = ClientMessageType::Resume;
    } else if (type == "send") {
        message.type = ClientMessageType::Send;
    } else {
        return "unknown type";
    }

    // Clears what an earlier use of the same object may have left. room and token are not cleared,
    // so they count only when hasRoom and hasToken are set.
    message.hasRoom = false;
    message.hasToken = false;
    message.after = 0;
    message.id = 0;
    message.body.clear();
    // The room is optional at this point: a join without one passes with hasRoom false, and the
    // caller has to deal with it. In a send, a room is ignored, whatever its kind.
    if (message.type != ClientMessageType::Send && fields[kRoom]) {
        if (fields[kRoom]->kind != JsonKind::String) return wrongKind(kRoom);
        message.hasRoom = true;
        message.room = DecodedString(fields[kRoom]->raw);
    }
    if (message.type == ClientMessageType::Resume) {
        if (!fields[kToken]) return missing(kToken);
        if (fields[kToken]->kind != JsonKind::String) return wrongKind(kToken);
        message.hasToken = true;
        message.token = DecodedString(fields[kToken]->raw);
        // When absent, after stays 0.
        if (fields[kAfter]) {
            std::optional<uint64_t> after;
            // A value of another kind leaves after empty, so it gets the same error as a number
            // that is not whole.
            if (fields[kAfter]->kind == JsonKind::Number) after = WholeNumber(fields[kAfter]->raw);
            if (!after) return wrongKind(kAfter);
            message.after = *after;
        }
    }
    if (message.type == ClientMessageType::Send) {
        if (!fields[kId]) return missing(kId);
        std::optional<uint64_t> id;
        if (fields[kId]->kind == JsonKind::Number) id = WholeNumber(fields[kId]->raw);
        if (!id) return wrongKind(kId);
        message.id = *id;
        if (!fields[kBody]) return missing(kBody);
        if (fields[kBody]->kind != JsonKind::Object) return wrongKind(kBody);
        // Kept byte for byte, with its spacing and escapes. It has been scanned as a complete
        // object, which is what lets MessageText insert it unescaped.
        message.body = std::string(fields[kBody]->raw);
    }
    return "";
}

// An empty token leaves the member out altogether. Room and token are inserted without escaping,
// so they must contain no quotes, backslashes or control characters.
std::string JoinedText(const std::string& room, int seat, const std::string& token, uint64_t seq) {
    std::string text = "{\"type\":\"joined\",\"room\":\"" + room + "\",\"seat\":" + std::to_string(seat);
    if (!token.empty()) text += ",\"token\":\"" + token + "\"";
    return text + ",\"seq\":" + std::to_string(seq) + "}";
}

// The body must already be valid JSON, as ReadClientMessage leaves it, since it goes in as it
// stands.
std::string MessageText(uint64_t seq, int seat, const std::string& body) {
    return "{\"type\":\"message\",\"seq\":" + std::to_string(seq) + ",\"seat\":" + std::to_string(seat) +
           ",\"body\":" + body + "}";
}

// Pairs the id given by the client with a sequence number, so a sender can tell which of its
// messages is meant.
std::string AckText(uint64_t id, uint64_t seq) {
    return "{\"type\":\"ack\",\"id\":" + std::to_string(id) + ",\"seq\":" + std::to_string(seq) + "}";
}

// The position in the array is the seat number.
std::string PresenceText(bool seat0, bool seat1) {
    return std::string("{\"type\":\"presence\",\"present\":[") + (seat0 ? "true" : "false") + "," +
           (seat1 ? "true" : "false") + "]}";
}

// Error texts are the relay's own words (no quotes or backslashes), so they need no escaping.
std::string ErrorText(const std::string& error) { return "{\"type\":\"error\",\"error\":\"" + error + "\"}"; }
