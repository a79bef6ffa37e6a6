// The computer's state in the live game: the shot the screens throw, the level, HARD's table of
// draws and the threads its search runs on.
#pragma once

#include <cstdint>

#include "computer/computer_level.h"
#include "computer/hard_search.h"
#include "computer/search_pool.h"
#include "computer/shot_selection.h"

struct ComputerRecord {
    ComputerShotRecord shot;  // the shot the computer's delivery phases put into the match
    // The level of the computer in a match against it: NORMAL at start-up, then the remembered
    // level (files/level_setting.h) or the versus set-up's choice.
    uint8_t level = LevelNormal;
    DrawTable table;  // built for the live match's rules data at the first HARD choice
    // The threads of HARD's search, the game's own included: 0 asks the platform
    // (PlatformWorkerThreads) at the first HARD choice. The pool starts then.
    int threads;
    SearchPool pool;
};
extern ComputerRecord Computer;

// The record as at program start: no shot, NORMAL, no table, and no threads running.
void ResetComputer(ComputerRecord* computer);

// The pool of the record, started at its size if it is not running yet.
SearchPool* ComputerPool(ComputerRecord* computer);
// The table of the record, built (on its pool) for data unless it already is.
const DrawTable& ComputerDrawTable(ComputerRecord* computer, const RulesData& data);
