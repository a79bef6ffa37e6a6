// The match command of glissara-sim: whole matches between two computer levels, headless, by the
// game's own rules, one JSON line each.
#pragma once

#include <cstdint>
#include <string>

#include "computer/hard_search.h"

// A chooser of the computer's shot, as ChooseLevelShot.
using MatchChooser = void (*)(uint8_t level, const MatchStateRecord& m, int64_t clock,
                              const HardSearch& search, ComputerChoice* choice);

struct MatchOptions {
    uint8_t red;  // the level of each team (computer/computer_level.h), or kLogEngineSide
    uint8_t blue;
    // The command of each engine side (0 Blue, 1 Red), run through /bin/sh -c, a fresh process
    // for every match; empty for a level's side.
    std::string engines[2];
    int64_t shotTimeMs;   // an engine's time for one shot
    int64_t matchTimeMs;  // an engine's time for all its shots of a match; 0: 60 s an end
    // --engine-log: a folder for each engine's standard error (<seed>-red.log, ...); empty: the
    // tool's standard error, each line marked with the side and seed.
    std::string engineLog;
    int ends;      // 1 to 10
    int64_t seed;  // the first match's seed; match k plays seed + k
    int matches;   // 1 or more
    int jobs;      // threads playing matches side by side, 1 to 64
    int threads;   // the threads of HARD's search, 1 to 64
    bool summary;  // --matches was given: the summary line follows the matches
    // The chooser of every delivery; nullptr: ChooseLevelShot. The benchmarks time it here.
    MatchChooser choose;
    // --match-log: empty, a folder (each match into match-<seed>.jsonl there), or a file name in
    // which {seed} stands for the match's seed.
    std::string matchLog;
};

// The first team of a match is the versus set-up's draw (DrawnFirstTeam, stage/first_team_draw.h) from the match's seed,
// Blue shown first.

// The file a match's log goes to for --match-log (options.matchLog not empty).
std::string MatchLogPath(const std::string& matchLog, int64_t seed);

// Plays one match on a record of its own with search (its rules data, a table built for them
// and a pool) and returns its line, without the newline; winner gets 1 red, 0 blue, -1 a tie.
// An engine that breaks the protocol loses the match; the line names its fault.
// With options.matchLog the match is logged as it is played; *logged is false when its file
// could not be written (the reason is on standard error).
// faultTeam, when given, gets the team whose engine's fault ended the match, or -1.
std::string PlayMatch(const MatchOptions& options, int64_t seed, const HardSearch& search, int* winner,
                      bool* logged, int* faultTeam = nullptr);

// Plays every match of options on the rules data given, spread over options.jobs threads that
// share one pool and one draw table, and prints their lines in seed order, then the summary
// line (with engines, also the matches each side lost by a fault). Returns the exit status.
int RunMatches(const MatchOptions& options, const RulesData& data);
