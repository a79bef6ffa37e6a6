// The one-line JSON reader: a recursive descent over the grammar of RFC 8259 into a table of
// values, with its bounds checked at every step.
#include "codec/json_line.h"

#include <cstring>

#include "codec/float_text.h"

namespace {

struct Parser {
    const char* text;
    size_t length;
    size_t pos;
    JsonLineRecord* out;
    const char* reason;
};

bool Fail(Parser* p, const char* reason) {
    if (!p->reason) p->reason = reason;
    return false;
}

void SkipSpace(Parser* p) {
    while (p->pos < p->length) {
        char c = p->text[p->pos];
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return;
        p->pos++;
    }
}

int32_t NewValue(Parser* p, uint8_t kind) {
    if (p->out->count >= kMaxJsonValues) {
        Fail(p, "too many values in one line");
        return -1;
    }
    int32_t i = p->out->count++;
    p->out->values[i] = JsonValue{kind, -1, -1, 0, (uint32_t)p->pos, 0};
    return i;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool Literal(Parser* p, const char* word, uint8_t kind, int32_t* index) {
    size_t n = std::strlen(word);
    if (p->length - p->pos < n || std::memcmp(p->text + p->pos, word, n) != 0)
        return Fail(p, "unexpected character");
    *index = NewValue(p, kind);
    if (*index < 0) return false;
    p->pos += n;
    p->out->values[*index].length = (uint32_t)n;
    return true;
}

bool Number(Parser* p, int32_t* index) {
    *index = NewValue(p, JsonNumber);
    if (*index < 0) return false;
    size_t start = p->pos;
    if (p->pos < p->length && p->text[p->pos] == '-') p->pos++;
    if (p->pos >= p->length || !IsDigit(p->text[p->pos])) return Fail(p, "bad number");
    if (p->text[p->pos] == '0') {
        p->pos++;
    } else {
        while (p->pos < p->length && IsDigit(p->text[p->pos])) p->pos++;
    }
    if (p->pos < p->length && p->text[p->pos] == '.') {
        p->pos++;
        if (p->pos >= p->length || !IsDigit(p->text[p->pos])) return Fail(p, "bad number");
        while (p->pos < p->length && IsDigit(p->text[p->pos])) p->pos++;
    }
    if (p->pos < p->length && (p->text[p->pos] == 'e' || p->text[p->pos] == 'E')) {
        p->pos++;
        if (p->pos < p->length && (p->text[p->pos] == '+' || p->text[p->pos] == '-')) p->pos++;
        if (p->pos >= p->length || !IsDigit(p->text[p->pos])) return Fail(p, "bad number");
        while (p->pos < p->length && IsDigit(p->text[p->pos])) p->pos++;
    }
    p->out->values[*index].length = (uint32_t)(p->pos - start);
    return true;
}

bool String(Parser* p, int32_t* index) {
    p->pos++;  // the opening quote
    *index = NewValue(p, JsonString);
    if (*index < 0) return false;
    size_t start = p->pos;
    for (;;) {
        if (p->pos >= p->length) return Fail(p, "unterminated string");
        unsigned char c = (unsigned char)p->text[p->pos];
        if (c == '"') break;
        if (c < 0x20) return Fail(p, "control character in a string");
        if (c == '\\') {
            if (p->pos + 1 >= p->length) return Fail(p, "unterminated string");
            char e = p->text[p->pos + 1];
            if (e == 'u') {
                if (p->length - p->pos < 6) return Fail(p, "bad \\u escape");
                for (int i = 2; i < 6; i++)
                    if (HexDigit(p->text[p->pos + i]) < 0) return Fail(p, "bad \\u escape");
                p->pos += 6;
                continue;
            }
            if (!std::strchr("\"\\/bfnrt", e) || e == 0) return Fail(p, "bad escape");
            p->pos += 2;
            continue;
        }
        p->pos++;
    }
    p->out->values[*index].start = (uint32_t)start;
    p->out->values[*index].length = (uint32_t)(p->pos - start);
    p->pos++;  // the closing quote
    return true;
}

// The next character of a string's value from *at (its escapes read; \u gives the 16-bit unit);
// -1 at its end.
int32_t NextCharacter(const JsonLineRecord& json, const JsonValue& v, uint32_t* at) {
    if (*at >= v.length) return -1;
    const char* s = json.text + v.start;
    unsigned char c = (unsigned char)s[*at];
    if (c != '\\') {
        (*at)++;
        return c;
    }
    char e = s[*at + 1];
    *at += 2;
    switch (e) {
        case 'b':
            return '\b';
        case 'f':
            return '\f';
        case 'n':
            return '\n';
        case 'r':
            return '\r';
        case 't':
            return '\t';
        case 'u': {
            int32_t unit = 0;
            for (int i = 0; i < 4; i++) unit = unit * 16 + HexDigit(s[*at + (uint32_t)i]);
            *at += 4;
            return unit;
        }
        default:
            return (unsigned char)e;
    }
}

bool SameString(const JsonLineRecord& json, const JsonValue& a, const JsonValue& b) {
    uint32_t i = 0, j = 0;
    for (;;) {
        int32_t x = NextCharacter(json, a, &i), y = NextCharacter(json, b, &j);
        if (x != y) return false;
        if (x < 0) return true;
    }
}

bool Value(Parser* p, int depth, int32_t* index);

bool Container(Parser* p, int depth, bool object, int32_t* index) {
    if (depth >= kMaxJsonDepth) return Fail(p, "nested too deep");
    *index = NewValue(p, object ? JsonObject : JsonArray);
    if (*index < 0) return false;
    p->pos++;
    SkipSpace(p);
    char close = object ? '}' : ']';
    if (p->pos < p->length && p->text[p->pos] == close) {
        p->pos++;
        return true;
    }
    int32_t last = -1;
    for (;;) {
        if (object) {
            if (p->pos >= p->length || p->text[p->pos] != '"') return Fail(p, "expected a key");
            int32_t key;
            if (!String(p, &key)) return false;
            for (int32_t k = p->out->values[*index].first; k >= 0;
                 k = p->out->values[p->out->values[k].next].next) {
                if (SameString(*p->out, p->out->values[k], p->out->values[key]))
                    return Fail(p, "a key given twice");
            }
            SkipSpace(p);
            if (p->pos >= p->length || p->text[p->pos] != ':') return Fail(p, "expected ':'");
            p->pos++;
            int32_t member;
            if (!Value(p, depth + 1, &member)) return false;
            p->out->values[key].next = member;
            if (last < 0) {
                p->out->values[*index].first = key;
            } else {
                p->out->values[last].next = key;
            }
            last = member;
        } else {
            int32_t element;
            if (!Value(p, depth + 1, &element)) return false;
            if (last < 0) {
                p->out->values[*index].first = element;
            } else {
                p->out->values[last].next = element;
            }
            last = element;
        }
        p->out->values[*index].count++;
        SkipSpace(p);
        if (p->pos >= p->length) return Fail(p, object ? "expected ',' or '}'" : "expected ',' or ']'");
        char c = p->text[p->pos];
        if (c == close) {
            p->pos++;
            return true;
        }
        if (c != ',') return Fail(p, object ? "expected ',' or '}'" : "expected ',' or ']'");
        p->pos++;
        SkipSpace(p);
    }
}

bool Value(Parser* p, int depth, int32_t* index) {
    SkipSpace(p);
    if (p->pos >= p->length) return Fail(p, "expected a value");
    char c = p->text[p->pos];
    switch (c) {
        case '{':
            return Container(p, depth, true, index);
        case '[':
            return Container(p, depth, false, index);
        case '"':
            return String(p, index);
        case 't':
            return Literal(p, "true", JsonTrue, index);
        case 'f':
            return Literal(p, "false", JsonFalse, index);
        case 'n':
            return Literal(p, "null", JsonNull, index);
        default:
            if (c == '-' || IsDigit(c)) return Number(p, index);
            return Fail(p, "unexpected character");
    }
}

}  // namespace

int ParseJsonLine(const char* text, size_t length, JsonLineRecord* out, const char** reason, size_t* column) {
    out->text = text;
    out->length = length;
    out->count = 0;
    Parser p = {text, length, 0, out, nullptr};
    int32_t root;
    bool ok = Value(&p, 0, &root);
    if (ok) {
        SkipSpace(&p);
        if (p.pos < length) ok = Fail(&p, "more after the value");
    }
    if (!ok) {
        *reason = p.reason;
        *column = p.pos + 1;
        return 0;
    }
    return 1;
}

const JsonValue* JsonMember(const JsonLineRecord& json, const JsonValue& object, const char* key) {
    if (object.kind != JsonObject) return nullptr;
    for (int32_t k = object.first; k >= 0; k = json.values[json.values[k].next].next) {
        if (JsonStringIs(json, json.values[k], key)) return &json.values[json.values[k].next];
    }
    return nullptr;
}

const JsonValue* JsonElement(const JsonLineRecord& json, const JsonValue& array, int32_t i) {
    if (array.kind != JsonArray || i < 0 || i >= array.count) return nullptr;
    int32_t e = array.first;
    for (int32_t n = 0; n < i; n++) e = json.values[e].next;
    return &json.values[e];
}

int JsonStringIs(const JsonLineRecord& json, const JsonValue& value, const char* text) {
    if (value.kind != JsonString) return 0;
    uint32_t at = 0;
    for (size_t i = 0;; i++) {
        int32_t c = NextCharacter(json, value, &at);
        if (text[i] == 0) return c < 0;
        if (c != (unsigned char)text[i]) return 0;
    }
}

int JsonWholeNumber(const JsonLineRecord& json, const JsonValue& value, int64_t* out) {
    if (value.kind != JsonNumber) return 0;
    const char* s = json.text + value.start;
    uint32_t n = value.length, i = 0;
    bool negative = s[0] == '-';
    if (negative) i++;
    uint64_t v = 0;
    for (; i < n; i++) {
        if (!IsDigit(s[i])) return 0;
        uint64_t digit = (uint64_t)(s[i] - '0');
        if (v > (UINT64_C(9223372036854775808) - digit) / 10) return 0;
        v = v * 10 + digit;
    }
    if (!negative && v > (uint64_t)INT64_MAX) return 0;
    *out = negative ? (int64_t)(0 - v) : (int64_t)v;
    return 1;
}

int JsonFloat(const JsonLineRecord& json, const JsonValue& value, float* out) {
    if (value.kind != JsonNumber) return 0;
    return TextToFloat(json.text + value.start, value.length, out);
}
