// The engine protocol's lines (docs/engine-protocol.md): what the match tool tells an outside
// engine, as JSON text, and the engine's answers read back strictly.
#pragma once

#include <cstdint>
#include <string>

#include "codec/json_line.h"
#include "rules/match_record.h"
#include "rules/rule_events.h"
#include "rules/shot_record.h"

constexpr int kEngineProtocolVersion = 1;

struct EngineHello {
    uint8_t team;  // the engine's: 0 Blue, 1 Red
    int ends;
    int64_t seed;
    int64_t shotTimeMs;
    int64_t matchTimeMs;
};

std::string EngineHelloLine(const EngineHello& hello);

// Before the engine's delivery: the match as it stands and the engine's time.
std::string EnginePositionLine(const MatchStateRecord& m, uint8_t team, int64_t timeLeftMs, int64_t shotTimeMs);

// After every delivery, to each engine: who threw what, the stones at rest and what happened.
std::string EngineDeliveredLine(const MatchStateRecord& after, uint8_t end, uint8_t delivery, uint8_t team,
                                const ShotRecord& shot, const RuleEvents& events);

// After an end's last stone: its points and the match's so far.
std::string EngineEndLine(const MatchStateRecord& m, uint8_t end);

// The match is over: the points, the winner, and the fault that ended it, if one did.
std::string EngineMatchOverLine(const MatchStateRecord& m, const char* winner, const char* faultSide,
                                const std::string& faultReason);

// The answer to the hello: {"type":"ready"} with an optional name. false with the fault.
bool ReadEngineReady(const std::string& line, JsonLineRecord* json, std::string* name, std::string* fault);

// The answer to a position: {"type":"shot", ...the shot record...}. false with the fault.
bool ReadEngineShot(const std::string& line, JsonLineRecord* json, ShotRecord* shot, std::string* fault);

// A string as JSON text, quotes included.
std::string JsonText(const std::string& text);
