// The game's own options, read from its command line: the match log to write and the match log
// to watch; online play's hosting, joining, relay, ends and scripted shots.
#pragma once

#include <cstdint>

#include "ravlib.h"

constexpr int kOptionPathLength = 1024;

struct GameOptionsRecord {
    WCHAR matchLogPath[kOptionPathLength];  // empty: no match log
    WCHAR watchPath[kOptionPathLength];     // empty: no watching
    uint8_t online;                         // --online: host a match on the relay
    WCHAR joinCode[kOptionPathLength];      // --join CODE: take the guest's seat in a room (empty: none)
    WCHAR relayUrl[kOptionPathLength];      // --relay URL (empty: the default relay)
    WCHAR onlineEnds[kOptionPathLength];    // --ends N for the hosted match (empty: the default)
    // --online-shots FILE: this device's deliveries thrown from a match log's records in place of
    // the stylus, and the boards passing by themselves (for tests and demonstrations).
    WCHAR onlineShotsPath[kOptionPathLength];
};
extern GameOptionsRecord GameOptions;
// As at program start.
void ResetGameOptions();

// Reads the command line (platform.h, WinMain) into options; unknown arguments are passed over.
// 0 when a path does not fit (the option is then left empty).
int ReadGameCommandLine(const WCHAR* commandLine, GameOptionsRecord* options);
