// A strict reader of one line of JSON into a flat table of values, for the match log: bounded in
// depth, in values and in what it accepts, so that no line can make it crash or run long.
#pragma once

#include <cstddef>
#include <cstdint>

enum JsonKind : uint8_t { JsonNull = 0, JsonFalse, JsonTrue, JsonNumber, JsonString, JsonArray, JsonObject };

// A value: for a number its literal, for a string its characters between the quotes (escapes
// as written); for an array or an object its elements (members: a key string followed by its
// value) from `first`, linked by `next`.
struct JsonValue {
    uint8_t kind;
    int32_t first;  // first element or member key; -1 when empty
    int32_t next;   // next element of the array or object holding this one; -1 at its end
    int32_t count;  // elements, or members
    uint32_t start, length;
};

constexpr int kMaxJsonValues = 6144;
constexpr int kMaxJsonDepth = 16;

struct JsonLineRecord {
    const char* text;
    size_t length;
    int32_t count;  // values in use; value 0 is the whole line's
    JsonValue values[kMaxJsonValues];
};

// Parses the line (no newline in it); 0 with a reason and the column (from 1) when it is not one
// JSON value with nothing but white space around it.
int ParseJsonLine(const char* text, size_t length, JsonLineRecord* out, const char** reason, size_t* column);

// The member named key of an object (keys compared after their escapes), or null.
const JsonValue* JsonMember(const JsonLineRecord& json, const JsonValue& object, const char* key);
// Element i of an array, or null.
const JsonValue* JsonElement(const JsonLineRecord& json, const JsonValue& array, int32_t i);
// 1 when the string value, its escapes read, is exactly text.
int JsonStringIs(const JsonLineRecord& json, const JsonValue& value, const char* text);
// A number written as a whole number (no fraction, no exponent) that fits; 0 otherwise.
int JsonWholeNumber(const JsonLineRecord& json, const JsonValue& value, int64_t* out);
// A number as the nearest float; 0 when it is no number or lies beyond the largest float.
int JsonFloat(const JsonLineRecord& json, const JsonValue& value, float* out);
