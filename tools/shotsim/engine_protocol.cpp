// The engine protocol's lines: every float in the fewest digits that read back to the same bits
// (as the match log writes them), every answer read by the match log's strict reader.
#include "engine_protocol.h"

#include "codec/float_text.h"
#include "codec/match_log.h"
#include "rules/match_progress.h"

namespace {

// The text goes into the lines without quotes, so it stands as a JSON number. The hello's ranges
// pass through here as well as the stones, so a limit reaches the engine as the very float the
// tool holds.
std::string Float(float value) {
    char text[kFloatTextLength];
    FloatToText(value, text);
    return text;
}

std::string Pair(int a, int b) { return "[" + std::to_string(a) + "," + std::to_string(b) + "]"; }

// The ends already counted, [Blue, Red] each, and their sums.
std::string Scores(const MatchStateRecord& m, int ends) {
    // Gives two members without braces or an outer comma, so the caller joins them into its own
    // object. With ends at 2 and scores of 2-0 and 0-1 it gives
    // "scores":[[2,0],[0,1]],"totals":[2,1]; with ends at 0 the list is empty and the totals are
    // [0,0].
    std::string out = "\"scores\":[";
    int totals[2] = {0, 0};
    for (int e = 0; e < ends; e++) {
        if (e) out += ",";
        out += Pair(m.EndScores[e][0], m.EndScores[e][1]);
        totals[0] += m.EndScores[e][0];
        totals[1] += m.EndScores[e][1];
    }
    return out + "],\"totals\":" + Pair(totals[0], totals[1]);
}

// Every slot is written in slot order, stones out of play too, so a stone's place in the array is
// its slot number. An engine must look at inPlay before it uses x and y.
std::string Stones(const MatchStateRecord& m) {
    std::string out = "\"stones\":[";
    for (int slot = 0; slot < kStoneCount; slot++) {
        const Stone& s = m.Stones[slot];
        if (slot) out += ",";
        out += "{\"slot\":" + std::to_string(slot) + ",\"team\":" + std::to_string(s.team) +
               ",\"inPlay\":" + std::to_string(s.inPlay) + ",\"x\":" + Float(s.x) + ",\"y\":" + Float(s.y) +
               ",\"spinFrame\":" + Float(s.spinFrame) + "}";
    }
    return out + "]";
}

std::string ShotText(const ShotRecord& shot) {
    // Allows 24 bytes for each control. At most 1365 controls pass (32760 bytes); 1366 would stop
    // the build, and the buffer below would have to grow with them.
    static_assert(kMaxShotControls * 24 < 32768, "a record's text fits");
    char text[32768];
    FormatShotRecordText(shot, text, sizeof text);
    return text;
}

// An event as the engine reads it; the brushes' strokes are sounds, not outcomes, and are left out.
std::string EventText(const RuleEvent& e) {
    // Begins with a comma because it is placed straight after the kind in each case below.
    std::string stone = ",\"stone\":" + std::to_string(e.stone);
    switch (e.kind) {
        case EventStoneReleased:
            return "{\"kind\":\"released\"" + stone + "}";
        case EventStoneSliding:
            return "{\"kind\":\"sliding\"" + stone + "}";
        case EventStoneHit:
            return "{\"kind\":\"hit\"" + stone + ",\"other\":" + std::to_string(e.other) + "}";
        case EventStoneAtRest:
            return "{\"kind\":\"atRest\"" + stone + "}";
        case EventStoneOut: {
            // Any detail other than the two tested is told as the back line.
            const char* why = e.detail == OutShortOfHog ? "hogLine" : e.detail == OutSideLimit ? "side" : "backLine";
            return "{\"kind\":\"out\"" + stone + ",\"where\":\"" + why + "\"}";
        }
        case EventStoneRemoved:
            return "{\"kind\":\"removed\"" + stone + "}";
        case EventGuardRule:
            return "{\"kind\":\"guardRule\"" + stone + "}";
        case EventGuardRestored:
            return "{\"kind\":\"guardRestored\"" + stone + "}";
        default:
            // A kind without a case gives empty text, which EngineDeliveredLine takes as the sign
            // to skip the event.
            return "";
    }
}

// The line as one JSON object whose "type" is expected; false with the fault.
bool ParseAnswer(const std::string& line, JsonLineRecord* json, const char* expected, std::string* fault) {
    const char* reason = "";
    size_t column = 0;
    // The parsed values stay in the caller's json, so after a true return ReadEngineReady and
    // ReadEngineShot take their own members from the same record without parsing again.
    if (!ParseJsonLine(line.data(), line.size(), json, &reason, &column)) {
        *fault = "junk: not JSON (column " + std::to_string(column) + ": " + reason + ")";
        return false;
    }
    const JsonValue& root = json->values[0];
    // An array or a bare number is good JSON too, and has no members to look up.
    if (root.kind != JsonObject) {
        *fault = "junk: not a JSON object";
        return false;
    }
    const JsonValue* type = JsonMember(*json, root, "type");
    // The order matters: the pointer is tested before its kind, and the kind before the text is
    // compared. A missing type, a type that is a number and another line's type all give the same
    // fault.
    if (!type || type->kind != JsonString || !JsonStringIs(*json, *type, expected)) {
        *fault = std::string("junk: not a \"") + expected + "\" line";
        return false;
    }
    return true;
}

}  // namespace

std::string JsonText(const std::string& text) {
    std::string out = "\"";
    for (unsigned char ch : text) {
        if (ch == '"' || ch == '\\') {
            out += '\\';
            out += (char)ch;
        } else if (ch < 0x20) {
            const char* hex = "0123456789abcdef";
            out += "\\u00";
            out += hex[ch >> 4];
            out += hex[ch & 15];
        } else {
            out += (char)ch;
        }
    }
    return out + "\"";
}

// The tap and strength bounds are written out as numbers here, unlike the ranges taken from
// constants, so a change to those bounds elsewhere does not reach this line by itself.
std::string EngineHelloLine(const EngineHello& h) {
    return "{\"type\":\"hello\",\"protocol\":" + std::to_string(kEngineProtocolVersion) +
           ",\"team\":" + std::to_string(h.team) + ",\"ends\":" + std::to_string(h.ends) +
           ",\"seed\":" + std::to_string(h.seed) + ",\"shotTimeMs\":" + std::to_string(h.shotTimeMs) +
           ",\"matchTimeMs\":" + std::to_string(h.matchTimeMs) + ",\"ranges\":{\"spin\":[" + Float(kShotSpinMin) +
           "," + Float(kShotSpinMax) + "],\"noSpin\":" + Float(kNoSpin) + ",\"aimX\":[" + Float(kShotAimXMin) +
           "," + Float(kShotAimXMax) + "],\"aimY\":[" + Float(kShotAimYMin) + "," + Float(kShotAimYMax) +
           "],\"power\":[" + Float(kShotPowerMin) + "," + Float(kShotPowerMax) + "],\"controls\":" +
           std::to_string(kMaxShotControls) + ",\"tap\":[0,3],\"strength\":[0,69]},\"sheet\":{\"button\":[" +
           Float(kButtonX) + "," + Float(kButtonY) + "],\"houseRadius\":" + Float(kHouseRadius) +
           ",\"hogLineY\":" + Float(kHogLineY) + ",\"backLineY\":" + Float(kBackLineY) + ",\"sides\":[" +
           Float(kSideLeft) + "," + Float(kSideRight) + "]}}";
}

// CurrentEnd counts from 0 and the line's end from 1. Passing CurrentEnd as the count to Scores
// leaves out the end being played. The hammer is the team that has the last delivery, worked out
// from FirstTeam.
std::string EnginePositionLine(const MatchStateRecord& m, uint8_t team, int64_t timeLeftMs, int64_t shotTimeMs) {
    return "{\"type\":\"position\",\"end\":" + std::to_string(m.CurrentEnd + 1) +
           ",\"delivery\":" + std::to_string(m.DeliveryNumber) + ",\"team\":" + std::to_string(team) +
           ",\"firstTeam\":" + std::to_string(m.FirstTeam) +
           ",\"hammer\":" + std::to_string(TeamForDelivery(kStoneCount, m.FirstTeam)) +
           ",\"ends\":" + std::to_string(m.EndCount) + "," + Scores(m, m.CurrentEnd) +
           ",\"timeLeftMs\":" + std::to_string(timeLeftMs) + ",\"shotTimeMs\":" + std::to_string(shotTimeMs) +
           "," + Stones(m) + "}";
}

std::string EngineDeliveredLine(const MatchStateRecord& after, uint8_t end, uint8_t delivery, uint8_t team,
                                const ShotRecord& shot, const RuleEvents& events) {
    // Only the stones are read from after; the end (counted from 0), the delivery and the team are
    // the caller's to give, and must be those of the shot just thrown.
    std::string out = "{\"type\":\"delivered\",\"end\":" + std::to_string(end + 1) +
                      ",\"delivery\":" + std::to_string(delivery) + ",\"team\":" + std::to_string(team) +
                      ",\"shot\":" + ShotText(shot) + "," + Stones(after) + ",\"events\":[";
    // The index cannot tell whether a comma is due, since events may be skipped: were event 0 left
    // out, a comma before event 1 would open the list with "[,".
    bool first = true;
    for (int32_t i = 0; i < events.count; i++) {
        std::string e = EventText(events.list[i]);
        if (e.empty()) continue;
        if (!first) out += ",";
        out += e;
        first = false;
    }
    return out + "]}";
}

// The end's points must already be in EndScores. For end 2 the line says 3 and Scores lists three
// pairs, this end's included.
std::string EngineEndLine(const MatchStateRecord& m, uint8_t end) {
    return "{\"type\":\"endScore\",\"end\":" + std::to_string(end + 1) +
           ",\"points\":" + Pair(m.EndScores[end][0], m.EndScores[end][1]) + "," + Scores(m, end + 1) + "}";
}

std::string EngineMatchOverLine(const MatchStateRecord& m, const char* winner, const char* faultSide,
                                const std::string& faultReason) {
    // The winner and faultSide go in unescaped, so they must be plain words. The reason goes
    // through JsonText because it can hold quotes, as ParseAnswer's own faults do. All EndCount
    // ends are listed, even when a fault stopped the match before the last.
    std::string out = "{\"type\":\"matchOver\"," + Scores(m, m.EndCount) + ",\"winner\":\"" + winner + "\"";
    if (faultSide) out += ",\"fault\":{\"side\":\"" + std::string(faultSide) + "\",\"reason\":" + JsonText(faultReason) + "}";
    return out + "}";
}

bool ReadEngineReady(const std::string& line, JsonLineRecord* json, std::string* name, std::string* fault) {
    if (!ParseAnswer(line, json, "ready", fault)) return false;
    const JsonValue* given = JsonMember(*json, json->values[0], "name");
    // The name is optional: when it is absent or not a string, the answer still counts and the
    // name is left empty.
    name->clear();
    if (given && given->kind == JsonString) {
        // Looks at the first 64 bytes at most and drops what is not printable ASCII, with quotes
        // and backslashes, so the name can come out shorter than 64 or empty.
        for (uint32_t i = 0; i < given->length && i < 64; i++) {
            char ch = json->text[given->start + i];
            if (ch >= 0x20 && ch < 0x7f && ch != '\\' && ch != '"') *name += ch;
        }
    }
    return true;
}

bool ReadEngineShot(const std::string& line, JsonLineRecord* json, ShotRecord* shot, std::string* fault) {
    if (!ParseAnswer(line, json, "shot", fault)) return false;
    char error[240];
    // The shot's members lie beside "type" in the root object. What the reader refuses is marked
    // "bad shot", apart from the "junk" of a line that is no shot answer at all.
    if (!ReadShotRecordJson(*json, json->values[0], false, shot, error, sizeof error)) {
        *fault = std::string("bad shot: ") + error;
        return false;
    }
    return true;
}
