// The one saved match against the computer, "save.csd": 110 little-endian floats holding the
// date of saving, the end and delivery counters, the sixteen stones and the points of every end.
// Integer fields carry a random fraction that any reader truncating toward zero drops again.
#pragma once

#include <cstdint>

#include "platform.h"
#include "stage/match_state.h"

constexpr int kSavedMatchFloats = 110;
constexpr int kSavedMatchBytes = kSavedMatchFloats * 4;

// The file's content as integers and floats, after truncation.
struct SavedMatchRecord {
    int32_t year, month, day, hour, minute, second;  // shown by the summary only
    uint8_t endCount;
    uint8_t currentEnd;
    uint8_t firstTeam;
    uint8_t deliveryNumber;
    uint8_t inPlay[kStoneCount];
    float spinFrame[kStoneCount];
    float x[kStoneCount];
    float y[kStoneCount];
    uint8_t team[kStoneCount];
    uint8_t endScores[kMaxEnds][2];
};

// An integer plus a fresh fraction of five decimal digits drawn from random, as a float that
// still truncates back to the integer.
float NoisedValue(int32_t value, RandomState* random);

// The 440 bytes of a record, every integer field noised (random is drawn field by field).
void EncodeSavedMatch(const SavedMatchRecord& record, RandomState* random, uint8_t* bytes);
// Reads 440 bytes back. 1 when every field is usable: 1 to 10 ends, the current end below them,
// first team and stone teams 0 or 1, delivery 1 to 16, in-play 0 or 1, finite stone positions
// with stones in play on the sheet and only in slots already delivered, rotation frames 0 to
// 59.9, end points 0 to 8 with at most one side scoring per end and none in ends not yet played.
// 0 otherwise; the record is then not to be used.
int DecodeSavedMatch(const uint8_t* bytes, SavedMatchRecord* record);

// Opens, reads whole and decodes the file; 0 when it is missing, short, unreadable or unusable.
int ReadSavedMatchFile(SavedMatchRecord* record);

// Saves the current match (seeding the generator with the clock); 1 when the file holds it, 0
// after the failure was reported to the player (the old file stays as it was).
int WriteSavedMatch();
// Loads a usable save into MatchState; returns 0 and changes nothing otherwise.
int ReadSavedMatch();
