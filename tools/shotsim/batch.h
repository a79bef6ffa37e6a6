// Batch mode of glissara-sim: JSON Lines in, one line out per input line in input order, in this
// process or spread over forked worker processes.
#pragma once

#include <cstdint>
#include <string>

// Answers one non-blank input line as a fresh process would: the result object or an
// {"error":"line N: ..."} object, without the newline; good is false for an error.
using LineAnswer = std::string (*)(const std::string& line, uint64_t lineNumber, bool* good);

// Reads standard input to its end and writes the answers to standard output. Blank lines are
// skipped without output but still counted in the line numbers. jobs above 1 forks that many
// workers from the current state. Returns the exit status: 0 when every line was good, else 1.
int RunBatch(LineAnswer answer, int jobs);
