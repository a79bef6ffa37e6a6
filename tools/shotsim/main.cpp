// glissara-sim: runs deliveries, or choices of the computer's shot, or whole matches between the
// computer's levels and outside engines, headless through the game's own rules, and prints the
// outcomes as JSON.
//
//   glissara-sim deliver [--gamepath DIR] [--batch [--jobs N]]
//       deliveries from a layout and a shot
//   glissara-sim choose [--batch [--jobs N]]
//       the computer's shot for a layout and a clock
//   glissara-sim match [--gamepath DIR] --red SIDE --blue SIDE --ends N --seed S
//                      [--matches M [--jobs J]] [--threads T] [--match-log DIR_OR_PATTERN]
//                      [--shot-time MS] [--match-time MS] [--engine-log DIR]
//       whole matches between computer levels and outside engines (engine:COMMAND)
//   glissara-sim replay FILE
//       a match log played again and checked
//
// Without --batch, input is one JSON object on standard input; bad input gets a one-line error
// naming the field and exit status 2, and nothing is simulated. With --batch, input is one object
// a line and every line gets one line back (a result or an error), in input order.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <sys/stat.h>

#include "batch.h"
#include "codec/match_log.h"
#include "computer/computer_level.h"
#include "computer/computer_record.h"
#include "computer/shot_selection.h"
#include "engine_process.h"
#include "harness.h"
#include "match.h"
#include "match/headless_delivery.h"
#include "match/match_points.h"
#include "match/sweeping.h"
#include "ravlib.h"
#include "replay.h"
#include "rules/running_phase.h"
#include "rules/sheet_math.h"
#include "rules/stone_motion.h"
#include "stage/assets.h"
#include "stage/flow.h"
#include "stage/match_state.h"

using nlohmann::json;

namespace {

// Also the status for bad arguments and a bad --gamepath, since Fail ends them all; a good input
// that could not be run gives 1.
constexpr int kBadInput = 2;
// Bounds a delivery whose stones never settle: DeliverShot turns reaching it into a RunError
// instead of running on.
constexpr int kMaxRunningTicks = 1000000;
// Bounds --jobs both for batches and for matches; the usage text repeats the number by hand.
constexpr int kMaxJobs = 64;

// Thrown by the readers of the input: the field and what is wrong with it.
struct InputError {
    // A path as Join builds it, such as "sweep.mode" or "stones[2].x", or the option's name when
    // an argument is wrong.
    std::string field;
    std::string problem;
};

// Thrown when a good input could not be simulated.
struct RunError {
    std::string problem;
};

// Ends the whole process, so the readers that batch lines share must throw InputError instead: one
// bad line would otherwise stop all the lines after it. Being noreturn, it can also close a
// function that has a value to return, as in LevelArgument.
[[noreturn]] void Fail(const InputError& e) {
    std::fprintf(stderr, "glissara-sim: %s: %s\n", e.field.c_str(), e.problem.c_str());
    std::exit(kBadInput);
}

std::string Join(const std::string& prefix, const char* key) {
    return prefix.empty() ? key : prefix + "." + key;
}

// A number field within [low, high]; optional fields take fallback when absent.
double Number(const json& object, const std::string& prefix, const char* key, double low, double high,
              bool required, double fallback = 0.0) {
    std::string field = Join(prefix, key);
    auto it = object.find(key);
    if (it == object.end()) {
        if (required) throw InputError{field, "missing"};
        // The fallback is returned as it is, without the range check.
        return fallback;
    }
    if (!it->is_number()) throw InputError{field, "not a number"};
    double value = it->get<double>();
    // Both bounds are allowed values. Finiteness needs its own test because a NaN is neither below
    // low nor above high.
    if (!std::isfinite(value) || value < low || value > high) {
        char range[96];
        std::snprintf(range, sizeof range, "out of range (%g to %g)", low, high);
        throw InputError{field, range};
    }
    return value;
}

int64_t Integer(const json& object, const std::string& prefix, const char* key, int64_t low, int64_t high,
                bool required, int64_t fallback = 0) {
    std::string field = Join(prefix, key);
    auto it = object.find(key);
    if (it == object.end()) {
        if (required) throw InputError{field, "missing"};
        return fallback;
    }
    // Goes by how the number is written: 3 passes, while 3.0 is held as a floating number and is
    // refused.
    if (!it->is_number_integer()) throw InputError{field, "not a whole number"};
    int64_t value = it->get<int64_t>();
    if (value < low || value > high) {
        throw InputError{field, "out of range (" + std::to_string(low) + " to " + std::to_string(high) + ")"};
    }
    return value;
}

// Lays the "stones" array on a cleared sheet; returns which slots it filled.
uint32_t LayStones(const json& input) {
    // Writes only the slots that are given, so MatchState must have been cleared by
    // ResetSimulation before. An empty array is allowed and returns 0. Slot k is bit k of the
    // result: stones in slots 0 and 5 give 1 + 32 = 33.
    auto it = input.find("stones");
    if (it == input.end()) throw InputError{"stones", "missing"};
    if (!it->is_array()) throw InputError{"stones", "not an array"};
    uint32_t used = 0;
    for (size_t i = 0; i < it->size(); i++) {
        const json& entry = (*it)[i];
        std::string prefix = "stones[" + std::to_string(i) + "]";
        if (!entry.is_object()) throw InputError{prefix, "not an object"};
        // The range is checked before the slot is used as a shift and as an index into Stones.
        int slot = (int)Integer(entry, prefix, "slot", 0, 15, true);
        if (used & (1u << slot))
            throw InputError{prefix + ".slot", "slot " + std::to_string(slot) + " given twice"};
        used |= 1u << slot;
        Stone& s = MatchState.Stones[slot];
        // Clears the fields that the input does not name, before the given ones are set.
        s = Stone{};
        s.team = (uint8_t)Integer(entry, prefix, "team", 0, 1, true);
        s.x = (float)Number(entry, prefix, "x", 0.0, 240.0, true);
        s.y = (float)Number(entry, prefix, "y", 0.0, 1975.0, true);
        s.spinFrame = (float)Number(entry, prefix, "spinFrame", 0.0, 59.9, false);
        s.inPlay = 1;
    }
    return used;
}

json ParseObject(const std::string& text) {
    // With the last argument false a bad text gives a discarded value rather than an exception.
    // AnswerLine catches only InputError and RunError, so a parser's exception would pass it by
    // and end the batch.
    json input = json::parse(text, nullptr, false);
    if (input.is_discarded()) throw InputError{"input", "not JSON"};
    if (!input.is_object()) throw InputError{"input", "not a JSON object"};
    return input;
}

std::string ReadAllInput() {
    // Reads until standard input is closed, so a single run does nothing before the sender has
    // finished.
    return std::string((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
}

std::string Float(float value) {
    char text[32];
    // Nine significant digits are enough for any float to read back to the same value; 0.1f comes
    // out as 0.100000001.
    std::snprintf(text, sizeof text, "%.9g", (double)value);
    return text;
}

// Needed before a delivery or a match; choose runs without it. On failure the message is already
// printed, and the callers return 1 because the input was not at fault.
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

// The room the two frame sets take in the asset heap, with a wide margin: the game sizes its heap
// by reading each file's header first, which would open every file twice.
constexpr uint32_t kFrameSetsHeap = 1u << 20;

// The release point and the sweepers' point lists from the install folder's frame sets, each
// file opened once.
void LoadPointLists(const std::string& gamePath) {
    // Wants the platform started with the same folder. Each failure here goes through Fail, so the
    // process ends with status 2 and the option is named.
    struct stat folder;
    if (stat(gamePath.c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode))
        Fail({"--gamepath", "not a folder: " + gamePath});
    if (!OpenRegFile(nullptr, u"\\SOFTWARE\\Apps\\GLISSARA")) Fail({"--gamepath", "no install folder"});
    // A missing file is named here as this system writes paths, before the loader's own message.
    for (const char* name : {"cl_pl.msf", "cl_rk_mn.msf"}) {
        std::string path = gamePath + "/picture/" + name;
        struct stat file;
        if (stat(path.c_str(), &file) != 0 || !S_ISREG(file.st_mode)) Fail({"--gamepath", "no file " + path});
    }
    PlusHeapMemory(kFrameSetsHeap);
    if (!CreateHeapMemory(0) || !CreateLoadMemory(204800))
        Fail({"--gamepath", "no memory for the frame sets"});
    if (!LoadMSF(u"cl_pl.msf", &Assets.ThrowerFrames))
        Fail({"--gamepath", "cannot load picture/cl_pl.msf from " + gamePath});
    if (!LoadMSF(u"cl_rk_mn.msf", &Assets.SweepFrames))
        Fail({"--gamepath", "cannot load picture/cl_rk_mn.msf from " + gamePath});
    ReleaseLoadMemory();
    // Works from the frame sets just loaded into Assets, so it has to come after both; the load
    // memory serves only the loading and is given back first.
    FillRulesDataFromArt();
}

// Everything a delivery or a choice reads or leaves behind, as a fresh process has it; the
// platform's clock is not among them because neither moves it, nor a random state, since every
// choice seeds one of its own.
void ResetSimulation() {
    // The match state is replaced whole, so a field added to it later is cleared too. Of Computer
    // and Flow only the members named here are reset: anything more there that a delivery or
    // choice comes to depend on must be added, or one batch line would affect the next.
    // LiveMatch.Clock is left alone, as DeliverShot and ChooseFor each set it.
    MatchState = MatchStateRecord{};
    Computer.shot = ComputerShotRecord{};
    Flow.GameScreen = 0;
}

// A delivery's shot, read from its input; the stones are laid in MatchState as it is read.
struct ShotInput {
    // Counted from 1; the stone's slot and DeliveryIndex are one less.
    int number;
    float power, spin, aimX, aimY;
    // 0 means no sweeping, which the input cannot ask for by number since it takes only 1 to 3.
    uint8_t sweepMode;
    int32_t sweepStrength;
};

ShotInput ReadShot(const json& input) {
    MatchStateRecord& m = MatchState;
    ShotInput shot{};
    uint32_t used = LayStones(input);
    shot.number = (int)Integer(input, "", "deliveryNumber", 1, 16, true);
    // Delivery 5 uses slot 4, bit 16 of the mask, and that slot must still be free for the stone
    // about to be thrown.
    if (used & (1u << (shot.number - 1))) {
        throw InputError{"deliveryNumber", "the delivered stone's slot is already in stones"};
    }
    // Goes straight into MatchState, as the stones do, while the rest is kept in ShotInput until
    // DeliverShot copies it. ResetSimulation must therefore come before this function and not
    // between the two.
    m.FirstTeam = (uint8_t)Integer(input, "", "firstTeam", 0, 1, true);
    shot.power = (float)Number(input, "", "power", 0.0, 18.9, true);
    shot.spin = (float)Number(input, "", "spin", 5.0, 23.0, true);
    shot.aimX = (float)Number(input, "", "aimX", 0.0, 240.0, true);
    shot.aimY = (float)Number(input, "", "aimY", 468.0, 1976.0, true);
    // Sweeping may be left out, but once the object is there both its mode and its strength are
    // required.
    auto sweep = input.find("sweep");
    if (sweep != input.end()) {
        if (!sweep->is_object()) throw InputError{"sweep", "not an object"};
        shot.sweepMode = (uint8_t)Integer(*sweep, "sweep", "mode", 1, 3, true);
        shot.sweepStrength = (int32_t)Integer(*sweep, "sweep", "strength", 0, 69, true);
    }
    return shot;
}

// Runs the shot on the laid stones (the platform started) and returns the result object.
std::string DeliverShot(const ShotInput& shot) {
    MatchStateRecord& m = MatchState;
    // Set for every delivery, because a choice leaves its own fixed clock in the same place.
    LiveMatch.Clock = GetZulTime;
    m.DeliveryNumber = (uint8_t)shot.number;
    m.DeliveryIndex = (uint8_t)(shot.number - 1);
    // Follows from the delivery number and the FirstTeam that ReadShot stored; the input does not
    // name the team.
    m.TeamToDeliver = TeamForDelivery(shot.number, m.FirstTeam);
    m.ShotPower = shot.power;
    m.SpinSetting = shot.spin;
    m.AimX = shot.aimX;
    m.AimY = shot.aimY;
    // The line always ends at the same Y, so only its X has to be worked out from the aim.
    m.LineEndY = kTargetLineY;
    m.LineEndX = LineEndXForAim(shot.aimX, shot.aimY);
    m.ThrowerY = kThrowerStartY;
    m.ThrowerSpeed = kThrowerStartSpeed;
    // With mode 0 the call is skipped, and the headless run is told 0 for sweeping as well, so the
    // two must agree.
    if (shot.sweepMode) SetComputerSweep(shot.sweepMode, shot.sweepStrength);

    HeadlessDeliveryResult result;
    RunDeliveryHeadless(shot.sweepMode ? 1 : 0, kMaxRunningTicks, &result);
    // No partial result is printed: a single run ends with status 1, and a batch gives this line
    // an error and goes on.
    if (!result.completed) {
        throw RunError{"the stones did not come to rest within " + std::to_string(kMaxRunningTicks) +
                       " ticks"};
    }

    std::string out = "{\"runningTicks\":" + std::to_string(result.runningTicks) +
                      ",\"releaseTicks\":" + std::to_string(result.releaseTicks) +
                      ",\"hitOccurred\":" + std::to_string(m.HitOccurred) + ",\"stones\":[";
    // The text is built by hand, which keeps the members in this order and the floats in Float's
    // digits; a json object would sort the members by name. All slots are listed, in play or not.
    for (int slot = 0; slot < kStoneCount; slot++) {
        const Stone& s = m.Stones[slot];
        out += slot ? ",{\"slot\":" : "{\"slot\":";
        out += std::to_string(slot);
        out += ",\"team\":";
        out += std::to_string(s.team);
        out += ",\"inPlay\":";
        out += std::to_string(s.inPlay);
        out += ",\"x\":";
        out += Float(s.x);
        out += ",\"y\":";
        out += Float(s.y);
        out += ",\"spinFrame\":";
        out += Float(s.spinFrame);
        out += "}";
    }
    out += "],\"guardRestored\":[";
    for (int i = 0; i < result.guardCount; i++) {
        if (i) out += ",";
        out += std::to_string(result.guards[i]);
    }
    out += "]}";
    return out;
}

// LiveMatch.Clock is a function without arguments, so the wanted time reaches it through this
// variable. It is shared by the whole process, so two choices must not run in it at once.
int64_t ChoiceClock;
int64_t ChoiceClockValue() { return ChoiceClock; }

// Reads a layout and returns the computer's choice for it.
std::string ChooseFor(const json& input) {
    // Like ReadShot, it fills MatchState directly and relies on a reset just before.
    LayStones(input);
    MatchStateRecord& m = MatchState;
    // Counted from 0, unlike deliver's deliveryNumber: index 15 is delivery 16.
    m.DeliveryIndex = (uint8_t)Integer(input, "", "deliveryIndex", 0, 15, true);
    m.DeliveryNumber = (uint8_t)(m.DeliveryIndex + 1);
    m.HumanTeam = (uint8_t)Integer(input, "", "humanTeam", 0, 1, true);
    // Any 64-bit value is allowed, but one must be given, so a choice is never made from the real
    // time.
    ChoiceClock = Integer(input, "", "clock", INT64_MIN, INT64_MAX, true);
    // These three are starting values. The answer reads them from MatchState again after the
    // selection, so it shows what stands there then.
    m.SweepStrength = (int32_t)Integer(input, "", "sweepStrength", 0, 69, false, 36);
    m.SweepBoost = (float)Number(input, "", "sweepBoost", -1.0, 1.0, false, 0.0);
    m.SweepDrift = (float)Number(input, "", "sweepDrift", -1.0, 1.0, false, 0.0);
    uint8_t level = LevelNormal;
    auto named = input.find("level");
    if (named != input.end()) {
        if (!named->is_string()) throw InputError{"level", "not a string"};
        // kLevelCount marks "no level found" and is still there after the loop if no name matched.
        // The match is exact, so "hard" in small letters is refused.
        level = kLevelCount;
        for (uint8_t l = 0; l < kLevelCount; l++)
            if (named->get<std::string>() == LevelName(l)) level = l;
        if (level == kLevelCount) throw InputError{"level", "not a level (EASY, NORMAL or HARD)"};
    }
    // The clock does not move while the selection runs.
    LiveMatch.Clock = ChoiceClockValue;
    // Returns nothing: the aim, spin and power are read from Computer.shot, and the sweeping from
    // MatchState.
    ChooseLevelShot(level);
    const ComputerShotRecord& c = Computer.shot;
    return "{\"aimX\":" + Float(c.aimX) + ",\"aimY\":" + Float(c.aimY) + ",\"spin\":" + Float(c.spin) +
           ",\"power\":" + Float(c.power) + ",\"sweepMode\":" + std::to_string(m.SweepMode) +
           ",\"sweeperOneOn\":" + std::to_string(m.SweeperOneOn) +
           ",\"sweeperTwoOn\":" + std::to_string(m.SweeperTwoOn) +
           ",\"sweepStrength\":" + std::to_string(m.SweepStrength) +
           ",\"sweepBoost\":" + Float(m.SweepBoost) + ",\"sweepDrift\":" + Float(m.SweepDrift) + "}";
}

int Deliver(const std::string& gamePath) {
    // Comes before the reading, which lays the stones in MatchState; a reset after it would wipe
    // them.
    ResetSimulation();
    ShotInput shot;
    try {
        shot = ReadShot(ParseObject(ReadAllInput()));
    } catch (const InputError& e) {
        Fail(e);
    }
    // Started only once the input has been read in full, so a bad field is reported before the
    // platform or any file is opened.
    if (!StartPlatform(gamePath)) return 1;
    if (!gamePath.empty()) LoadPointLists(gamePath);
    try {
        std::puts(DeliverShot(shot).c_str());
    } catch (const RunError& e) {
        std::fprintf(stderr, "glissara-sim: %s\n", e.problem.c_str());
        return 1;
    }
    return 0;
}

// Needs neither the platform nor the install folder: the layout and the clock given in the input
// are all it sets up.
int Choose() {
    ResetSimulation();
    try {
        std::puts(ChooseFor(ParseObject(ReadAllInput())).c_str());
    } catch (const InputError& e) {
        Fail(e);
    }
    return 0;
}

std::string ErrorLine(uint64_t lineNumber, const std::string& reason) {
    return json{{"error", "line " + std::to_string(lineNumber) + ": " + reason}}.dump();
}

// One batch line, from the state of a fresh process.
template <typename Run>
std::string AnswerLine(const std::string& line, uint64_t lineNumber, bool* good, Run run) {
    *good = false;
    // Makes a line's answer independent of the lines before it, and so of how many workers share
    // the batch. It also clears what a line that failed halfway had already laid.
    ResetSimulation();
    try {
        // The parsing is inside the try as well, so a line that is not JSON gets its error line
        // like any other. good turns true only after run has returned.
        std::string out = run(ParseObject(line));
        *good = true;
        return out;
    } catch (const InputError& e) {
        return ErrorLine(lineNumber, e.field + ": " + e.problem);
    } catch (const RunError& e) {
        return ErrorLine(lineNumber, e.problem);
    }
}

// Reading and running share one call, so an InputError from the first and a RunError from the
// second both end in AnswerLine. It has the same signature as ChooseLine, which lets main hand
// either one to RunBatch.
std::string DeliverLine(const std::string& line, uint64_t lineNumber, bool* good) {
    return AnswerLine(line, lineNumber, good, [](const json& input) { return DeliverShot(ReadShot(input)); });
}

std::string ChooseLine(const std::string& line, uint64_t lineNumber, bool* good) {
    return AnswerLine(line, lineNumber, good, ChooseFor);
}

// Goes to standard output when help was asked for and to standard error when the command is
// missing. The limits and defaults in the text are typed in, so they must be changed along with
// the code.
void Usage(FILE* to) {
    std::fputs(
        "usage: glissara-sim deliver [--gamepath DIR] [--batch [--jobs N]]\n"
        "       glissara-sim choose [--batch [--jobs N]]\n"
        "       glissara-sim match [--gamepath DIR] --red SIDE --blue SIDE --ends N --seed S\n"
        "                          [--matches M [--jobs J]] [--threads T] [--match-log DIR_OR_PATTERN]\n"
        "                          [--shot-time MS] [--match-time MS] [--engine-log DIR]\n"
        "       glissara-sim replay FILE\n"
        "Without --batch: reads one JSON object on standard input and prints one result object;\n"
        "bad input prints an error naming the field and exits with status 2.\n"
        "  --batch    one JSON object a line in, one result line out per line, in input order;\n"
        "             a bad line gets {\"error\":\"line N: field: reason\"} and the rest still run;\n"
        "             blank lines are skipped; exit status 0 when every line was good, else 1\n"
        "  --jobs N   with --batch, spread the lines over N worker processes (1 to 64, default 1)\n"
        "match plays whole matches, 1 to 10 ends, and prints one JSON line per match; with\n"
        "--matches M it plays the seeds S to S + M - 1 (J at a time, on threads of their own) in\n"
        "seed order, then {\"summary\":{...}}. A SIDE is a computer level (EASY, NORMAL or HARD) or\n"
        "engine:COMMAND, an outside program run by /bin/sh -c COMMAND, fresh for every match, that\n"
        "plays through the engine protocol (docs/engine-protocol.md) on its standard input and output.\n"
        "  --shot-time MS   an engine's time for each shot (default 10000)\n"
        "  --match-time MS  an engine's time for all its shots of a match (default 60000 an end)\n"
        "  --engine-log DIR each engine's standard error into DIR/<seed>-<side>.log (default: this\n"
        "                   program's standard error, each line marked); 1 MiB a match is kept\n"
        "An engine that answers late, answers with anything but a valid shot, or ends before the\n"
        "match does loses the match; its line names the fault.\n"
        "  --threads T  HARD's search spreads its trials over T threads (1 to 64; default\n"
        "               GLISSARA_THREADS, else the processors); the lines are the same for any T\n"
        "--match-log writes each match's log (docs/match-log.md) into DIR/match-<seed>.jsonl, or into\n"
        "the file name given with {seed} in it replaced.\n"
        "replay plays a match log again through the game's rules and checks every delivery's stones:\n"
        "exit status 0 with a summary when all agree, 1 naming the first delivery that differs, 2 for\n"
        "a log that cannot be read or is damaged (naming its line).\n",
        to);
}

// A whole number argument from low to high.
int64_t WholeArgument(const char* name, const char* text, int64_t low, int64_t high) {
    char* end = nullptr;
    // strtoll sets errno on overflow but never clears it, so an old error would otherwise refuse a
    // good number.
    errno = 0;
    long long n = std::strtoll(text, &end, 10);
    // Empty text needs its own test, since there end also points at a terminating zero and the
    // result is 0. For "12x" end stops at the x, and a number too long for 64 bits is caught by
    // errno.
    if (*text == '\0' || *end != '\0' || errno != 0 || n < low || n > high) {
        Fail({name, "not a whole number from " + std::to_string(low) + " to " + std::to_string(high)});
    }
    return (int64_t)n;
}

uint8_t LevelArgument(const char* name, const std::string& text) {
    for (uint8_t level = 0; level < kLevelCount; level++)
        if (text == LevelName(level)) return level;
    Fail({name, "not a level (EASY, NORMAL or HARD) nor engine:COMMAND"});
}

// A side: a computer level, or an engine's command after "engine:".
void SideArgument(const char* name, const std::string& text, uint8_t* level, std::string* engine) {
    const std::string prefix = "engine:";
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // text begins with the prefix.
    if (text.rfind(prefix, 0) == 0) {
        *engine = text.substr(prefix.size());
        // Blanks alone would give the shell nothing to run. The command itself is kept as typed,
        // and its not being empty is how MatchCommand later knows that an engine plays.
        if (engine->find_first_not_of(" \t") == std::string::npos) Fail({name, "engine: without a command"});
        *level = kLogEngineSide;
        return;
    }
    *level = LevelArgument(name, text);
}

bool AskedForHelp(int argc, char** argv) {
    // Starts after the command, which main has tested by then. The word counts wherever it stands,
    // even in the place of an option's value.
    for (int i = 2; i < argc; i++) {
        std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") return true;
    }
    return false;
}

int MatchCommand(int argc, char** argv) {
    MatchOptions options{};
    options.matches = 1;
    options.jobs = 1;
    options.threads = PlatformWorkerThreads();
    options.shotTimeMs = 10000;
    std::string gamePath;
    // Record which options were given, because the values cannot tell: 0 is a valid seed.
    bool red = false, blue = false, ends = false, seed = false, jobs = false;
    for (int i = 2; i < argc; i++) {
        std::string arg = argv[i];
        // Every option here takes a value, so an argument standing last is wrong in any case; the
        // message tells an option without its value from a stray word.
        if (i + 1 >= argc) Fail({arg, arg.rfind("--", 0) == 0 ? "needs a value" : "unknown argument"});
        const char* value = argv[++i];
        if (arg == "--gamepath") {
            gamePath = value;
        } else if (arg == "--red") {
            // engines is indexed by team as the protocol numbers them, Blue 0 and Red 1, whatever
            // the order of the options.
            SideArgument("--red", value, &options.red, &options.engines[1]);
            red = true;
        } else if (arg == "--blue") {
            SideArgument("--blue", value, &options.blue, &options.engines[0]);
            blue = true;
        } else if (arg == "--ends") {
            options.ends = (int)WholeArgument("--ends", value, 1, kMaxEnds);
            ends = true;
        } else if (arg == "--seed") {
            options.seed = WholeArgument("--seed", value, 0, 4294967295LL);
            seed = true;
        } else if (arg == "--matches") {
            options.matches = (int)WholeArgument("--matches", value, 1, 1000000);
            // Turned on by the option and not by the count, so --matches 1 prints a summary too
            // and allows --jobs.
            options.summary = true;
        } else if (arg == "--jobs") {
            options.jobs = (int)WholeArgument("--jobs", value, 1, kMaxJobs);
            jobs = true;
        } else if (arg == "--match-log") {
            if (*value == '\0') Fail({"--match-log", "empty"});
            options.matchLog = value;
        } else if (arg == "--shot-time") {
            options.shotTimeMs = WholeArgument("--shot-time", value, 1, 3600000);
        } else if (arg == "--match-time") {
            options.matchTimeMs = WholeArgument("--match-time", value, 1, 86400000);
        } else if (arg == "--engine-log") {
            struct stat folder;
            // The folder must exist already, and is checked here so that a wrong name stops the
            // run before a match is played.
            if (stat(value, &folder) != 0 || !S_ISDIR(folder.st_mode)) Fail({"--engine-log", "not a folder"});
            options.engineLog = value;
        } else if (arg == "--threads") {
            options.threads = (int)WholeArgument("--threads", value, 1, PLATFORM_MAX_THREADS);
        } else {
            Fail({arg, "unknown argument"});
        }
    }
    if (!red) Fail({"--red", "missing"});
    if (!blue) Fail({"--blue", "missing"});
    if (!ends) Fail({"--ends", "missing"});
    if (!seed) Fail({"--seed", "missing"});
    if (jobs && !options.summary) Fail({"--jobs", "only with --matches"});
    // The seeds run from S to S + M - 1. From 4294967290, six matches end exactly on 4294967295
    // and pass; seven are refused.
    if (options.seed + options.matches - 1 > 4294967295LL)
        Fail({"--matches", "the last match's seed would pass 4294967295"});
    // Installed before RunMatches can start an engine, and only if a side has one, so matches
    // between computer levels keep the usual handling of signals.
    if (!options.engines[0].empty() || !options.engines[1].empty()) InstallEngineReaper();
    ResetSimulation();
    if (!StartPlatform(gamePath)) return 1;
    if (!gamePath.empty()) LoadPointLists(gamePath);
    // The rules data is read from LiveMatch only now, after LoadPointLists has had its chance to
    // fill it from the install folder.
    return RunMatches(options, LiveMatch.MatchRulesData);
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
    // Tested before the command is looked at, so help is printed with status 0 even after an
    // unknown command.
    if (AskedForHelp(argc, argv)) {
        Usage(stdout);
        return 0;
    }
    // match and replay take arguments of their own and return here; the loop below serves only
    // deliver and choose.
    if (command == "match") return MatchCommand(argc, argv);
    if (command == "replay") {
        if (argc != 3) Fail({"replay", "wants one match log file"});
        return ReplayLog(argv[2]);
    }
    std::string gamePath;
    bool batch = false;
    // 0 stands for not given, which no accepted value can be, since those start at 1.
    int jobs = 0;
    for (int i = 2; i < argc; i++) {
        std::string arg = argv[i];
        // With choose the option falls through to "unknown argument", and so does a --gamepath or
        // --jobs that stands last without a value.
        if (command == "deliver" && arg == "--gamepath" && i + 1 < argc) {
            gamePath = argv[++i];
        } else if (arg == "--batch") {
            batch = true;
        } else if (arg == "--jobs" && i + 1 < argc) {
            char* end = nullptr;
            long n = std::strtol(argv[++i], &end, 10);
            // argv[i] is already the value here, since i moved on in the call above. A number too
            // long for a long is clamped to its limit, and so fails the range.
            if (*argv[i] == '\0' || *end != '\0' || n < 1 || n > kMaxJobs) {
                Fail({"--jobs", "not a whole number from 1 to " + std::to_string(kMaxJobs)});
            }
            jobs = (int)n;
        } else {
            Fail({arg, "unknown argument"});
        }
    }
    if (command != "deliver" && command != "choose")
        Fail({command, "unknown command (deliver, choose, match or replay)"});
    if (jobs && !batch) Fail({"--jobs", "only with --batch"});
    if (!batch) return command == "deliver" ? Deliver(gamePath) : Choose();

    if (command == "deliver") {
        // Done once for the whole batch, before any line is run; between lines only
        // ResetSimulation is called, so the platform and the point lists are kept.
        if (!StartPlatform(gamePath)) return 1;
        if (!gamePath.empty()) LoadPointLists(gamePath);
    }
    return RunBatch(command == "deliver" ? DeliverLine : ChooseLine, jobs ? jobs : 1);
}
