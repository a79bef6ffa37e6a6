// The replay command of glissara-sim: a match log played again from its set-up through the rules
// (PlayShot for every delivery, AdvanceMatch between them), every delivery's stones compared with
// the log's digest.
#pragma once

#include <string>

// Exit status: 0 when every delivery agrees (a summary line on standard output), 1 naming the
// first delivery that differs, 2 for a log that cannot be read or is damaged (naming its line).
int ReplayLog(const std::string& path);
