// The match log of the matches played on screen (--match-log, docs/match-log.md): the set-up line
// when a match starts, a line for each delivery once it has come to rest, the result line when
// the match ends. Every line is written and flushed as it comes, so a crash leaves a readable
// beginning; a file that cannot be written is reported once and the game plays on unlogged.
#pragma once

#include <cstdint>

#include "codec/match_log.h"
#include "ravlib.h"
#include "stage/game_options.h"

struct MatchLoggingRecord {
    uint8_t open;     // a match is being logged
    uint8_t failed;   // a write failed and was reported: nothing more is logged in this run
    int32_t matches;  // matches begun in this run
    HANDLE file;
    WCHAR path[kOptionPathLength + 16];
    // The versus set-up's last draw of the first team, for the set-up line of its match.
    uint8_t drawn;
    uint32_t drawSeed;
    uint8_t drawTeamBefore;
    MatchLogLine line;
    MatchLogDelivery delivery;
};
extern MatchLoggingRecord MatchLogging;
// As at program start.
void ResetMatchLogging();

// The draw of the versus set-up: the generator's seed and the team shown first.
void NoteFirstTeamDraw(uint32_t seed, uint8_t teamBefore);

// A match starts on screen (not a lesson, nothing while watching) with its stones laid out, new
// or resumed from the saved match. The first match of a run is logged into the file the option
// names, match k into the name with "-k" before its extension.
void BeginMatchLogging(uint8_t resumed);
// The delivery of LiveMatch.DeliveryCapture has come to rest.
void LogDelivery();
// The match ended (MatchLogEnding): its result line, and the file is closed. awayTeam: for
// EndedAway, the team whose device stayed away.
void EndMatchLogging(uint8_t ended, uint8_t awayTeam = 0);
