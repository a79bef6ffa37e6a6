// The match log's lines: written with every float in the shortest digits that read back to the
// same bits, read back with every field, range and the order of the deliveries checked.
#include "codec/match_log.h"

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>

#include "codec/float_text.h"
#include "rules/end_points.h"
#include "rules/match_progress.h"

namespace {

// ---- Text ----

struct Text {
    char* s;
    size_t capacity;  // bytes the text may take, its terminator not counted
    size_t length;
    bool overflow;
};

void Put(Text* t, const char* s, size_t n) {
    if (t->overflow || n > t->capacity - t->length) {
        size_t room = t->capacity - t->length;
        std::memcpy(t->s + t->length, s, room < n ? room : n);
        t->length += room < n ? room : n;
        t->overflow = true;
        return;
    }
    std::memcpy(t->s + t->length, s, n);
    t->length += n;
}

void Put(Text* t, const char* s) { Put(t, s, std::strlen(s)); }

void PutWhole(Text* t, int64_t v) {
    char digits[24];
    int n = 0;
    uint64_t u = v < 0 ? 0 - (uint64_t)v : (uint64_t)v;
    do {
        digits[sizeof digits - 1 - n++] = (char)('0' + u % 10);
        u /= 10;
    } while (u != 0);
    if (v < 0) digits[sizeof digits - 1 - n++] = '-';
    Put(t, digits + sizeof digits - n, (size_t)n);
}

// Digits that read back as the same float; a value no number can hold is null, which no reader
// takes.
void PutFloat(Text* t, float v) {
    if (!std::isfinite(v)) {
        Put(t, "null");
        return;
    }
    char digits[kFloatTextLength];
    Put(t, digits, (size_t)FloatToText(v, digits));
}

void PutHex16(Text* t, uint64_t v) {
    char hex[16];
    for (int i = 15; i >= 0; i--) {
        hex[i] = "0123456789abcdef"[v & 15];
        v >>= 4;
    }
    Put(t, hex, 16);
}

void PutPair(Text* t, int64_t a, int64_t b) {
    Put(t, "[");
    PutWhole(t, a);
    Put(t, ",");
    PutWhole(t, b);
    Put(t, "]");
}

void PutScores(Text* t, const uint8_t scores[][2], int count) {
    Put(t, "[");
    for (int e = 0; e < count; e++) {
        if (e) Put(t, ",");
        PutPair(t, scores[e][0], scores[e][1]);
    }
    Put(t, "]");
}

// A record's sweeping controls as an array of [tick, kind, value].
void PutControls(Text* t, const ShotRecord& shot) {
    int32_t count = shot.controlCount < 0                  ? 0
                    : shot.controlCount > kMaxShotControls ? kMaxShotControls
                                                           : shot.controlCount;
    Put(t, "[");
    for (int32_t i = 0; i < count; i++) {
        const ShotControl& c = shot.controls[i];
        Put(t, i ? ",[" : "[");
        PutWhole(t, c.tick);
        Put(t, c.control.kind == ControlTap ? ",\"tap\"," : ",\"strength\",");
        PutWhole(t, c.control.value);
        Put(t, "]");
    }
    Put(t, "]");
}

// A shot record as an object: the set-up, the preset sweeping when it has one, the controls.
void PutShot(Text* t, const ShotRecord& shot) {
    Put(t, "{\"spin\":");
    PutFloat(t, shot.spin);
    Put(t, ",\"aimX\":");
    PutFloat(t, shot.aimX);
    Put(t, ",\"aimY\":");
    PutFloat(t, shot.aimY);
    Put(t, ",\"power\":");
    PutFloat(t, shot.power);
    if (shot.presetSweep) {
        const ShotSweepPreset& p = shot.sweep;
        Put(t, ",\"sweep\":{\"mode\":");
        PutWhole(t, p.mode);
        Put(t, ",\"sweeperOne\":");
        PutWhole(t, p.sweeperOne);
        Put(t, ",\"sweeperTwo\":");
        PutWhole(t, p.sweeperTwo);
        Put(t, ",\"strength\":");
        PutWhole(t, p.strength);
        Put(t, ",\"boost\":");
        PutFloat(t, p.boost);
        Put(t, ",\"drift\":");
        PutFloat(t, p.drift);
        Put(t, "}");
    }
    Put(t, ",\"controls\":");
    PutControls(t, shot);
    Put(t, "}");
}

Text LineText(MatchLogLine* out) {
    out->length = 0;
    out->overflow = 0;
    return Text{out->text, kMaxMatchLogLine, 0, false};
}

void EndLine(Text* t, MatchLogLine* out) {
    out->overflow = t->overflow ? 1 : 0;
    out->text[t->length] = '\n';
    out->length = t->length + 1;
    out->text[out->length] = 0;
}

const char* ModeName(uint8_t mode) {
    return mode == LogVersus ? "versus" : mode == LogTwoPlayer ? "twoPlayer" : "computers";
}

const char* EndingName(uint8_t ended) {
    return ended == EndedPlayed ? "played" : ended == EndedMatchEndKey ? "matchEndKey" : ended == EndedAway ? "away" : "left";
}

const char* Winner(const int32_t totals[2]) {
    return totals[0] > totals[1] ? "blue" : totals[1] > totals[0] ? "red" : "tie";
}

// The winner a result line names: by the totals, none for a match left, and for a match the other
// device stayed away from, the side that stayed.
const char* ResultWinner(const MatchLogResult& r) {
    if (r.ended == EndedLeft) return "none";
    if (r.ended == EndedAway) return r.awayTeam == 0 ? "red" : "blue";
    return Winner(r.totals);
}

// The computer levels' names in the levels' order (EASY 0, NORMAL 1, HARD 2), then the engine's.
const char* const kLevels[] = {"EASY", "NORMAL", "HARD", "ENGINE"};
static_assert(sizeof kLevels / sizeof kLevels[0] == kLogEngineSide + 1, "the engine's name comes last");

// A value that names no side is written as NORMAL, the level it plays as.
const char* LevelText(uint8_t level) { return level <= kLogEngineSide ? kLevels[level] : "NORMAL"; }

}  // namespace

// ---- Writing ----

void FormatMatchLogSetUp(const MatchLogSetUp& s, MatchLogLine* out) {
    Text t = LineText(out);
    Put(&t, "{\"format\":\"glissara-match-log\",\"version\":");
    PutWhole(&t, kMatchLogVersion);
    Put(&t, ",\"type\":\"setUp\",\"mode\":\"");
    Put(&t, ModeName(s.mode));
    Put(&t, "\",\"ends\":");
    PutWhole(&t, s.ends);
    if (s.mode == LogVersus) {
        Put(&t, ",\"humanTeam\":");
        PutWhole(&t, s.humanTeam);
        Put(&t, ",\"level\":\"");
        Put(&t, LevelText(s.level));
        Put(&t, "\"");
    } else if (s.mode == LogComputers) {
        Put(&t, ",\"levels\":{\"blue\":\"");
        Put(&t, LevelText(s.levels[0]));
        Put(&t, "\",\"red\":\"");
        Put(&t, LevelText(s.levels[1]));
        Put(&t, "\"}");
    }
    Put(&t, ",\"firstTeam\":");
    PutWhole(&t, s.firstTeam);
    if (s.drawn) {
        Put(&t, ",\"draw\":{\"seed\":");
        PutWhole(&t, s.drawSeed);
        Put(&t, ",\"teamBefore\":");
        PutWhole(&t, s.drawTeamBefore);
        Put(&t, "}");
    }
    Put(&t, s.resumed ? ",\"resumed\":true" : ",\"resumed\":false");
    Put(&t, ",\"start\":{\"end\":");
    PutWhole(&t, s.startEnd + 1);
    Put(&t, ",\"delivery\":");
    PutWhole(&t, s.startDelivery);
    Put(&t, ",\"scores\":");
    PutScores(&t, s.scores, s.ends);
    Put(&t, ",\"stones\":[");
    for (int i = 0; i < kStoneCount; i++) {
        const Stone& st = s.stones[i];
        Put(&t, i ? ",[" : "[");
        PutWhole(&t, st.inPlay);
        Put(&t, ",");
        PutWhole(&t, st.moving);
        for (float v : {st.x, st.y, st.speed, st.vx, st.vy, st.glide, st.spinFrame}) {
            Put(&t, ",");
            PutFloat(&t, v);
        }
        Put(&t, ",");
        PutWhole(&t, st.team);
        Put(&t, ",");
        PutWhole(&t, st.removalTimer);
        Put(&t, "]");
    }
    Put(&t, "]},\"rulesData\":{\"release\":");
    PutPair(&t, s.rulesData.releasePoint.x, s.rulesData.releasePoint.y);
    Put(&t, ",\"brush\":[");
    for (int f = 0; f < 4; f++) {
        Put(&t, f ? ",[" : "[");
        for (int i = 0; i < 31; i++) {
            if (i) Put(&t, ",");
            PutWhole(&t, s.rulesData.brush[f][i].x);
            Put(&t, ",");
            PutWhole(&t, s.rulesData.brush[f][i].y);
        }
        Put(&t, "]");
    }
    Put(&t, "]}}");
    EndLine(&t, out);
}

void FormatMatchLogDelivery(const MatchLogDelivery& d, MatchLogLine* out) {
    Text t = LineText(out);
    const ShotRecord& shot = d.shot;
    Put(&t, "{\"type\":\"delivery\",\"end\":");
    PutWhole(&t, d.end + 1);
    Put(&t, ",\"delivery\":");
    PutWhole(&t, d.delivery);
    Put(&t, ",\"team\":");
    PutWhole(&t, d.team);
    Put(&t, d.byComputer ? ",\"by\":\"computer\"" : ",\"by\":\"human\"");
    Put(&t, ",\"shot\":");
    PutShot(&t, shot);
    Put(&t, ",\"digest\":\"");
    PutHex16(&t, d.digest);
    Put(&t, "\"");
    if (!d.exact) Put(&t, ",\"exact\":false");
    if (d.closesEnd) {
        Put(&t, ",\"endPoints\":");
        PutPair(&t, d.endPoints[0], d.endPoints[1]);
    }
    Put(&t, "}");
    EndLine(&t, out);
}

void FormatMatchLogResult(const MatchLogResult& r, MatchLogLine* out) {
    Text t = LineText(out);
    Put(&t, "{\"type\":\"result\",\"ended\":\"");
    Put(&t, EndingName(r.ended));
    Put(&t, "\",\"scores\":");
    PutScores(&t, r.scores, r.scoreCount);
    Put(&t, ",\"totals\":");
    PutPair(&t, r.totals[0], r.totals[1]);
    Put(&t, ",\"winner\":\"");
    Put(&t, ResultWinner(r));
    Put(&t, "\"}");
    EndLine(&t, out);
}

void FillMatchLogStart(MatchLogSetUp* s, const MatchStateRecord& m) {
    s->ends = m.EndCount;
    s->firstTeam = m.FirstTeam != 0 ? 1 : 0;
    s->startEnd = m.CurrentEnd;
    s->startDelivery = m.DeliveryNumber;
    std::memcpy(s->scores, m.EndScores, sizeof s->scores);
    std::memcpy(s->stones, m.Stones, sizeof s->stones);
}

MatchLogResult MatchLogResultFor(const MatchStateRecord& m, uint8_t ended) {
    MatchLogResult r{};
    r.ended = ended;
    r.scoreCount = ended == EndedMatchEndKey ? kMaxEnds : m.EndCount;
    if (r.scoreCount > kMaxEnds) r.scoreCount = kMaxEnds;
    std::memcpy(r.scores, m.EndScores, sizeof r.scores);
    // The totals are the board's: every end of the record counts.
    for (int e = 0; e < kMaxEnds; e++) {
        r.totals[0] += m.EndScores[e][0];
        r.totals[1] += m.EndScores[e][1];
    }
    return r;
}

void EndPointsAfter(const MatchStateRecord& after, uint8_t points[2]) {
    MatchStateRecord counted = after;
    EndMarkers markers;
    CountEndPoints(counted, &markers);
    uint8_t end = counted.CurrentEnd < kMaxEnds ? counted.CurrentEnd : 0;
    points[0] = counted.EndScores[end][0];
    points[1] = counted.EndScores[end][1];
}

uint8_t GameModeForLog(uint8_t mode) { return mode == LogTwoPlayer ? TwoPlayer : VersusComputer; }

void LayOutLoggedStart(MatchStateRecord& m, const MatchLogSetUp& s) {
    BeginMatch(m, GameModeForLog(s.mode), s.ends, s.firstTeam);
    m.HumanTeam = s.humanTeam;
    m.CurrentEnd = s.startEnd;
    m.DeliveryNumber = s.startDelivery;
    m.DeliveryIndex = (uint8_t)(s.startDelivery - 1);
    std::memcpy(m.EndScores, s.scores, sizeof m.EndScores);
    PrepareDelivery(m);
    // After the delivery's resets: the stones are exactly as the first delivery found them.
    std::memcpy(m.Stones, s.stones, sizeof m.Stones);
}

// ---- Reading ----

namespace {

constexpr uint8_t kAnyBool = 100;  // a field that is true or false

struct Ctx {
    MatchLogReader* reader;
    MatchLog* log;
    MatchLogError* error;
    const JsonLineRecord& json;
};

Text DamageText(Ctx* c) {
    Text t{c->error->text, sizeof c->error->text - 1, 0, false};
    c->error->line = c->reader ? c->reader->line : 0;
    if (c->reader) {
        Put(&t, "line ");
        PutWhole(&t, c->reader->line);
        Put(&t, ": ");
    }
    return t;
}

bool EndDamage(Text* t) {
    t->s[t->length] = 0;
    return false;
}

bool Damage(Ctx* c, const char* a, const char* b = "", const char* d = "") {
    Text t = DamageText(c);
    Put(&t, a);
    Put(&t, b);
    Put(&t, d);
    return EndDamage(&t);
}

const char* KindName(uint8_t kind) {
    switch (kind) {
        case JsonNumber:
            return "a number";
        case JsonString:
            return "a string";
        case JsonArray:
            return "an array";
        case JsonObject:
            return "an object";
        default:
            return "true or false";
    }
}

bool KindIs(const JsonValue& v, uint8_t kind) {
    if (kind == kAnyBool) return v.kind == JsonTrue || v.kind == JsonFalse;
    return v.kind == kind;
}

// A field of an object: 1 found, 0 absent (an optional field), -1 damage reported.
int Field(Ctx* c, const JsonValue& object, const char* name, const char* key, uint8_t kind, bool required,
          const JsonValue** out) {
    *out = JsonMember(c->json, object, key);
    if (!*out) {
        if (!required) return 0;
        Damage(c, "missing field ", name);
        return -1;
    }
    if (!KindIs(**out, kind)) {
        Damage(c, name, " is not ", KindName(kind));
        return -1;
    }
    return 1;
}

bool Required(Ctx* c, const JsonValue& object, const char* name, const char* key, uint8_t kind,
              const JsonValue** out) {
    return Field(c, object, name, key, kind, true, out) == 1;
}

bool WholeValue(Ctx* c, const JsonValue& v, const char* name, int64_t low, int64_t high, int64_t* out) {
    if (v.kind != JsonNumber) return Damage(c, name, " is not a number");
    if (!JsonWholeNumber(c->json, v, out)) return Damage(c, name, " is not a whole number");
    if (*out < low || *out > high) {
        Text t = DamageText(c);
        Put(&t, name);
        Put(&t, " is out of range (");
        PutWhole(&t, low);
        Put(&t, " to ");
        PutWhole(&t, high);
        Put(&t, ")");
        return EndDamage(&t);
    }
    return true;
}

bool FloatValue(Ctx* c, const JsonValue& v, const char* name, float low, float high, float* out) {
    if (v.kind != JsonNumber) return Damage(c, name, " is not a number");
    if (!JsonFloat(c->json, v, out)) return Damage(c, name, " is not a float");
    if (!(*out >= low && *out <= high)) {
        Text t = DamageText(c);
        Put(&t, name);
        Put(&t, " is out of range (");
        PutFloat(&t, low);
        Put(&t, " to ");
        PutFloat(&t, high);
        Put(&t, ")");
        return EndDamage(&t);
    }
    return true;
}

bool WholeField(Ctx* c, const JsonValue& object, const char* name, const char* key, int64_t low, int64_t high,
                int64_t* out) {
    const JsonValue* v;
    return Required(c, object, name, key, JsonNumber, &v) && WholeValue(c, *v, name, low, high, out);
}

template <typename T>
bool SmallField(Ctx* c, const JsonValue& object, const char* name, const char* key, int64_t low, int64_t high,
                T* out) {
    int64_t v;
    if (!WholeField(c, object, name, key, low, high, &v)) return false;
    *out = (T)v;
    return true;
}

bool FloatField(Ctx* c, const JsonValue& object, const char* name, const char* key, float low, float high,
                float* out) {
    const JsonValue* v;
    return Required(c, object, name, key, JsonNumber, &v) && FloatValue(c, *v, name, low, high, out);
}

// The string field's index in names (count of them), or -1 after reporting it.
int NamedField(Ctx* c, const JsonValue& object, const char* name, const char* key, const char* const* names,
               int count) {
    const JsonValue* v;
    if (!Required(c, object, name, key, JsonString, &v)) return -1;
    for (int i = 0; i < count; i++)
        if (JsonStringIs(c->json, *v, names[i])) return i;
    Text t = DamageText(c);
    Put(&t, name);
    Put(&t, " is none of ");
    for (int i = 0; i < count; i++) {
        Put(&t, i == 0 ? "\"" : i + 1 == count ? "\" or \"" : "\", \"");
        Put(&t, names[i]);
    }
    Put(&t, "\"");
    EndDamage(&t);
    return -1;
}

// "prefix[i]" into buffer.
const char* Indexed(char* buffer, size_t size, const char* prefix, int64_t i) {
    Text t{buffer, size - 1, 0, false};
    Put(&t, prefix);
    Put(&t, "[");
    PutWhole(&t, i);
    Put(&t, "]");
    buffer[t.length] = 0;
    return buffer;
}

bool ArrayOf(Ctx* c, const JsonValue& v, const char* name, int32_t count) {
    if (v.kind != JsonArray) return Damage(c, name, " is not an array");
    if (v.count != count) {
        Text t = DamageText(c);
        Put(&t, name);
        Put(&t, " has ");
        PutWhole(&t, v.count);
        Put(&t, " entries, not ");
        PutWhole(&t, count);
        return EndDamage(&t);
    }
    return true;
}

// Points [Blue, Red] of an end: 0 to 8 each, at most one side scoring.
bool EndPointsValue(Ctx* c, const JsonValue& v, const char* name, uint8_t points[2]) {
    if (!ArrayOf(c, v, name, 2)) return false;
    char part[64];
    for (int side = 0; side < 2; side++) {
        int64_t p;
        if (!WholeValue(c, *JsonElement(c->json, v, side), Indexed(part, sizeof part, name, side), 0, 8, &p))
            return false;
        points[side] = (uint8_t)p;
    }
    if (points[0] != 0 && points[1] != 0) return Damage(c, name, ": both teams scored in one end");
    return true;
}

bool ScoresValue(Ctx* c, const JsonValue& v, const char* name, int count, uint8_t scores[][2]) {
    if (!ArrayOf(c, v, name, count)) return false;
    char part[64];
    for (int e = 0; e < count; e++) {
        if (!EndPointsValue(c, *JsonElement(c->json, v, e), Indexed(part, sizeof part, name, e), scores[e]))
            return false;
    }
    return true;
}

const char* const kModes[] = {"versus", "twoPlayer", "computers"};
const char* const kThrowers[] = {"human", "computer"};
const char* const kEndings[] = {"played", "matchEndKey", "left", "away"};
const char* const kControlKinds[] = {"tap", "strength"};

// A computer level; with engine, also ENGINE, a side played by an outside program.
bool LevelField(Ctx* c, const JsonValue& object, const char* name, const char* key, bool engine, uint8_t* out) {
    int level = NamedField(c, object, name, key, kLevels, engine ? 4 : 3);
    if (level < 0) return false;
    // The names are the levels' own, in the levels' order, then the engine's.
    *out = (uint8_t)level;
    return true;
}

bool StoneValue(Ctx* c, const JsonValue& v, int slot, uint8_t startDelivery, Stone* out) {
    char name[64];
    Indexed(name, sizeof name, "start.stones", slot);
    if (!ArrayOf(c, v, name, 11)) return false;
    char part[80];
    int64_t whole[4];
    const int wholeAt[4] = {0, 1, 9, 10};
    const int64_t highs[4] = {1, 1, 1, 65535};
    for (int k = 0; k < 4; k++) {
        if (!WholeValue(c, *JsonElement(c->json, v, wholeAt[k]), Indexed(part, sizeof part, name, wholeAt[k]),
                        0, highs[k], &whole[k]))
            return false;
    }
    float f[7];
    for (int k = 0; k < 7; k++) {
        const float limit = std::numeric_limits<float>::max();
        if (!FloatValue(c, *JsonElement(c->json, v, 2 + k), Indexed(part, sizeof part, name, 2 + k), -limit,
                        limit, &f[k]))
            return false;
    }
    Stone s{};
    s.inPlay = (int32_t)whole[0];
    s.moving = (int32_t)whole[1];
    s.x = f[0];
    s.y = f[1];
    s.speed = f[2];
    s.vx = f[3];
    s.vy = f[4];
    s.glide = f[5];
    s.spinFrame = f[6];
    s.team = (uint8_t)whole[2];
    s.removalTimer = (uint16_t)whole[3];
    if (!(s.spinFrame >= 0.0f && s.spinFrame <= 59.9f))
        return Damage(c, name, ": its rotation frame is not 0 to 59.9");
    if (s.inPlay) {
        // As in the saved match: stones in play lie on the sheet, in slots already delivered.
        if (!(s.x >= 0.0f && s.x <= (float)kSheetWidth && s.y >= 0.0f && s.y <= (float)kSheetHeight))
            return Damage(c, name, ": a stone in play off the sheet");
        if (slot >= startDelivery - 1)
            return Damage(c, name, ": a stone in play in a slot not yet delivered");
    }
    *out = s;
    return true;
}

bool RulesDataValue(Ctx* c, const JsonValue& v, RulesData* out) {
    const JsonValue *release, *brush;
    if (!Required(c, v, "rulesData.release", "release", JsonArray, &release) ||
        !ArrayOf(c, *release, "rulesData.release", 2) ||
        !Required(c, v, "rulesData.brush", "brush", JsonArray, &brush) ||
        !ArrayOf(c, *brush, "rulesData.brush", 4))
        return false;
    constexpr int64_t kLimit = 4096;
    char part[64];
    int64_t x, y;
    if (!WholeValue(c, *JsonElement(c->json, *release, 0), "rulesData.release[0]", -kLimit, kLimit, &x) ||
        !WholeValue(c, *JsonElement(c->json, *release, 1), "rulesData.release[1]", -kLimit, kLimit, &y))
        return false;
    out->releasePoint = SheetOffset{(int32_t)x, (int32_t)y};
    for (int f = 0; f < 4; f++) {
        const JsonValue& frame = *JsonElement(c->json, *brush, f);
        char name[48];
        Indexed(name, sizeof name, "rulesData.brush", f);
        if (!ArrayOf(c, frame, name, kRulesDataBrushValues)) return false;
        int32_t i = 0;
        for (int32_t e = frame.first; e >= 0; e = c->json.values[e].next, i++) {
            int64_t value;
            if (!WholeValue(c, c->json.values[e], Indexed(part, sizeof part, name, i), -kLimit, kLimit,
                            &value))
                return false;
            if (i % 2 == 0) {
                out->brush[f][i / 2].x = (int32_t)value;
            } else {
                out->brush[f][i / 2].y = (int32_t)value;
            }
        }
    }
    return true;
}

bool ReadSetUp(Ctx* c, const JsonValue& root) {
    MatchLogSetUp s{};
    int mode = NamedField(c, root, "mode", "mode", kModes, 3);
    if (mode < 0) return false;
    s.mode = (uint8_t)mode;
    if (!SmallField(c, root, "ends", "ends", 1, kMaxEnds, &s.ends)) return false;
    if (s.mode == LogVersus) {
        if (!SmallField(c, root, "humanTeam", "humanTeam", 0, 1, &s.humanTeam) ||
            !LevelField(c, root, "level", "level", false, &s.level))
            return false;
    } else if (s.mode == LogComputers) {
        const JsonValue* levels;
        if (!Required(c, root, "levels", "levels", JsonObject, &levels) ||
            !LevelField(c, *levels, "levels.blue", "blue", true, &s.levels[0]) ||
            !LevelField(c, *levels, "levels.red", "red", true, &s.levels[1]))
            return false;
    }
    if (!SmallField(c, root, "firstTeam", "firstTeam", 0, 1, &s.firstTeam)) return false;
    const JsonValue* draw;
    int hasDraw = Field(c, root, "draw", "draw", JsonObject, false, &draw);
    if (hasDraw < 0) return false;
    if (hasDraw) {
        s.drawn = 1;
        if (!SmallField(c, *draw, "draw.seed", "seed", 0, 4294967295LL, &s.drawSeed) ||
            !SmallField(c, *draw, "draw.teamBefore", "teamBefore", 0, 1, &s.drawTeamBefore))
            return false;
    }
    const JsonValue* resumed;
    if (!Required(c, root, "resumed", "resumed", kAnyBool, &resumed)) return false;
    s.resumed = resumed->kind == JsonTrue ? 1 : 0;

    const JsonValue *start, *scores, *stones, *rules;
    uint8_t startEnd;
    if (!Required(c, root, "start", "start", JsonObject, &start) ||
        !SmallField(c, *start, "start.end", "end", 1, s.ends, &startEnd) ||
        !SmallField(c, *start, "start.delivery", "delivery", 1, kStoneCount, &s.startDelivery) ||
        !Required(c, *start, "start.scores", "scores", JsonArray, &scores) ||
        !ScoresValue(c, *scores, "start.scores", s.ends, s.scores) ||
        !Required(c, *start, "start.stones", "stones", JsonArray, &stones) ||
        !ArrayOf(c, *stones, "start.stones", kStoneCount))
        return false;
    s.startEnd = (uint8_t)(startEnd - 1);
    for (int e = s.startEnd; e < s.ends; e++) {
        if (s.scores[e][0] != 0 || s.scores[e][1] != 0)
            return Damage(c, "start.scores: points in an end not yet played");
    }
    int slot = 0;
    for (int32_t e = stones->first; e >= 0; e = c->json.values[e].next, slot++) {
        if (!StoneValue(c, c->json.values[e], slot, s.startDelivery, &s.stones[slot])) return false;
    }
    if (!s.resumed && (s.startEnd != 0 || s.startDelivery != 1))
        return Damage(c, "start: a match that is not resumed starts at end 1, delivery 1");
    if (!Required(c, root, "rulesData", "rulesData", JsonObject, &rules) ||
        !RulesDataValue(c, *rules, &s.rulesData))
        return false;

    c->log->setUp = s;
    MatchLogReader* r = c->reader;
    r->end = s.startEnd;
    r->delivery = s.startDelivery;
    r->firstTeam = s.firstTeam;
    std::memcpy(r->scores, s.scores, sizeof r->scores);
    r->over = 0;
    return true;
}

bool ReadShot(Ctx* c, const JsonValue& v, bool controlsRequired, ShotRecord* shot) {
    *shot = ShotRecord{};
    if (!FloatField(c, v, "shot.spin", "spin", kShotSpinMin, kShotSpinMax, &shot->spin) ||
        !FloatField(c, v, "shot.aimX", "aimX", kShotAimXMin, kShotAimXMax, &shot->aimX) ||
        !FloatField(c, v, "shot.aimY", "aimY", kShotAimYMin, kShotAimYMax, &shot->aimY) ||
        !FloatField(c, v, "shot.power", "power", kShotPowerMin, kShotPowerMax, &shot->power))
        return false;
    const JsonValue* sweep;
    int hasSweep = Field(c, v, "shot.sweep", "sweep", JsonObject, false, &sweep);
    if (hasSweep < 0) return false;
    if (hasSweep) {
        ShotSweepPreset& p = shot->sweep;
        shot->presetSweep = 1;
        if (!SmallField(c, *sweep, "shot.sweep.mode", "mode", 0, SweepRight, &p.mode) ||
            !SmallField(c, *sweep, "shot.sweep.sweeperOne", "sweeperOne", 0, 1, &p.sweeperOne) ||
            !SmallField(c, *sweep, "shot.sweep.sweeperTwo", "sweeperTwo", 0, 1, &p.sweeperTwo) ||
            !SmallField(c, *sweep, "shot.sweep.strength", "strength", 0, 69, &p.strength) ||
            !FloatField(c, *sweep, "shot.sweep.boost", "boost", -1.0f, 1.0f, &p.boost) ||
            !FloatField(c, *sweep, "shot.sweep.drift", "drift", -1.0f, 1.0f, &p.drift))
            return false;
    }
    const JsonValue* controls;
    int hasControls = Field(c, v, "shot.controls", "controls", JsonArray, controlsRequired, &controls);
    if (hasControls < 0) return false;
    if (!hasControls) return ShotRecordValid(*shot) ? true : Damage(c, "shot: not a valid shot record");
    if (controls->count > kMaxShotControls) return Damage(c, "shot.controls: more than 1024 controls");
    char name[48], part[64];
    int32_t i = 0;
    for (int32_t e = controls->first; e >= 0; e = c->json.values[e].next, i++) {
        const JsonValue& entry = c->json.values[e];
        Indexed(name, sizeof name, "shot.controls", i);
        if (!ArrayOf(c, entry, name, 3)) return false;
        int64_t tick, value;
        if (!WholeValue(c, *JsonElement(c->json, entry, 0), Indexed(part, sizeof part, name, 0), 0, INT32_MAX,
                        &tick))
            return false;
        const JsonValue& kindValue = *JsonElement(c->json, entry, 1);
        uint8_t kind;
        if (JsonStringIs(c->json, kindValue, kControlKinds[0])) {
            kind = ControlTap;
        } else if (JsonStringIs(c->json, kindValue, kControlKinds[1])) {
            kind = ControlStrength;
        } else {
            return Damage(c, Indexed(part, sizeof part, name, 1), " is neither \"tap\" nor \"strength\"");
        }
        if (!WholeValue(c, *JsonElement(c->json, entry, 2), Indexed(part, sizeof part, name, 2), 0,
                        kind == ControlTap ? 3 : 69, &value))
            return false;
        if (!AddShotControl(shot, (int32_t)tick, SweepControl{kind, (int32_t)value}))
            return Damage(c, name, ": the controls are not in tick order");
    }
    if (!ShotRecordValid(*shot)) return Damage(c, "shot: not a valid shot record");
    return true;
}

bool ReadDigest(Ctx* c, const JsonValue& root, uint64_t* out) {
    const JsonValue* v;
    if (!Required(c, root, "digest", "digest", JsonString, &v)) return false;
    if (v->length != 16) return Damage(c, "digest is not 16 hex digits");
    uint64_t digest = 0;
    for (uint32_t i = 0; i < 16; i++) {
        char h = c->json.text[v->start + i];
        int d = h >= '0' && h <= '9'   ? h - '0'
                : h >= 'a' && h <= 'f' ? h - 'a' + 10
                : h >= 'A' && h <= 'F' ? h - 'A' + 10
                                       : -1;
        if (d < 0) return Damage(c, "digest is not 16 hex digits");
        digest = digest << 4 | (uint64_t)d;
    }
    *out = digest;
    return true;
}

bool ReadDelivery(Ctx* c, const JsonValue& root) {
    MatchLogReader* r = c->reader;
    MatchLog* log = c->log;
    if (r->over || log->deliveryCount >= kMaxLoggedDeliveries)
        return Damage(c, "a delivery after the match was played out");
    MatchLogDelivery& d = log->deliveries[log->deliveryCount];
    d = MatchLogDelivery{};
    d.line = r->line;
    uint8_t end;
    if (!SmallField(c, root, "end", "end", 1, log->setUp.ends, &end) ||
        !SmallField(c, root, "delivery", "delivery", 1, kStoneCount, &d.delivery))
        return false;
    d.end = (uint8_t)(end - 1);
    if (d.end != r->end || d.delivery != r->delivery) {
        Text t = DamageText(c);
        Put(&t, "delivery ");
        PutWhole(&t, d.delivery);
        Put(&t, " of end ");
        PutWhole(&t, end);
        Put(&t, " out of order (expected delivery ");
        PutWhole(&t, r->delivery);
        Put(&t, " of end ");
        PutWhole(&t, r->end + 1);
        Put(&t, ")");
        return EndDamage(&t);
    }
    if (!SmallField(c, root, "team", "team", 0, 1, &d.team)) return false;
    if (d.team != TeamForDelivery(d.delivery, r->firstTeam))
        return Damage(c, "team: the other team delivers this stone");
    int by = NamedField(c, root, "by", "by", kThrowers, 2);
    if (by < 0) return false;
    d.byComputer = (uint8_t)by;
    const JsonValue *shot, *exact;
    if (!Required(c, root, "shot", "shot", JsonObject, &shot) || !ReadShot(c, *shot, true, &d.shot) ||
        !ReadDigest(c, root, &d.digest))
        return false;
    int hasExact = Field(c, root, "exact", "exact", kAnyBool, false, &exact);
    if (hasExact < 0) return false;
    d.exact = hasExact == 0 || exact->kind == JsonTrue ? 1 : 0;
    const JsonValue* points;
    int hasPoints = Field(c, root, "endPoints", "endPoints", JsonArray, false, &points);
    if (hasPoints < 0) return false;
    d.closesEnd = d.delivery == kStoneCount ? 1 : 0;
    if (d.closesEnd && !hasPoints)
        return Damage(c, "missing field endPoints (the end's last stone closes it)");
    if (!d.closesEnd && hasPoints) return Damage(c, "endPoints before the end's last stone");
    if (hasPoints && !EndPointsValue(c, *points, "endPoints", d.endPoints)) return false;

    log->deliveryCount++;
    r->delivery++;
    if (r->delivery > kStoneCount) {
        // The end closes as ClearEnd closes it: the side that scored delivers first next.
        r->scores[r->end][0] = d.endPoints[0];
        r->scores[r->end][1] = d.endPoints[1];
        if (d.endPoints[0] != 0) {
            r->firstTeam = 0;
        } else if (d.endPoints[1] != 0) {
            r->firstTeam = 1;
        }
        r->end++;
        r->delivery = 1;
        if (r->end >= log->setUp.ends) r->over = 1;
    }
    return true;
}

bool ReadResult(Ctx* c, const JsonValue& root) {
    MatchLogReader* r = c->reader;
    MatchLogResult res{};
    res.line = r->line;
    int ended = NamedField(c, root, "ended", "ended", kEndings, 4);
    if (ended < 0) return false;
    res.ended = (uint8_t)ended;
    if (res.ended == EndedPlayed && !r->over) {
        Text t = DamageText(c);
        Put(&t, "the match is not played out: delivery ");
        PutWhole(&t, r->delivery);
        Put(&t, " of end ");
        PutWhole(&t, r->end + 1);
        Put(&t, " is missing");
        return EndDamage(&t);
    }
    if (res.ended != EndedPlayed && r->over) return Damage(c, "ended: the match was played out");
    res.scoreCount = res.ended == EndedMatchEndKey ? kMaxEnds : c->log->setUp.ends;
    const JsonValue *scores, *totals;
    if (!Required(c, root, "scores", "scores", JsonArray, &scores) ||
        !ScoresValue(c, *scores, "scores", res.scoreCount, res.scores))
        return false;
    for (int e = 0; e < res.scoreCount; e++) {
        const uint8_t* expected = res.ended == EndedMatchEndKey ? kMatchEndScores[e] : r->scores[e];
        if (res.scores[e][0] != expected[0] || res.scores[e][1] != expected[1]) {
            Text t = DamageText(c);
            Put(&t, "scores: end ");
            PutWhole(&t, e + 1);
            Put(&t, res.ended == EndedMatchEndKey ? " is not the match-end key's"
                                                  : " differs from its deliveries' points");
            return EndDamage(&t);
        }
    }
    for (int e = 0; e < kMaxEnds; e++) {
        res.totals[0] += res.scores[e][0];
        res.totals[1] += res.scores[e][1];
    }
    uint8_t logged[2];
    if (!Required(c, root, "totals", "totals", JsonArray, &totals) || !ArrayOf(c, *totals, "totals", 2))
        return false;
    for (int side = 0; side < 2; side++) {
        int64_t v;
        if (!WholeValue(c, *JsonElement(c->json, *totals, side), side ? "totals[1]" : "totals[0]", 0, 80, &v))
            return false;
        logged[side] = (uint8_t)v;
    }
    if (logged[0] != res.totals[0] || logged[1] != res.totals[1])
        return Damage(c, "totals do not add up the scores");
    const JsonValue* winner;
    if (!Required(c, root, "winner", "winner", JsonString, &winner)) return false;
    if (res.ended == EndedAway) {
        // The side that stayed won, whatever the totals.
        if (JsonStringIs(c->json, *winner, "blue")) {
            res.awayTeam = 1;
        } else if (JsonStringIs(c->json, *winner, "red")) {
            res.awayTeam = 0;
        } else {
            return Damage(c, "winner: a match won by staying is won by blue or red");
        }
    } else if (!JsonStringIs(c->json, *winner, ResultWinner(res))) {
        return Damage(c, "winner does not follow from the totals");
    }
    c->log->result = res;
    c->log->hasResult = 1;
    return true;
}

bool ReadLine(MatchLogReader* r, MatchLog* log, const char* text, size_t length, MatchLogError* error) {
    r->line++;
    Ctx c{r, log, error, r->json};
    if (length > kMaxMatchLogLine) {
        Text t = DamageText(&c);
        Put(&t, "longer than ");
        PutWhole(&t, (int64_t)kMaxMatchLogLine);
        Put(&t, " bytes");
        return EndDamage(&t);
    }
    const char* reason = nullptr;
    size_t column = 0;
    if (!ParseJsonLine(text, length, &r->json, &reason, &column)) {
        Text t = DamageText(&c);
        Put(&t, "not JSON (column ");
        PutWhole(&t, (int64_t)column);
        Put(&t, ": ");
        Put(&t, reason);
        Put(&t, ")");
        return EndDamage(&t);
    }
    const JsonValue& root = r->json.values[0];
    if (root.kind != JsonObject) return Damage(&c, "not a JSON object");
    if (r->stage == 2) return Damage(&c, "a line after the result line");
    if (r->stage == 0) {
        const JsonValue *format, *version;
        if (Field(&c, root, "format", "format", JsonString, false, &format) != 1 ||
            !JsonStringIs(r->json, *format, "glissara-match-log"))
            return Damage(&c, "not a match log (its first line has no \"format\":\"glissara-match-log\")");
        int64_t v;
        if (!Required(&c, root, "version", "version", JsonNumber, &version)) return false;
        if (!JsonWholeNumber(r->json, *version, &v) || v != kMatchLogVersion) {
            Text t = DamageText(&c);
            Put(&t, "unknown version ");
            Put(&t, r->json.text + version->start, version->length);
            Put(&t, " (this program reads version ");
            PutWhole(&t, kMatchLogVersion);
            Put(&t, ")");
            return EndDamage(&t);
        }
    }
    const JsonValue* type;
    if (!Required(&c, root, "type", "type", JsonString, &type)) return false;
    if (JsonStringIs(r->json, *type, "setUp")) {
        if (r->stage != 0) return Damage(&c, "a second set-up line");
        if (!ReadSetUp(&c, root)) return false;
        r->stage = 1;
        return true;
    }
    if (r->stage == 0) return Damage(&c, "the first line is not the set-up line");
    if (JsonStringIs(r->json, *type, "delivery")) return ReadDelivery(&c, root);
    if (JsonStringIs(r->json, *type, "result")) {
        if (!ReadResult(&c, root)) return false;
        r->stage = 2;
        return true;
    }
    return Damage(&c, "type is none of \"setUp\", \"delivery\" or \"result\"");
}

bool Refuse(MatchLogReader* r) {
    r->failed = 1;
    return false;
}

}  // namespace

void BeginMatchLogReading(MatchLogReader* reader, MatchLog* log) {
    reader->line = 0;
    reader->stage = 0;
    reader->failed = 0;
    reader->end = reader->delivery = reader->firstTeam = reader->over = 0;
    std::memset(reader->scores, 0, sizeof reader->scores);
    reader->pending = 0;
    log->deliveryCount = 0;
    log->hasResult = 0;
    log->setUp = MatchLogSetUp{};
    log->result = MatchLogResult{};
}

int ReadMatchLogBytes(MatchLogReader* r, MatchLog* log, const char* bytes, size_t count,
                      MatchLogError* error) {
    if (r->failed) return 0;
    size_t at = 0;
    while (at < count) {
        const char* newline = static_cast<const char*>(std::memchr(bytes + at, '\n', count - at));
        size_t piece = newline ? (size_t)(newline - (bytes + at)) : count - at;
        if (r->pending + piece > kMaxMatchLogLine) {
            // Counted as the line it is, before it could be held.
            r->line++;
            Ctx c{r, log, error, r->json};
            Text t = DamageText(&c);
            Put(&t, "longer than ");
            PutWhole(&t, (int64_t)kMaxMatchLogLine);
            Put(&t, " bytes");
            EndDamage(&t);
            return Refuse(r);
        }
        if (!newline) {
            std::memcpy(r->partial + r->pending, bytes + at, piece);
            r->pending += piece;
            return 1;
        }
        bool ok;
        if (r->pending > 0) {
            std::memcpy(r->partial + r->pending, bytes + at, piece);
            ok = ReadLine(r, log, r->partial, r->pending + piece, error);
            r->pending = 0;
        } else {
            ok = ReadLine(r, log, bytes + at, piece, error);
        }
        if (!ok) return Refuse(r);
        at += piece + 1;
    }
    return 1;
}

int FinishMatchLogReading(MatchLogReader* r, MatchLog* log, MatchLogError* error) {
    if (r->failed) return 0;
    // A last line without its newline is still a line.
    if (r->pending > 0) {
        bool ok = ReadLine(r, log, r->partial, r->pending, error);
        r->pending = 0;
        if (!ok) return Refuse(r);
    }
    if (r->stage == 2) return 1;
    Ctx c{r, log, error, r->json};
    r->line++;
    if (r->stage == 0) {
        Damage(&c, "the log is empty");
    } else {
        Damage(&c, "the log ends before its result line");
    }
    return Refuse(r);
}

// ---- The shot record alone ----

size_t FormatShotControlsText(const ShotRecord& shot, char* out, size_t size) {
    if (size == 0) return 0;
    Text t{out, size - 1, 0, false};
    PutControls(&t, shot);
    if (t.overflow) {
        out[0] = 0;
        return 0;
    }
    out[t.length] = 0;
    return t.length;
}

size_t FormatShotRecordText(const ShotRecord& shot, char* out, size_t size) {
    if (size == 0) return 0;
    Text t{out, size - 1, 0, false};
    PutShot(&t, shot);
    if (t.overflow) {
        out[0] = 0;
        return 0;
    }
    out[t.length] = 0;
    return t.length;
}

int ReadShotRecordJson(const JsonLineRecord& json, const JsonValue& object, bool controlsRequired, ShotRecord* shot,
                       char* error, size_t size) {
    MatchLogError damage{};
    Ctx c{nullptr, nullptr, &damage, json};
    if (object.kind != JsonObject) {
        Damage(&c, "shot is not an object");
    } else if (ReadShot(&c, object, controlsRequired, shot)) {
        return 1;
    }
    if (size > 0) {
        std::strncpy(error, damage.text, size - 1);
        error[size - 1] = 0;
    }
    return 0;
}
