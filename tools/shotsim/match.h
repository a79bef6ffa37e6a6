// The match command of glissara-sim: whole matches between two computer levels, headless, by the
// game's own rules, one JSON line each.
#pragma once

#include <cstdint>
#include <string>

struct MatchOptions {
    uint8_t red;  // the level of each team (computer/computer_level.h)
    uint8_t blue;
    int ends;      // 1 to 10
    int64_t seed;  // the first match's seed; match k plays seed + k
    int matches;   // 1 or more
    int jobs;      // worker processes, 1 to 64
    bool summary;  // --matches was given: the summary line follows the matches
    // The chooser of every delivery; nullptr: ChooseLevelShot. The benchmarks time it here.
    void (*choose)(uint8_t level);
};

// The first team of a match, as the versus set-up's draw leaves it when the generator is seeded
// with seed and the first team was Blue before the draw.
uint8_t DrawnFirstTeam(int64_t seed);

// Plays one match (the platform started, the point lists loaded if any) and returns its line,
// without the newline; winner gets 1 red, 0 blue, -1 a tie.
std::string PlayMatch(const MatchOptions& options, int64_t seed, int* winner);

// Plays every match of options, spread over options.jobs forked workers, and prints their lines
// in seed order, then the summary line. Returns the exit status.
int RunMatches(const MatchOptions& options);
