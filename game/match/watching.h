// Watching a logged match (--watch FILE): the log read and checked whole before anything opens,
// the match laid out as the log starts it, every turn thrown from its record the way the
// computer's turns are (the panels pass by themselves, no stylus), and the stones compared with
// the log's digest after every delivery. Nothing is written while watching.
#pragma once

#include <cstdint>

#include "codec/match_log.h"
#include "ravlib.h"

struct WatchingRecord {
    uint8_t active;
    int32_t next;  // the log's next delivery
    MatchLog log;
    MatchLogReader reader;
};
extern WatchingRecord Watching;
// As at program start.
void ResetWatching();

// Reads the log at path; 0 after a box that names the file, the line and what is wrong with it.
int LoadWatchedLog(const WCHAR* path);

// The handlers of every turn's set-up, aiming and power phases while watching.
void WatchSetUpTick();
void WatchAimTick();
void WatchPowerTick();

// After each delivery (its capture closed): the stones against the log's digest. A difference
// stops the watch with a box and exit status 1.
void CheckWatchedDelivery();
