// The saved match: noised integers, the round trip of every field, resuming on the side to
// deliver, and damaged files refused as no save at all.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "files/saved_match.h"
#include "screens/match_start.h"
#include "screens_support.h"
#include "stage/match_state.h"

namespace {

// A match against the computer in its third end, before the fifth delivery.
void SetUpMidMatch(uint8_t firstTeam, uint8_t deliveryNumber) {
    MatchStateRecord& m = MatchState;
    std::memset(&m, 0, sizeof m);
    m.GameMode = VersusComputer;
    m.EndCount = 7;
    m.CurrentEnd = 2;
    m.FirstTeam = firstTeam;
    m.DeliveryNumber = deliveryNumber;
    m.DeliveryIndex = (uint8_t)(deliveryNumber - 1);
    const float xs[4] = {119.0f, 101.37f, 150.25f, 88.0625f};
    const float ys[4] = {1742.0f, 1688.5f, 1790.125f, 1601.75f};
    for (int i = 0; i < deliveryNumber - 1 && i < 4; i++) {
        Stone& s = m.Stones[i];
        s.inPlay = i != 2;  // the third stone was knocked out
        s.x = xs[i];
        s.y = ys[i];
        s.spinFrame = 7.3f * (float)(i + 1);
        s.team = TeamForDelivery(i + 1, firstTeam);
    }
    m.Stones[15].x = 23.5f;  // a stale position of a stone out of play
    m.Stones[15].y = 1840.0f;
    m.EndScores[0][0] = 2;
    m.EndScores[1][1] = 1;
}

std::vector<uint8_t> SaveBytes(const test::ScratchDir& dir) { return dir.Read("data/save.csd"); }

void SetField(std::vector<uint8_t>& bytes, int field, float value) {
    std::memcpy(&bytes[4 * field], &value, 4);
}

float Field(const std::vector<uint8_t>& bytes, int field) {
    float v;
    std::memcpy(&v, &bytes[4 * field], 4);
    return v;
}

}  // namespace

TEST(SavedMatchFile, NoisedValuesAlwaysTruncateBack) {
    // Every field draws its own five digits; near the year a fraction above about 0.99994 would
    // round the float up to the next year, so that float is replaced by the largest below it.
    RandomState random;
    RandomSeed(&random, 1);
    const int32_t values[] = {0, 1, 16, 2001, 2025, 65535};
    for (int32_t v : values) {
        int keptBelow = 0;
        for (int i = 0; i < 200000; i++) {
            float f = NoisedValue(v, &random);
            ASSERT_GE(f, (float)v);
            ASSERT_LT(f, (float)v + 1.0f);
            ASSERT_EQ((int32_t)f, v);
            if (f == std::nextafter((float)v + 1.0f, (float)v) && v >= 2001) keptBelow++;
        }
        if (v >= 2001) {
            EXPECT_GT(keptBelow, 0) << v << ": the rounding case was not met";
        }
    }
}

TEST(SavedMatchFile, RoundTripRestoresEveryField) {
    test::ScratchDir dir;
    screens_test::StartFiles(dir);
    SetUpMidMatch(1, 5);
    MatchStateRecord saved = MatchState;
    WriteSavedMatch();
    std::vector<uint8_t> first = SaveBytes(dir);
    ASSERT_EQ(first.size(), (size_t)kSavedMatchBytes);
    // The integer fields are not stored as plain integers.
    EXPECT_NE(Field(first, 6), 7.0f);
    EXPECT_EQ((int)Field(first, 6), 7);
    // The virtual clock's date: 2001-01-01 12:00 plus the clock.
    EXPECT_EQ((int)Field(first, 0), 2001);
    EXPECT_EQ((int)Field(first, 3), 12);

    std::memset(&MatchState, 0, sizeof MatchState);
    ASSERT_EQ(ReadSavedMatch(), 1);
    const MatchStateRecord& m = MatchState;
    EXPECT_EQ(m.EndCount, 7);
    EXPECT_EQ(m.CurrentEnd, 2);
    EXPECT_EQ(m.FirstTeam, 1);
    EXPECT_EQ(m.DeliveryNumber, 5);
    EXPECT_EQ(m.DeliveryIndex, 4);
    for (int i = 0; i < kStoneCount; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(m.Stones[i].inPlay, saved.Stones[i].inPlay);
        EXPECT_EQ(m.Stones[i].x, saved.Stones[i].x);
        EXPECT_EQ(m.Stones[i].y, saved.Stones[i].y);
        EXPECT_EQ(m.Stones[i].spinFrame, saved.Stones[i].spinFrame);
        EXPECT_EQ(m.Stones[i].team, saved.Stones[i].team);
    }
    EXPECT_EQ(std::memcmp(m.EndScores, saved.EndScores, sizeof m.EndScores), 0);

    // A second save of the same position, later: other fractions and time, the same integers.
    ZulSleep(2500);
    MatchState = saved;
    WriteSavedMatch();
    std::vector<uint8_t> second = SaveBytes(dir);
    EXPECT_NE(first, second);
    SavedMatchRecord a, b;
    ASSERT_EQ(DecodeSavedMatch(first.data(), &a), 1);
    ASSERT_EQ(DecodeSavedMatch(second.data(), &b), 1);
    EXPECT_GE(b.second - a.second, 2);
    EXPECT_LE(b.second - a.second, 3);
    b.second = a.second;
    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
}

TEST(SavedMatchFile, ResumingGivesTheHumanTheSideToDeliver) {
    // Blue delivers first, so the sixth delivery is Red's: a human who saved on that turn played
    // Red and resumes as Red.
    test::ScratchDir dir;
    screens_test::StartFiles(dir);
    SetUpMidMatch(0, 6);
    MatchState.HumanTeam = 1;
    WriteSavedMatch();

    std::memset(&MatchState, 0, sizeof MatchState);
    MatchState.EndCount = 7;  // as the saved-match screen leaves it
    MatchState.Stones[9].inPlay = 1;
    MatchState.Stones[9].moving = 1;
    MatchState.EndScores[5][1] = 3;
    ResumeMatch();
    const MatchStateRecord& m = MatchState;
    EXPECT_EQ(m.TeamToDeliver, 1);
    EXPECT_EQ(m.HumanTeam, 1);
    EXPECT_EQ(m.HumanTurn, 1);
    EXPECT_EQ(m.DeliveryNumber, 6);
    EXPECT_EQ(m.CurrentEnd, 2);
    EXPECT_EQ(m.Stones[9].inPlay, 0);
    EXPECT_EQ(m.Stones[9].moving, 0);
    EXPECT_EQ(m.EndScores[5][1], 0);
    EXPECT_EQ(m.EndScores[0][0], 2);
    EXPECT_EQ(m.SpinSetting, 14.0f);
    EXPECT_EQ(m.AimX, 119.0f);
    EXPECT_EQ(m.AimY, 1742.0f);
    EXPECT_EQ(m.LineEndY, 1976.0f);
    EXPECT_EQ(m.ThrowerY, 60.0f);
    EXPECT_EQ(m.ThrowerSpeed, 12.0f);
    // The sheet intro ran and opened the shot panel.
    EXPECT_EQ(m.ViewY, 1655.0f);
    EXPECT_EQ(m.ShotPhase, SetUpPhase);
}

TEST(SavedMatchFile, DamagedFilesAreNoSave) {
    struct Case {
        const char* what;
        int field;
        float value;
        bool accepted = false;  // the other side of a boundary: still a save
    };
    const float nan = std::nanf("");
    const Case cases[] = {
        {"no ends", 6, 0.5f},
        {"200 ends", 6, 200.2f},
        {"a negative end count", 6, -3.0f},
        {"the current end past the end count", 7, 7.1f},
        {"first team 2", 8, 2.3f},
        {"delivery 0", 9, 0.7f},
        {"delivery 17", 9, 17.01f},
        {"delivery not a number", 9, nan},
        {"in-play 2", 10 + 1, 2.5f},
        {"a stone of team 5", 74 + 3, 5.2f},
        {"a stone in play off the sheet", 42 + 0, 300.0f},
        {"a stone in play before the sheet", 58 + 1, -10.0f},
        {"a stone position not a number", 42 + 12, nan},
        {"an infinite position", 58 + 15, INFINITY},
        {"a rotation frame of 60", 26 + 0, 60.0f},
        {"a negative rotation frame", 26 + 4, -0.5f},
        {"9 points", 90 + 0, 9.0f},
        {"both sides scoring in an end", 90 + 1, 1.0f},
        {"points in an end not yet played", 90 + 2 * 4, 1.0f},
        {"a stone in play in the slot being delivered", 10 + 4, 1.0f},
        {"10 ends", 6, 10.0f, true},
        {"11 ends", 6, 11.0f},
        {"the last end", 7, 6.0f, true},
        {"delivery 16", 9, 16.0f, true},
        {"8 points", 90 + 0, 8.0f, true},
        {"a rotation frame of 59.9", 26 + 0, 59.9f, true},
        {"a stone in play on the sheet's right edge", 42 + 0, 240.0f, true},
        {"a stone in play just past the sheet's right edge", 42 + 0, 240.01f},
        {"a stone in play on the sheet's left edge", 42 + 1, 0.0f, true},
        {"a stone in play just before the sheet's left edge", 42 + 1, -0.01f},
        {"a stone in play on the sheet's far end", 58 + 1, 1975.0f, true},
        {"a stone in play just past the sheet's far end", 58 + 1, 1975.1f},
        {"points in the current end", 90 + 2 * 2, 1.0f},
    };
    test::ScratchDir dir;
    screens_test::StartFiles(dir);
    SetUpMidMatch(1, 5);
    WriteSavedMatch();
    const std::vector<uint8_t> good = SaveBytes(dir);
    SavedMatchRecord record;
    ASSERT_EQ(DecodeSavedMatch(good.data(), &record), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes = good;
        SetField(bytes, c.field, c.value);
        if (c.accepted) {
            EXPECT_EQ(DecodeSavedMatch(bytes.data(), &record), 1);
            continue;
        }
        EXPECT_EQ(DecodeSavedMatch(bytes.data(), &record), 0);
        dir.Write("data/save.csd", bytes);
        std::memset(&MatchState, 0x33, sizeof MatchState);
        MatchStateRecord before = MatchState;
        EXPECT_EQ(ReadSavedMatch(), 0);
        EXPECT_EQ(std::memcmp(&MatchState, &before, sizeof before), 0);
    }
    // A file that is one byte short, one that is missing.
    std::vector<uint8_t> shortFile(good.begin(), good.end() - 1);
    dir.Write("data/save.csd", shortFile);
    EXPECT_EQ(ReadSavedMatchFile(&record), 0);
    std::filesystem::remove(dir.path / "data" / "save.csd");
    EXPECT_EQ(ReadSavedMatchFile(&record), 0);
    // A damaged date only shows as a damaged number.
    std::vector<uint8_t> oddDate = good;
    SetField(oddDate, 0, nan);
    SetField(oddDate, 2, 1e20f);
    EXPECT_EQ(DecodeSavedMatch(oddDate.data(), &record), 1);
}
