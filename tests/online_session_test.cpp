// The online match's decisions on a fake clock: when the other side counts as away and since when,
// when it has been away long enough to lose, what the ice says about its stalled delivery, and
// the words and the logged result of each stop.
#include "online/online_session.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int64_t kComeBack = 60 * 1000;

// What happens to the other side at a moment.
enum Happening { Present, Gone, Released, Piece, Rested, Done, OwnDown, OwnBack };
struct Step {
    int64_t at;
    Happening what;
};

OnlineLivenessRecord Replay(const std::vector<Step>& steps) {
    OnlineLivenessRecord live;
    BeginOnlineLiveness(&live, kComeBack);
    for (const Step& s : steps) {
        switch (s.what) {
            case Present:
            case Gone:
                OtherSeatPresence(&live, s.what == Present, s.at);
                break;
            case Released:
            case Piece:
                OtherDeliveryHeard(&live, true, s.at);
                break;
            case Rested:
                OtherDeliveryHeard(&live, false, s.at);
                break;
            case Done:
                OtherDeliveryDone(&live);
                break;
            case OwnDown:
            case OwnBack:
                OwnConnection(&live, s.what == OwnBack, s.at);
                break;
        }
    }
    return live;
}

std::string Words(const OnlineLivenessRecord& live, uint8_t team, int64_t now) {
    char16_t text[64];
    const size_t n = StalledDeliveryWords(live, team, now, text, 64);
    std::string s;
    for (size_t i = 0; i < n; i++) s += (char)text[i];
    return s;
}

TEST(OnlineSession, TheOtherSideIsAwayWhenGoneOrSilentInTheMiddleOfADelivery) {
    const int64_t silence = kOnlineDeliverySilenceMs;
    struct Case {
        const char* what;
        std::vector<Step> steps;
        int64_t now;
        int64_t awaySince;  // 0: not away
        bool loses;
        const char* words;  // for a Blue delivery
    };
    const Case cases[] = {
        {"there and deciding, however long", {{1000, Present}}, 1000 + 10 * kComeBack, 0, false, ""},
        {"gone while deciding", {{1000, Present}, {5000, Gone}}, 47000, 5000, false,
         "Blue device: no word for 0:42."},
        {"gone a second time keeps the first moment", {{5000, Gone}, {9000, Gone}}, 10000, 5000, false,
         "Blue device: no word for 0:05."},
        {"back in time", {{5000, Gone}, {30000, Present}}, 5000 + kComeBack, 0, false, ""},
        {"gone past the limit", {{5000, Gone}}, 5000 + kComeBack, 5000, true, "Blue device: no word for 1:00."},
        {"one moment short of it", {{5000, Gone}}, 5000 + kComeBack - 1, 5000, false,
         "Blue device: no word for 0:59."},
        {"a delivery whose pieces keep coming", {{1000, Released}, {1200, Piece}, {1000 + silence, Piece}},
         1000 + 2 * silence - 1, 0, false, ""},
        {"a delivery released and then silent, still connected", {{1000, Released}}, 1000 + silence, 1000, false,
         "Blue device: no word for 0:15."},
        {"silent just short of the bound", {{1000, Released}}, 1000 + silence - 1, 0, false, ""},
        {"silent mid-delivery past the limit", {{1000, Released}, {3000, Piece}}, 3000 + kComeBack, 3000, true, ""},
        {"its rest came: the turn is over, not stalled", {{1000, Released}, {2000, Rested}}, 2000 + kComeBack, 0,
         false, ""},
        {"a delivery played out here", {{1000, Released}, {2000, Done}}, 2000 + kComeBack, 0, false, ""},
        {"gone after its last piece: away since the piece", {{1000, Released}, {4000, Gone}}, 1000 + silence, 1000,
         false, "Blue device: no word for 0:15."},
        {"silent while this device's own connection is down", {{1000, Released}, {2000, OwnDown}}, 1000 + 3 * silence,
         0, false, ""},
        {"its silence counts from this device's return", {{1000, Released}, {2000, OwnDown}, {40000, OwnBack}},
         40000 + silence, 40000, false, "Blue device: no word for 0:15."},
        {"this device back before the bound changes nothing", {{1000, Released}, {2000, OwnDown}, {3000, OwnBack}},
         3000 + silence - 1, 0, false, ""},
        {"gone before its last piece: away since it went", {{1000, Gone}, {4000, Piece}}, 4000 + silence, 1000,
         false, "Blue device: no word for 0:18."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const OnlineLivenessRecord live = Replay(c.steps);
        EXPECT_EQ(OtherAwaySince(live, c.now), c.awaySince);
        EXPECT_EQ(OtherAwayTooLong(live, c.now), c.loses);
        if (!c.loses) EXPECT_EQ(Words(live, 0, c.now), c.words);
    }
    // The words name the team and fit the ice's line of 40 characters.
    const OnlineLivenessRecord gone = Replay({{1000, Gone}});
    EXPECT_EQ(Words(gone, 1, 1000 + 9 * 60 * 1000 + 59999), "Red device: no word for 9:59.");
    char status[64];
    ASSERT_GT(StalledDeliveryStatus(gone, 1, 1000 + 42000, status, sizeof status), 0u);
    EXPECT_STREQ(status, "no word from the Red device for 0:42");
    EXPECT_EQ(StalledDeliveryStatus(Replay({}), 1, 42000, status, sizeof status), 0u);
    EXPECT_LE(Words(gone, 0, 1000 + 9 * 60 * 1000).size(), 40u);
    // A buffer too small for the words gets none.
    char16_t tiny[8];
    EXPECT_EQ(StalledDeliveryWords(gone, 0, 43000, tiny, 8), 0u);
    EXPECT_EQ(tiny[0], 0);
}

// What a connection brings and owes, as the game sees it.
enum ConnectionHappening { Opened, Handed, AckedAll, AckedSome, Brought };
struct ConnectionStep {
    int64_t at;
    ConnectionHappening what;
};

// A connection is dead only when an acknowledgement is owed and nothing at all has come for the
// bound: an idle connection that owes nothing is alive however quiet, and every acknowledgement
// or line starts the count again.
TEST(OnlineSession, AConnectionThatOwesAnAcknowledgementAndBringsNothingIsDead) {
    const int64_t bound = kOnlineAckSilenceMs;
    struct Case {
        const char* what;
        std::vector<ConnectionStep> steps;
        int64_t now;
        bool dead;
    };
    const Case cases[] = {
        {"quiet, owing nothing", {{1000, Opened}}, 1000 + 10 * bound, false},
        {"a message handed, no answer", {{1000, Opened}, {2000, Handed}}, 2000 + bound, true},
        {"just short of the bound", {{1000, Opened}, {2000, Handed}}, 2000 + bound - 1, false},
        {"a second message keeps the first's wait", {{1000, Opened}, {2000, Handed}, {9000, Handed}}, 2000 + bound,
         true},
        {"all acknowledged", {{1000, Opened}, {2000, Handed}, {2100, AckedAll}}, 2000 + 10 * bound, false},
        {"some acknowledged: the rest wait from then",
         {{1000, Opened}, {2000, Handed}, {2100, Handed}, {3000, AckedSome}}, 2000 + bound, false},
        {"the rest unanswered past the bound", {{1000, Opened}, {2000, Handed}, {3000, AckedSome}}, 3000 + bound, true},
        {"owing, but other lines still coming", {{1000, Opened}, {2000, Handed}, {15000, Brought}}, 2000 + bound, false},
        {"opened again: nothing owed on the new one", {{1000, Opened}, {2000, Handed}, {5000, Opened}},
         2000 + 10 * bound, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OnlineConnectionRecord connection{};
        for (const ConnectionStep& s : c.steps) {
            switch (s.what) {
                case Opened:
                    ConnectionOpened(&connection, s.at);
                    break;
                case Handed:
                    ConnectionOwes(&connection, true, false, s.at);
                    break;
                case AckedAll:
                case AckedSome:
                    ConnectionHeard(&connection, s.at);
                    ConnectionOwes(&connection, s.what == AckedSome, true, s.at);
                    break;
                case Brought:
                    ConnectionHeard(&connection, s.at);
                    break;
            }
        }
        EXPECT_EQ(ConnectionDead(connection, c.now), c.dead);
    }
}

MatchStateRecord At(uint8_t end, uint8_t delivery, uint8_t team) {
    MatchStateRecord m{};
    m.CurrentEnd = end;
    m.DeliveryNumber = delivery;
    m.TeamToDeliver = team;
    return m;
}

OnlineMessage Stop(uint8_t reason, uint8_t team, uint8_t end, uint8_t delivery) {
    return MatchStop(reason, At(end, delivery, team));
}

// A stop says where the match stood, in the ranges a stop is read with, whatever the record holds
// (a match not yet set up has delivery 0).
TEST(OnlineSession, AStopSaysWhereTheMatchStands) {
    const OnlineMessage away = AwayStop(0, At(4, 9, 1));
    EXPECT_EQ(away.kind, OnlineStop);
    EXPECT_EQ(away.stop, OnlineStopAway);
    EXPECT_EQ(away.team, 0);
    EXPECT_EQ(away.end, 4);
    EXPECT_EQ(away.delivery, 9);
    const OnlineMessage early = MatchStop(OnlineStopHistory, At(200, 0, 7));
    char text[kOnlineMessageText];
    ASSERT_GT(FormatOnlineMessage(early, text, sizeof text), 0u);
    JsonLineRecord json;
    OnlineMessage read;
    char error[200] = "";
    EXPECT_TRUE(ReadOnlineMessage(text, std::strlen(text), &json, &read, error, sizeof error)) << error << text;
}

TEST(OnlineSession, EveryStopIsWordedByTheDeviceThatSaysIt) {
    struct Case {
        OnlineMessage stop;
        OnlineStopTold told;
        bool sentHere;
        const char* words;
    };
    const Case cases[] = {
        {AwayStop(0, At(2, 5, 0)), StopSentHere, true, "the Blue player did not come back in time: Red wins the match"},
        {AwayStop(0, At(2, 5, 0)), StopReceived, false, "the Blue player did not come back in time: Red wins the match"},
        {AwayStop(1, At(2, 5, 0)), StopInHistory, false, "the Red player did not come back in time: Blue wins the match"},
        {Stop(OnlineStopStonesDiffer, 1, 2, 5), StopReceived, false, "the stones differ after end 3, delivery 5"},
        {Stop(OnlineStopImpossible, 1, 0, 1), StopSentHere, true, "the other device sent a message no screen could"},
        {Stop(OnlineStopImpossible, 1, 0, 1), StopReceived, false,
         "this device sent a message the other could not take"},
        {Stop(OnlineStopImpossible, 1, 0, 1), StopInHistory, true, "the other device sent a message no screen could"},
        {Stop(OnlineStopImpossible, 1, 0, 1), StopInHistory, false,
         "this device sent a message the other could not take"},
        {Stop(OnlineStopHistory, 0, 0, 1), StopReceived, false, "the room's history cannot be played"},
    };
    for (const Case& c : cases) {
        char words[200];
        WordStop(c.stop, c.told, c.sentHere, words, sizeof words);
        EXPECT_STREQ(words, c.words);
    }
}

// Only a side that stayed away loses the match by a stop, and the result line names the other as
// the winner whatever the points; every other stop leaves the match unfinished.
TEST(OnlineSession, OnlyAnAwayStopGivesTheMatchToASide) {
    MatchStateRecord m{};
    m.EndCount = 3;
    m.EndScores[0][0] = 4;  // Blue ahead on points
    struct Case {
        OnlineMessage stop;
        const char* line;
    };
    const Case cases[] = {
        {AwayStop(0, At(1, 1, 0)), R"("ended":"away","scores":[[4,0],[0,0],[0,0]],"totals":[4,0],"winner":"red"})"},
        {AwayStop(1, At(1, 1, 0)), R"("ended":"away","scores":[[4,0],[0,0],[0,0]],"totals":[4,0],"winner":"blue"})"},
        {Stop(OnlineStopStonesDiffer, 0, 1, 1), R"("ended":"left","scores":[[4,0],[0,0],[0,0]],"totals":[4,0],"winner":"none"})"},
        {Stop(OnlineStopImpossible, 0, 1, 1), R"("ended":"left")"},
        {Stop(OnlineStopHistory, 0, 1, 1), R"("ended":"left")"},
    };
    for (const Case& c : cases) {
        const OnlineStopResult r = StopResult(c.stop);
        MatchLogResult result = MatchLogResultFor(m, r.ended);
        result.awayTeam = r.awayTeam;
        MatchLogLine line;
        FormatMatchLogResult(result, &line);
        EXPECT_NE(std::string(line.text, line.length).find(c.line), std::string::npos) << line.text;
    }
}

}  // namespace
