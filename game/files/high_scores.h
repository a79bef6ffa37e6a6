// The ten-place high-score table of matches against the computer, its file "cl_score.csd" with a
// check word per record, and the ranking and insertion of a new result.
#pragma once

#include <cstdint>

#include "ravlib.h"

constexpr int kHighScorePlaces = 10;
constexpr int kHighScoreNameChars = 16;  // 15 characters and the terminator
constexpr int kHighScoreRecordBytes = 44;
constexpr int kHighScoreFileBytes = kHighScorePlaces * kHighScoreRecordBytes;

struct HighScoreEntry {
    WCHAR name[kHighScoreNameChars];  // slots after the terminator carry no meaning
    uint8_t ends;
    uint8_t winnerPoints;  // the higher of the two point totals
    uint8_t loserPoints;
    uint8_t reserved;  // stays with its slot as read
    int32_t score;
    int32_t check;
};
static_assert(sizeof(HighScoreEntry) == kHighScoreRecordBytes, "a high-score record is 44 bytes");

// Reads and validates the file into SettingsAndScores.HighScoreTable; a record with a wrong check
// word is reported and replaced in memory. 0 when the file cannot be opened (after its box) or read.
int ReadHighScores();
// Rewrites the file from the table; a failure is silent.
// 1 when the file now holds the table; a failure is reported to the player.
int WriteHighScores();
// The place 0 to 9 a result would take, or 10; points is the player's own total.
int RankOfScore(int32_t score, uint8_t points);
// Puts a new entry at place (0 to 9), moving the lower ones down, and rewrites the file.
void InsertHighScore(int place, const WCHAR* name, uint8_t ends, uint8_t winnerPoints, uint8_t loserPoints,
                     int32_t score);

// The check word of a record's fields.
int32_t HighScoreCheck(const HighScoreEntry& entry);
// The file's byte image of the table and back (little-endian, 44 bytes a record).
void EncodeHighScores(const HighScoreEntry* table, uint8_t* bytes);
void DecodeHighScores(const uint8_t* bytes, HighScoreEntry* table);
