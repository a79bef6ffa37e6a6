// The high-score file: check words, repairs and their messages, short and missing files, the
// ranking of a new result and its insertion.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "files/high_scores.h"
#include "files/score_check.h"
#include "files/settings_and_scores.h"
#include "score_check_support.h"
#include "screens_support.h"

namespace {

struct Row {
    const char16_t* name;
    uint8_t ends, winner, loser;
    int32_t score;
};

// The shipped table: every check word right.
const Row kShipped[kHighScorePlaces] = {
    {u"maxglissara", 10, 20, 0, 110000}, {u"HAMMER", 10, 14, 5, 72000}, {u"BUTTON", 10, 12, 6, 55000},
    {u"TAKEOUT", 8, 11, 4, 40000},       {u"SWEEPER", 7, 10, 5, 28000}, {u"GUARD", 7, 9, 6, 19000},
    {u"CURLER", 6, 8, 4, 14000},         {u"PEBBLE", 5, 7, 4, 9000},    {u"SKIP", 4, 5, 3, 5000},
    {u"ROOKIE", 3, 4, 2, 2000}};

using test::ExpectedCheck;

std::vector<unsigned char> TableBytes(const Row* rows) {
    HighScoreEntry table[kHighScorePlaces];
    std::memset(table, 0, sizeof table);
    for (int i = 0; i < kHighScorePlaces; i++) {
        HighScoreEntry& e = table[i];
        for (int c = 0; rows[i].name[c] != 0; c++) e.name[c] = rows[i].name[c];
        e.ends = rows[i].ends;
        e.winnerPoints = rows[i].winner;
        e.loserPoints = rows[i].loser;
        e.score = rows[i].score;
        e.check = ExpectedCheck(e);
    }
    std::vector<unsigned char> bytes(kHighScoreFileBytes);
    EncodeHighScores(table, bytes.data());
    return bytes;
}

std::string Name(const HighScoreEntry& e) {
    return PlatformToUtf8(e.name, std::char_traits<char16_t>::length(e.name));
}

int CountOf(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) n++;
    return n;
}

struct ReadOutcome {
    int result;
    std::string messages;
};

ReadOutcome ReadFrom(const test::ScratchDir& dir, const std::vector<unsigned char>* bytes) {
    if (bytes) dir.Write("data/cl_score.csd", *bytes);
    screens_test::StartFiles(dir);
    testing::internal::CaptureStderr();
    int result = ReadHighScores();
    return {result, testing::internal::GetCapturedStderr()};
}

bool AllZeroAfterName(const HighScoreEntry& e) {
    return e.ends == 0 && e.winnerPoints == 0 && e.loserPoints == 0 && e.score == 0 && e.check == 0;
}

}  // namespace

TEST(HighScoreFile, CheckWordOfTheDefaultBestAndOfZeros) {
    // With the shared divisors 97 and 89: 10 x 20 + 0 + 110000 / 89 + 110000.
    EXPECT_EQ(ScoreCheckWord(10, 20, 0, 110000), 111435);
    EXPECT_EQ(ScoreCheckWord(10, 14, 5, 72000), 76659);
    EXPECT_EQ(ScoreCheckWord(0, 0, 0, 0), 0);
    // A record's check word comes from its own fields in their places: winner and loser points
    // (or ends and score) swapped give another word.
    HighScoreEntry e{};
    e.ends = 10;
    e.winnerPoints = 14;
    e.loserPoints = 5;
    e.score = 72000;
    EXPECT_EQ(HighScoreCheck(e), 76659);
    for (const Row& r : kShipped) {
        e.ends = r.ends;
        e.winnerPoints = r.winner;
        e.loserPoints = r.loser;
        e.score = r.score;
        EXPECT_EQ(HighScoreCheck(e), ExpectedCheck(r.ends, r.winner, r.loser, r.score)) << r.score;
    }
}

TEST(HighScoreFile, AllCheckWordsRightLoadsUnchangedWithoutMessage) {
    test::ScratchDir dir;
    std::vector<unsigned char> bytes = TableBytes(kShipped);
    ReadOutcome r = ReadFrom(dir, &bytes);
    EXPECT_EQ(r.result, 1);
    EXPECT_EQ(r.messages, "");
    std::vector<unsigned char> again(kHighScoreFileBytes);
    EncodeHighScores(SettingsAndScores.HighScoreTable, again.data());
    EXPECT_EQ(again, bytes);
}

TEST(HighScoreFile, ABadRecordIsReportedAndRepaired) {
    struct Case {
        int record;
        int byte;  // offset inside the record that is changed
        const char* repairedName;
        uint8_t ends, winner;
        int32_t score;
        int32_t check;  // of the repaired record: 0 for "liar", 111435 for the default best
    };
    const Case cases[] = {
        {3, 36, "liar", 0, 0, 0, 0},                     // a score byte of entry 3
        {7, 33, "liar", 0, 0, 0, 0},                     // winner points of entry 7
        {9, 34, "liar", 0, 0, 0, 0},                     // loser points of the last entry
        {9, 43, "liar", 0, 0, 0, 0},                     // the file's last byte: entry 9's check word
        {0, 32, "maxglissara", 10, 20, 110000, 111435},  // ends of entry 0
        {0, 36, "maxglissara", 10, 20, 110000, 111435},  // entry 0 gets the default best
        {0, 40, "maxglissara", 10, 20, 110000, 111435},  // its check word itself
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("record " + std::to_string(c.record) + " byte " + std::to_string(c.byte));
        test::ScratchDir dir;
        std::vector<unsigned char> bytes = TableBytes(kShipped);
        bytes[c.record * kHighScoreRecordBytes + c.byte] ^= 0x5A;
        ReadOutcome r = ReadFrom(dir, &bytes);
        EXPECT_EQ(r.result, 1);
        // One box per bad record: the text and, as its caption, the file's path.
        EXPECT_EQ(CountOf(r.messages, "Reading file : Bad data : Correct data"), 1) << r.messages;
        EXPECT_NE(r.messages.find("cl_score.csd: Reading file : Bad data : Correct data"), std::string::npos);
        const HighScoreEntry& e = SettingsAndScores.HighScoreTable[c.record];
        EXPECT_EQ(Name(e), c.repairedName);
        for (int k = (int)std::strlen(c.repairedName); k < kHighScoreNameChars; k++) EXPECT_EQ(e.name[k], 0);
        EXPECT_EQ(e.ends, c.ends);
        EXPECT_EQ(e.winnerPoints, c.winner);
        EXPECT_EQ(e.loserPoints, 0);
        EXPECT_EQ(e.score, c.score);
        EXPECT_EQ(e.check, c.check);
        // The other records are untouched, and the file is not rewritten by the repair.
        EXPECT_EQ(Name(SettingsAndScores.HighScoreTable[c.record == 0 ? 1 : 0]),
                  c.record == 0 ? "HAMMER" : "maxglissara");
        EXPECT_EQ(dir.Read("data/cl_score.csd"), bytes);
    }
}

TEST(HighScoreFile, ShortFileLeavesLaterEntriesZeroAndMissingFileFails) {
    {
        test::ScratchDir dir;
        // Three whole records and the fourth without its check word: the part read is validated
        // like any other record.
        std::vector<unsigned char> bytes = TableBytes(kShipped);
        bytes.resize(3 * kHighScoreRecordBytes + 40);
        ReadOutcome r = ReadFrom(dir, &bytes);
        EXPECT_EQ(r.result, 1);
        EXPECT_EQ(CountOf(r.messages, "Bad data"), 1);
        EXPECT_EQ(Name(SettingsAndScores.HighScoreTable[2]), "BUTTON");
        EXPECT_EQ(Name(SettingsAndScores.HighScoreTable[3]), "liar");
        for (int i = 4; i < kHighScorePlaces; i++) {
            EXPECT_EQ(SettingsAndScores.HighScoreTable[i].name[0], 0);
            EXPECT_TRUE(AllZeroAfterName(SettingsAndScores.HighScoreTable[i]));
        }
    }
    {
        // Cut inside a name, the rest of the record is zero and passes.
        test::ScratchDir dir;
        std::vector<unsigned char> bytes = TableBytes(kShipped);
        bytes.resize(2 * kHighScoreRecordBytes + 6);
        ReadOutcome r = ReadFrom(dir, &bytes);
        EXPECT_EQ(r.result, 1);
        EXPECT_EQ(r.messages, "");
        EXPECT_EQ(Name(SettingsAndScores.HighScoreTable[2]), "BUT");
        EXPECT_TRUE(AllZeroAfterName(SettingsAndScores.HighScoreTable[2]));
    }
    {
        test::ScratchDir dir;
        ReadOutcome r = ReadFrom(dir, nullptr);
        EXPECT_EQ(r.result, 0);
        EXPECT_EQ(r.messages, "Open file : Fail: " + dir.path.string() + "\\data\\cl_score.csd\n");
    }
}

TEST(HighScoreFile, RankOfScore) {
    test::ScratchDir dir;
    std::vector<unsigned char> bytes = TableBytes(kShipped);
    ASSERT_EQ(ReadFrom(dir, &bytes).result, 1);
    struct Case {
        int32_t score;
        uint8_t points;
        int place;
    };
    const Case cases[] = {
        {200000, 0, 0},                  // above the best
        {110000, 21, 0},                 // the best's score with more points
        {110000, 20, 1},                 // equal score and points go below
        {19000, 10, 5},                  // entry 5's score with more than its 9 points
        {19000, 9, 6},                   // equal points: below it
        {19000, 3, 6},   {2000, 4, 10},  // the tenth entry's score and points: no place
        {2000, 5, 9},    {1000, 30, 10}, {0, 0, 10},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RankOfScore(c.score, c.points), c.place) << c.score << " " << (int)c.points;
}

TEST(HighScoreFile, InsertionShiftsDropsTheLastAndRewritesEveryCheckWord) {
    test::ScratchDir dir;
    std::vector<unsigned char> bytes = TableBytes(kShipped);
    bytes[4 * kHighScoreRecordBytes + 36] ^= 1;    // entry 4 is repaired in memory only
    bytes[5 * kHighScoreRecordBytes + 35] = 0x77;  // a reserved byte that stays with its slot
    ReadOutcome r = ReadFrom(dir, &bytes);
    ASSERT_EQ(r.result, 1);

    InsertHighScore(9, u"NINTH", 3, 5, 1, 3000);
    EXPECT_EQ(Name(SettingsAndScores.HighScoreTable[8]), "SKIP");
    EXPECT_EQ(Name(SettingsAndScores.HighScoreTable[9]), "NINTH");

    InsertHighScore(0, u"CHAMPION", 10, 30, 2, 250000);
    EXPECT_EQ(Name(SettingsAndScores.HighScoreTable[0]), "CHAMPION");
    EXPECT_EQ(Name(SettingsAndScores.HighScoreTable[1]), "maxglissara");
    EXPECT_EQ(Name(SettingsAndScores.HighScoreTable[5]), "liar");  // the repaired entry 4, moved down
    EXPECT_EQ(Name(SettingsAndScores.HighScoreTable[9]), "SKIP");  // "NINTH" has left the table
    EXPECT_EQ(SettingsAndScores.HighScoreTable[5].reserved, 0x77);

    std::vector<unsigned char> file = dir.Read("data/cl_score.csd");
    ASSERT_EQ(file.size(), (size_t)kHighScoreFileBytes);
    HighScoreEntry read[kHighScorePlaces];
    DecodeHighScores(file.data(), read);
    for (int i = 0; i < kHighScorePlaces; i++) EXPECT_EQ(read[i].check, ExpectedCheck(read[i])) << i;
    // A place outside 0 to 9 (10 is RankOfScore's "no place") changes neither the table nor the file.
    HighScoreEntry kept[kHighScorePlaces];
    std::memcpy(kept, SettingsAndScores.HighScoreTable, sizeof kept);
    InsertHighScore(kHighScorePlaces, u"TENTH", 3, 2, 1, 1000);
    InsertHighScore(-1, u"NONE", 3, 2, 1, 1000);
    EXPECT_EQ(std::memcmp(kept, SettingsAndScores.HighScoreTable, sizeof kept), 0);
    EXPECT_EQ(dir.Read("data/cl_score.csd"), file);
    EXPECT_EQ(read[0].score, 250000);
    EXPECT_EQ(read[0].winnerPoints, 30);
    EXPECT_EQ(read[0].loserPoints, 2);
}

TEST(HighScoreFile, NamesAreCopiedWithinTheirBound) {
    test::ScratchDir dir;
    // Entry 2's name fills all 16 slots with no terminator, as a damaged file may.
    std::vector<unsigned char> bytes = TableBytes(kShipped);
    for (int c = 0; c < kHighScoreNameChars; c++) bytes[2 * kHighScoreRecordBytes + 2 * c] = 'Q';
    ReadOutcome r = ReadFrom(dir, &bytes);
    ASSERT_EQ(r.result, 1);
    EXPECT_EQ(r.messages, "");  // the name is not part of the check word

    InsertHighScore(0, u"ABCDEFGHIJKLMNOPQRST", 10, 30, 0, 300000);
    EXPECT_EQ(Name(SettingsAndScores.HighScoreTable[0]), "ABCDEFGHIJKLMNO");
    EXPECT_EQ(SettingsAndScores.HighScoreTable[0].name[15], 0);
    EXPECT_EQ(Name(SettingsAndScores.HighScoreTable[3]), "QQQQQQQQQQQQQQQ");
    EXPECT_EQ(SettingsAndScores.HighScoreTable[3].name[15], 0);
    EXPECT_EQ(Name(SettingsAndScores.HighScoreTable[4]), "TAKEOUT");

    // Places outside the table change nothing.
    std::vector<unsigned char> before = dir.Read("data/cl_score.csd");
    InsertHighScore(10, u"X", 1, 1, 0, 999999);
    InsertHighScore(-1, u"X", 1, 1, 0, 999999);
    EXPECT_EQ(dir.Read("data/cl_score.csd"), before);
}
