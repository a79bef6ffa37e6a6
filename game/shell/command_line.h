// The game's own options, read from its command line: the match log to write and the match log
// to watch.
#pragma once

#include <cstdint>

#include "ravlib.h"

constexpr int kOptionPathLength = 1024;

struct GameOptionsRecord {
    WCHAR matchLogPath[kOptionPathLength];  // empty: no match log
    WCHAR watchPath[kOptionPathLength];     // empty: no watching
};
extern GameOptionsRecord GameOptions;
// As at program start.
void ResetGameOptions();

// Reads the command line (platform.h, WinMain) into options; unknown arguments are passed over.
// 0 when a path does not fit (the option is then left empty).
int ReadGameCommandLine(const WCHAR* commandLine, GameOptionsRecord* options);
