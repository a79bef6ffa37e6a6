// glissara-sim: runs one delivery, or one choice of the computer's shot, headless through the
// game's own simulation code and prints the outcome as JSON.
//
//   glissara-sim deliver [--gamepath DIR]   a delivery from a layout and a shot, to rest
//   glissara-sim choose                     the computer's shot for a layout and a clock
//
// Input is one JSON object on standard input; bad input gets a one-line error naming the field
// and exit status 2, and nothing is simulated.
#include <cmath>
#include <cstdio>
#include <iostream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>

#include "computer/shot_selection.h"
#include "harness.h"
#include "match/headless_delivery.h"
#include "match/match_clock.h"
#include "match/match_state.h"
#include "match/sheet_math.h"
#include "ravlib.h"
#include "shell/assets.h"

using nlohmann::json;

namespace {

constexpr int kBadInput = 2;
constexpr int kMaxRunningTicks = 1000000;

struct InputError {
    std::string field;
    std::string problem;
};

[[noreturn]] void Fail(const InputError& e) {
    std::fprintf(stderr, "glissara-sim: %s: %s\n", e.field.c_str(), e.problem.c_str());
    std::exit(kBadInput);
}

std::string Join(const std::string& prefix, const char* key) { return prefix.empty() ? key : prefix + "." + key; }

// A number field within [low, high]; optional fields take fallback when absent.
double Number(const json& object, const std::string& prefix, const char* key, double low, double high,
              bool required, double fallback = 0.0) {
    std::string field = Join(prefix, key);
    auto it = object.find(key);
    if (it == object.end()) {
        if (required) Fail({field, "missing"});
        return fallback;
    }
    if (!it->is_number()) Fail({field, "not a number"});
    double value = it->get<double>();
    if (!std::isfinite(value) || value < low || value > high) {
        char range[96];
        std::snprintf(range, sizeof range, "out of range (%g to %g)", low, high);
        Fail({field, range});
    }
    return value;
}

int64_t Integer(const json& object, const std::string& prefix, const char* key, int64_t low, int64_t high,
                bool required, int64_t fallback = 0) {
    std::string field = Join(prefix, key);
    auto it = object.find(key);
    if (it == object.end()) {
        if (required) Fail({field, "missing"});
        return fallback;
    }
    if (!it->is_number_integer()) Fail({field, "not a whole number"});
    int64_t value = it->get<int64_t>();
    if (value < low || value > high) {
        Fail({field, "out of range (" + std::to_string(low) + " to " + std::to_string(high) + ")"});
    }
    return value;
}

// Lays the "stones" array on a cleared sheet; returns which slots it filled.
uint32_t LayStones(const json& input) {
    auto it = input.find("stones");
    if (it == input.end()) Fail({"stones", "missing"});
    if (!it->is_array()) Fail({"stones", "not an array"});
    uint32_t used = 0;
    for (size_t i = 0; i < it->size(); i++) {
        const json& entry = (*it)[i];
        std::string prefix = "stones[" + std::to_string(i) + "]";
        if (!entry.is_object()) Fail({prefix, "not an object"});
        int slot = (int)Integer(entry, prefix, "slot", 0, 15, true);
        if (used & (1u << slot)) Fail({prefix + ".slot", "slot " + std::to_string(slot) + " given twice"});
        used |= 1u << slot;
        Stone& s = MatchState.Stones[slot];
        s = Stone{};
        s.team = (uint8_t)Integer(entry, prefix, "team", 0, 1, true);
        s.x = (float)Number(entry, prefix, "x", 0.0, 240.0, true);
        s.y = (float)Number(entry, prefix, "y", 0.0, 1975.0, true);
        s.spinFrame = (float)Number(entry, prefix, "spinFrame", 0.0, 59.9, false);
        s.inPlay = 1;
    }
    return used;
}

json ReadInput() {
    std::string text((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
    json input = json::parse(text, nullptr, false);
    if (input.is_discarded()) Fail({"input", "not JSON"});
    if (!input.is_object()) Fail({"input", "not a JSON object"});
    return input;
}

std::string Float(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", (double)value);
    return text;
}

bool StartPlatform(const std::string& gamePath) {
    PlatformOptions options;
    options.headless = true;
    options.virtualClock = true;
    options.gamePathSet = !gamePath.empty();
    options.gamePath = gamePath;
    std::string error;
    if (!PlatformInit(options, &error)) {
        std::fprintf(stderr, "glissara-sim: platform: %s\n", error.c_str());
        return false;
    }
    TimerControl();
    return true;
}

// The release point and the sweepers' point lists from the install folder's frame sets.
void LoadPointLists(const std::string& gamePath) {
    if (!OpenRegFile(nullptr, u"\\SOFTWARE\\Apps\\GLISSARA")) Fail({"--gamepath", "no install folder"});
    CheckMSF(u"cl_pl.msf");
    CheckMSF(u"cl_rk_mn.msf");
    if (!CreateHeapMemory(0) || !CreateLoadMemory(204800)) Fail({"--gamepath", "no memory for the frame sets"});
    if (!LoadMSF(u"cl_pl.msf", &ThrowerFrames)) Fail({"--gamepath", "cannot load cl_pl.msf from " + gamePath});
    if (!LoadMSF(u"cl_rk_mn.msf", &SweepFrames)) Fail({"--gamepath", "cannot load cl_rk_mn.msf from " + gamePath});
    ReleaseLoadMemory();
}

int Deliver(const std::string& gamePath) {
    json input = ReadInput();
    MatchState = MatchStateRecord{};
    uint32_t used = LayStones(input);
    MatchStateRecord& m = MatchState;
    int number = (int)Integer(input, "", "deliveryNumber", 1, 16, true);
    if (used & (1u << (number - 1))) Fail({"deliveryNumber", "the delivered stone's slot is already in stones"});
    m.FirstTeam = (uint8_t)Integer(input, "", "firstTeam", 0, 1, true);
    float power = (float)Number(input, "", "power", 0.0, 18.9, true);
    float spin = (float)Number(input, "", "spin", 5.0, 23.0, true);
    float aimX = (float)Number(input, "", "aimX", 0.0, 240.0, true);
    float aimY = (float)Number(input, "", "aimY", 468.0, 1976.0, true);
    uint8_t sweepMode = 0;
    int32_t sweepStrength = 0;
    auto sweep = input.find("sweep");
    if (sweep != input.end()) {
        if (!sweep->is_object()) Fail({"sweep", "not an object"});
        sweepMode = (uint8_t)Integer(*sweep, "sweep", "mode", 1, 3, true);
        sweepStrength = (int32_t)Integer(*sweep, "sweep", "strength", 0, 69, true);
    }

    if (!StartPlatform(gamePath)) return 1;
    if (!gamePath.empty()) LoadPointLists(gamePath);
    MatchClock = GetZulTime;

    m.DeliveryNumber = (uint8_t)number;
    m.DeliveryIndex = (uint8_t)(number - 1);
    m.TeamToDeliver = TeamForDelivery(number, m.FirstTeam);
    m.ShotPower = power;
    m.SpinSetting = spin;
    m.AimX = aimX;
    m.AimY = aimY;
    m.LineEndY = kTargetLineY;
    m.LineEndX = LineEndXForAim(aimX, aimY);
    m.ThrowerY = kThrowerStartY;
    m.ThrowerSpeed = kThrowerStartSpeed;
    if (sweepMode) SetComputerSweep(sweepMode, sweepStrength);

    HeadlessDeliveryResult result;
    RunDeliveryHeadless(sweepMode ? 1 : 0, kMaxRunningTicks, &result);
    if (!result.completed) {
        std::fprintf(stderr, "glissara-sim: the stones did not come to rest within %d ticks\n", kMaxRunningTicks);
        return 1;
    }

    std::string out = "{\"runningTicks\":" + std::to_string(result.runningTicks) +
                      ",\"releaseTicks\":" + std::to_string(result.releaseTicks) +
                      ",\"hitOccurred\":" + std::to_string(m.HitOccurred) + ",\"stones\":[";
    for (int slot = 0; slot < kStoneCount; slot++) {
        const Stone& s = m.Stones[slot];
        out += (slot ? "," : "") + std::string("{\"slot\":") + std::to_string(slot) +
               ",\"team\":" + std::to_string(s.team) + ",\"inPlay\":" + std::to_string(s.inPlay) +
               ",\"x\":" + Float(s.x) + ",\"y\":" + Float(s.y) + ",\"spinFrame\":" + Float(s.spinFrame) + "}";
    }
    out += "],\"guardRestored\":[";
    for (int i = 0; i < result.guardCount; i++) out += (i ? "," : "") + std::to_string(result.guards[i]);
    out += "]}";
    std::puts(out.c_str());
    return 0;
}

int64_t ChoiceClock;
int64_t ChoiceClockValue() { return ChoiceClock; }

int Choose() {
    json input = ReadInput();
    MatchState = MatchStateRecord{};
    LayStones(input);
    MatchStateRecord& m = MatchState;
    m.DeliveryIndex = (uint8_t)Integer(input, "", "deliveryIndex", 0, 15, true);
    m.DeliveryNumber = (uint8_t)(m.DeliveryIndex + 1);
    m.HumanTeam = (uint8_t)Integer(input, "", "humanTeam", 0, 1, true);
    ChoiceClock = Integer(input, "", "clock", INT64_MIN, INT64_MAX, true);
    m.SweepStrength = (int32_t)Integer(input, "", "sweepStrength", 0, 69, false, 36);
    m.SweepBoost = (float)Number(input, "", "sweepBoost", -1.0, 1.0, false, 0.0);
    m.SweepDrift = (float)Number(input, "", "sweepDrift", -1.0, 1.0, false, 0.0);
    // The clock does not move while the selection runs.
    MatchClock = ChoiceClockValue;
    ChooseComputerShot();
    const ComputerShotRecord& c = ComputerShot;
    std::string out = "{\"aimX\":" + Float(c.aimX) + ",\"aimY\":" + Float(c.aimY) + ",\"spin\":" + Float(c.spin) +
                      ",\"power\":" + Float(c.power) + ",\"sweepMode\":" + std::to_string(m.SweepMode) +
                      ",\"sweeperOneOn\":" + std::to_string(m.SweeperOneOn) +
                      ",\"sweeperTwoOn\":" + std::to_string(m.SweeperTwoOn) +
                      ",\"sweepStrength\":" + std::to_string(m.SweepStrength) + ",\"sweepBoost\":" + Float(m.SweepBoost) +
                      ",\"sweepDrift\":" + Float(m.SweepDrift) + "}";
    std::puts(out.c_str());
    return 0;
}

void Usage(FILE* to) {
    std::fputs(
        "usage: glissara-sim deliver [--gamepath DIR] < shot.json\n"
        "       glissara-sim choose < layout.json\n"
        "Reads one JSON object on standard input and prints one on standard output.\n",
        to);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        Usage(stderr);
        return kBadInput;
    }
    std::string command = argv[1];
    if (command == "--help" || command == "-h") {
        Usage(stdout);
        return 0;
    }
    std::string gamePath;
    for (int i = 2; i < argc; i++) {
        std::string arg = argv[i];
        if (command == "deliver" && arg == "--gamepath" && i + 1 < argc) {
            gamePath = argv[++i];
        } else {
            Fail({arg, "unknown argument"});
        }
    }
    if (command == "deliver") return Deliver(gamePath);
    if (command == "choose") return Choose();
    Fail({command, "unknown command (deliver or choose)"});
}
