// The high-score table and its file "cl_score.csd": ten 44-byte records, each with a check word.
#include "files/high_scores.h"

#include <cstring>

#include "files/data_path.h"
#include "files/score_check.h"
#include "files/settings_and_scores.h"

// Keeps the table in SettingsAndScores.HighScoreTable and carries it to and from a fixed byte
// layout on disk. Reading decodes every place first and then replaces the records whose check word
// disagrees with their numbers. RankOfScore gives the place that InsertHighScore expects; the
// insertion moves the lower records down, computes the new check word and writes the whole table
// at once.
static const WCHAR kHighScoreFile[] = u"cl_score.csd";

// The name, the reserved byte and the place do not enter the check word, so a record moved to
// another place keeps a valid one.
int32_t HighScoreCheck(const HighScoreEntry& entry) {
    return ScoreCheckWord(entry.ends, entry.winnerPoints, entry.loserPoints, entry.score);
}

static void PutU16(uint8_t* p, uint16_t v) {
    p[0] = (uint8_t)v;
    p[1] = (uint8_t)(v >> 8);
}

static void PutI32(uint8_t* p, int32_t value) {
    uint32_t v = (uint32_t)value;
    // Low byte first whatever the machine's own order: 110000 is 0x1ADB0 and is stored as B0 AD 01
    // 00.
    for (int i = 0; i < 4; i++) p[i] = (uint8_t)(v >> (8 * i));
}

static int32_t GetI32(const uint8_t* p) {
    // Each byte is widened to unsigned before its shift, since a top byte of 0x80 or more would
    // not fit a signed int.
    return (int32_t)((uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24);
}

// Written field by field, so padding in the struct never reaches the file. The name fills bytes 0
// to 31, and place 2 starts at byte 88.
void EncodeHighScores(const HighScoreEntry* table, uint8_t* bytes) {
    for (int i = 0; i < kHighScorePlaces; i++) {
        const HighScoreEntry& e = table[i];
        uint8_t* r = bytes + i * kHighScoreRecordBytes;
        for (int c = 0; c < kHighScoreNameChars; c++) PutU16(r + 2 * c, e.name[c]);
        r[32] = e.ends;
        r[33] = e.winnerPoints;
        r[34] = e.loserPoints;
        r[35] = e.reserved;
        PutI32(r + 36, e.score);
        PutI32(r + 40, e.check);
    }
}

// Takes the bytes as they are: the name may lack its terminator, and check words are compared only
// later, in ReadHighScores.
void DecodeHighScores(const uint8_t* bytes, HighScoreEntry* table) {
    for (int i = 0; i < kHighScorePlaces; i++) {
        HighScoreEntry& e = table[i];
        const uint8_t* r = bytes + i * kHighScoreRecordBytes;
        for (int c = 0; c < kHighScoreNameChars; c++) e.name[c] = (WCHAR)(r[2 * c] | r[2 * c + 1] << 8);
        e.ends = r[32];
        e.winnerPoints = r[33];
        e.loserPoints = r[34];
        e.reserved = r[35];
        e.score = GetI32(r + 36);
        e.check = GetI32(r + 40);
    }
}

// Clears the name's slots and copies at most 15 characters of source, so that a name without its
// terminator (a damaged file) never runs past the record.
static void CopyName(WCHAR* destination, const WCHAR* source) {
    std::memset(destination, 0, sizeof(WCHAR) * kHighScoreNameChars);
    if (source == nullptr) return;
    for (int c = 0; c < kHighScoreNameChars - 1 && source[c] != 0; c++) destination[c] = source[c];
}

// The records a wrong check word is replaced by: the default best at place 0, "liar" elsewhere.
static void RepairEntry(int index, HighScoreEntry& e) {
    uint8_t reserved = e.reserved;
    std::memset(&e, 0, sizeof e);
    e.reserved = reserved;
    if (index == 0) {
        CopyName(e.name, u"maxglissara");
        e.ends = 10;
        e.winnerPoints = 20;
        e.loserPoints = 0;
        e.score = 110000;
    } else {
        CopyName(e.name, u"liar");
    }
    // Comes last because it is computed from the numbers set above; the repaired record then
    // passes the next comparison.
    e.check = HighScoreCheck(e);
}

// Returns 0 with the table untouched when the file cannot be opened or read, and 1 even when
// records had to be repaired.
int ReadHighScores() {
    WCHAR path[260];
    BuildDataPath(path, kHighScoreFile);
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        MessageBoxW(nullptr, path, u"Open file : Fail", MB_OK);
        return 0;
    }
    // A short file leaves the records beyond its end all zero, which passes the check.
    uint8_t bytes[kHighScoreFileBytes] = {};
    DWORD got = 0;
    if (!ReadFile(file, bytes, sizeof bytes, &got, nullptr)) {
        CloseHandle(file);
        return 0;
    }
    CloseHandle(file);
    DecodeHighScores(bytes, SettingsAndScores.HighScoreTable);
    for (int i = 0; i < kHighScorePlaces; i++) {
        HighScoreEntry& e = SettingsAndScores.HighScoreTable[i];
        if (HighScoreCheck(e) == e.check) continue;
        MessageBoxW(nullptr, u"Reading file : Bad data : Correct data", path, MB_OK);
        RepairEntry(i, e);
    }
    // Repairs stay in memory; the file keeps its content until the next insertion.
    return 1;
}

int WriteHighScores() {
    WCHAR path[260];
    BuildDataPath(path, kHighScoreFile);
    HANDLE file = CreateFileW(path, GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_ARCHIVE, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        ReportFailedWrite(path);
        return 0;
    }
    uint8_t bytes[kHighScoreFileBytes];
    EncodeHighScores(SettingsAndScores.HighScoreTable, bytes);
    DWORD written = 0;
    bool ok = true;
    // The write stands before ok in the condition, so later records are still tried after one
    // fails, while a single failure keeps ok false.
    for (int i = 0; i < kHighScorePlaces; i++)
        ok = WriteFile(file, bytes + i * kHighScoreRecordBytes, kHighScoreRecordBytes, &written, nullptr) &&
             written == kHighScoreRecordBytes && ok;
    // CloseHandle comes first so that the handle is closed even after a failed write.
    ok = CloseHandle(file) && ok;
    if (!ok) ReportFailedWrite(path);
    return ok ? 1 : 0;
}

// Relies on the table being sorted best first. Equal scores are decided by the winner's points,
// and a full tie ranks below the older record.
int RankOfScore(int32_t score, uint8_t points) {
    for (int i = 0; i < kHighScorePlaces; i++) {
        const HighScoreEntry& e = SettingsAndScores.HighScoreTable[i];
        if (e.score < score || (e.score == score && e.winnerPoints < points)) return i;
    }
    return kHighScorePlaces;
}

void InsertHighScore(int place, const WCHAR* name, uint8_t ends, uint8_t winnerPoints, uint8_t loserPoints,
                     int32_t score) {
    // Also drops kHighScorePlaces, RankOfScore's answer for a score that beats no record.
    if (place < 0 || place >= kHighScorePlaces) return;
    // Runs from the bottom up so that each record is copied before it is overwritten. For place 7
    // of ten, 8 goes to 9, then 7 to 8, and the old last record is lost.
    for (int i = kHighScorePlaces - 1; i > place; i--) {
        HighScoreEntry& to = SettingsAndScores.HighScoreTable[i];
        const HighScoreEntry& from = SettingsAndScores.HighScoreTable[i - 1];
        CopyName(to.name, from.name);
        // The reserved byte stays with its slot.
        to.ends = from.ends;
        to.winnerPoints = from.winnerPoints;
        to.loserPoints = from.loserPoints;
        to.score = from.score;
        to.check = from.check;
    }
    HighScoreEntry& e = SettingsAndScores.HighScoreTable[place];
    CopyName(e.name, name);
    e.ends = ends;
    e.winnerPoints = winnerPoints;
    e.loserPoints = loserPoints;
    e.score = score;
    e.check = HighScoreCheck(e);
    // The result is not passed on: after a failed write the new record still stands in memory.
    WriteHighScores();
}
