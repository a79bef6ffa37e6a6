// The computer on explicit state: its choices for a copy of a position equal what the live game's
// choosers leave, HARD's choice is the same on one thread and on four, the search pool runs every
// item once however batches are started, and the thread count the platform answers.
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "computer/computer_level.h"
#include "computer/computer_record.h"
#include "computer/easy_shot.h"
#include "computer/hard_search.h"
#include "computer/position_value.h"
#include "computer/search_pool.h"
#include "computer/shot_selection.h"
#include "match/match_points.h"
#include "match/match_progress.h"
#include "match_fixture.h"
#include "platform.h"
#include "rules/end_points.h"
#include "rules/match_progress.h"
#include "rules/play_shot.h"
#include "rules/sheet_math.h"

using namespace matchtest;

namespace {

int64_t SearchClock;
int64_t SearchClockValue() { return SearchClock; }

bool SameChoice(const ComputerChoice& a, const ComputerChoice& b) {
    return std::memcmp(&a.shot, &b.shot, sizeof a.shot) == 0 && a.sweep.mode == b.sweep.mode &&
           a.sweep.sweeperOne == b.sweep.sweeperOne && a.sweep.sweeperTwo == b.sweep.sweeperTwo &&
           a.sweep.strength == b.sweep.strength && std::memcmp(&a.sweep.boost, &b.sweep.boost, 4) == 0 &&
           std::memcmp(&a.sweep.drift, &b.sweep.drift, 4) == 0;
}

// What the live choosers left: the computer's shot and MatchState's sweeping fields.
ComputerChoice LiveChoice() { return ComputerChoice{Computer.shot, SweepFieldsOf(MatchState)}; }

struct Position {
    const char* name;
    int deliveryIndex;
    uint8_t humanTeam;
    uint8_t currentEnd;
    int stoneCount;
    struct {
        int slot;
        uint8_t team;
        float x, y;
    } stones[15];
};

// The empty sheet, guards before the house, a take-out chance, a full house for the last stone,
// and the second-last stone with its reply search.
const Position kPositions[] = {
    {"empty sheet", 0, 0, 0, 0, {}},
    {"guards", 3, 1, 2, 3, {{0, 0, 119, 1600}, {1, 1, 100, 1620}, {2, 0, 140, 1610}}},
    {"take-out chance",
     9,
     0,
     4,
     4,
     {{0, 0, 119, 1730}, {3, 1, 125, 1745}, {4, 0, 90, 1640}, {6, 0, 150, 1700}}},
    {"full house",
     15,
     0,
     9,
     15,
     {{0, 0, 119, 1742},
      {1, 1, 100, 1725},
      {2, 0, 138, 1760},
      {3, 1, 119, 1700},
      {4, 0, 90, 1770},
      {5, 1, 150, 1720},
      {6, 0, 119, 1790},
      {7, 1, 80, 1740},
      {8, 0, 160, 1750},
      {9, 1, 110, 1650},
      {10, 0, 130, 1620},
      {11, 1, 95, 1600},
      {12, 0, 145, 1660},
      {13, 1, 119, 1560},
      {14, 0, 70, 1690}}},
    {"second-last stone",
     14,
     1,
     9,
     6,
     {{0, 0, 119, 1742},
      {1, 1, 100, 1760},
      {3, 1, 140, 1720},
      {5, 1, 119, 1610},
      {8, 0, 96, 1700},
      {10, 0, 150, 1780}}},
};

void LayPosition(const Position& p, int64_t clock) {
    ResetMatch();
    LiveMatch.Clock = SearchClockValue;
    SearchClock = clock;
    MatchStateRecord& m = MatchState;
    m.GameMode = VersusComputer;
    m.EndCount = 10;
    m.CurrentEnd = p.currentEnd;
    m.EndScores[1][0] = 1;
    m.FirstTeam = 0;
    m.HumanTeam = p.humanTeam;
    m.DeliveryIndex = (uint8_t)p.deliveryIndex;
    m.DeliveryNumber = (uint8_t)(p.deliveryIndex + 1);
    PrepareDelivery(MatchState);
    // Stale sweeping values a choice may keep: a copy must keep them exactly as the live game does.
    m.SweepStrength = 36;
    m.SweepDrift = 0.021f;
    for (int i = 0; i < p.stoneCount; i++)
        PlaceStone(p.stones[i].slot, p.stones[i].team, p.stones[i].x, p.stones[i].y);
}

}  // namespace

TEST(ComputerOnACopy, NormalAndEasyChoicesEqualTheLiveGames) {
    for (const Position& p : kPositions) {
        for (int64_t clock : {0, 4242, 123456789, -77}) {
            for (uint8_t level : {(uint8_t)LevelNormal, (uint8_t)LevelEasy}) {
                SCOPED_TRACE(testing::Message() << p.name << " clock " << clock << " level " << (int)level);
                LayPosition(p, clock);
                const MatchStateRecord position = MatchState;
                ComputerChoice copied;
                HardSearch none{&LiveMatch.MatchRulesData, nullptr, nullptr};
                ChooseLevelShot(level, position, clock, none, &copied);
                ChooseLevelShot(level);
                EXPECT_TRUE(SameChoice(copied, LiveChoice()));
                // The live chooser writes nothing of the match but its sweeping fields.
                PutSweepFields(MatchState, SweepFieldsOf(position));
                EXPECT_EQ(std::memcmp(&MatchState, &position, sizeof position), 0);
            }
        }
    }
}

struct HardSearchThreads : MatchTest {};

TEST_F(HardSearchThreads, OneThreadAndFourChooseAlikeAndAsTheLiveGame) {
    const RulesData data = LiveMatch.MatchRulesData;
    SearchPool one, four;
    StartSearchPool(&one, 1);
    StartSearchPool(&four, 4);
    ASSERT_EQ(four.workers.size(), 3u);
    DrawTable tableOne{}, tableFour{};
    BuildDrawTable(data, &one, &tableOne);
    BuildDrawTable(data, &four, &tableFour);
    EXPECT_EQ(std::memcmp(&tableOne, &tableFour, sizeof tableOne), 0);
    int normalTaken = 0, othersTaken = 0;
    for (const Position& p : kPositions) {
        SCOPED_TRACE(p.name);
        LayPosition(p, 2024);
        const MatchStateRecord position = MatchState;
        ComputerChoice onOne, onFour;
        ChooseHardShot(position, 2024, HardSearch{&data, &tableOne, &one}, &onOne);
        ChooseHardShot(position, 2024, HardSearch{&data, &tableFour, &four}, &onFour);
        EXPECT_TRUE(SameChoice(onOne, onFour));
        Computer.threads = 4;
        ChooseHardShot();
        EXPECT_TRUE(SameChoice(onOne, LiveChoice()));
        PutSweepFields(MatchState, SweepFieldsOf(position));
        EXPECT_EQ(std::memcmp(&MatchState, &position, sizeof position), 0);
        ComputerChoice normal;
        ChooseComputerShot(position, 2024, &normal);
        (SameChoice(normal, onOne) ? normalTaken : othersTaken)++;
    }
    // The table holds searches that found better than the NORMAL shot.
    EXPECT_GT(othersTaken, 0);
    EXPECT_EQ(normalTaken + othersTaken, (int)(sizeof kPositions / sizeof kPositions[0]));
}

TEST_F(HardSearchThreads, TheLiveTableFollowsTheRulesData) {
    LayPosition(kPositions[1], 99);
    Computer.threads = 1;
    ChooseHardShot();
    DrawTable expected{};
    BuildDrawTable(LiveMatch.MatchRulesData, nullptr, &expected);
    EXPECT_EQ(std::memcmp(&Computer.table, &expected, sizeof expected), 0);
    // Another release point: the stones travel differently, so the table is built again.
    LiveMatch.MatchRulesData.releasePoint = SheetOffset{-11, 102};
    ChooseHardShot();
    BuildDrawTable(LiveMatch.MatchRulesData, nullptr, &expected);
    EXPECT_EQ(std::memcmp(&Computer.table, &expected, sizeof expected), 0);
    EXPECT_EQ(
        std::memcmp(&Computer.table.builtFor, &LiveMatch.MatchRulesData, sizeof LiveMatch.MatchRulesData), 0);
    ResetComputer(&Computer);
    EXPECT_EQ(Computer.table.ready, 0);
    EXPECT_EQ(Computer.level, LevelNormal);
}

namespace {

struct Tally {
    std::vector<std::atomic<int>> runs;
    std::atomic<int> outOfOrder{0};
    std::atomic<int> elsewhere{0};
    std::thread::id caller;
    explicit Tally(int n) : runs((size_t)n) {}
};

// Counts each item; with inline runs, items must come in order on the caller's thread.
void CountItem(void* context, int item) {
    Tally* t = (Tally*)context;
    if (t->runs[(size_t)item]++ != 0) return;
    if (item > 0 && t->runs[(size_t)item - 1].load() == 0) t->outOfOrder++;
    if (std::this_thread::get_id() != t->caller) t->elsewhere++;
}

struct Nested {
    SearchPool* pool;
    Tally* inner[8];
};

void RunInner(void* context, int item) {
    Nested* n = (Nested*)context;
    RunSearchBatch(n->pool, 50, CountItem, n->inner[item]);
}

int TimesRun(const Tally& t, int times) {
    int exact = 0;
    for (const auto& r : t.runs) exact += r.load() == times;
    return exact;
}

}  // namespace

TEST(SearchPool, EveryItemRunsOnceInlineNestedAndFromSeveralThreads) {
    // No pool, a pool of one, and a batch of one item: in order, on the caller's thread.
    SearchPool single;
    StartSearchPool(&single, 1);
    EXPECT_TRUE(single.workers.empty());
    for (SearchPool* pool : {(SearchPool*)nullptr, &single}) {
        Tally t(200);
        t.caller = std::this_thread::get_id();
        RunSearchBatch(pool, 200, CountItem, &t);
        EXPECT_EQ(TimesRun(t, 1), 200);
        EXPECT_EQ(t.outOfOrder.load(), 0);
        EXPECT_EQ(t.elsewhere.load(), 0);
    }

    SearchPool pool;
    StartSearchPool(&pool, 4);
    {
        Tally t(1000);
        t.caller = std::this_thread::get_id();
        RunSearchBatch(&pool, 1000, CountItem, &t);
        EXPECT_EQ(TimesRun(t, 1), 1000);
        RunSearchBatch(&pool, 0, CountItem, &t);
        EXPECT_EQ(TimesRun(t, 1), 1000);
    }
    // Batches started inside items, and from several threads at once.
    std::vector<Tally*> tallies;
    for (int i = 0; i < 24; i++) tallies.push_back(new Tally(50));
    auto nested = [&](int first) {
        Nested n{&pool, {}};
        for (int i = 0; i < 8; i++) n.inner[i] = tallies[(size_t)(first + i)];
        RunSearchBatch(&pool, 8, RunInner, &n);
    };
    std::thread a(nested, 0), b(nested, 8);
    nested(16);
    a.join();
    b.join();
    for (Tally* t : tallies) {
        EXPECT_EQ(TimesRun(*t, 1), 50);
        delete t;
    }
    // Stopped, the pool runs everything inline; started again, on its threads.
    StopSearchPool(&pool);
    EXPECT_TRUE(pool.workers.empty());
    Tally after(100);
    after.caller = std::this_thread::get_id();
    RunSearchBatch(&pool, 100, CountItem, &after);
    EXPECT_EQ(TimesRun(after, 1), 100);
    EXPECT_EQ(after.elsewhere.load(), 0);
    StartSearchPool(&pool, 3);
    EXPECT_EQ(pool.workers.size(), 2u);
}

TEST(PlatformThreads, TheSettingWithinItsRangeElseTheProcessors) {
    struct Case {
        const char* setting;
        unsigned processors;
        int threads;
    };
    const Case cases[] = {
        {nullptr, 15, 15}, {"4", 15, 4},       {"1", 15, 1}, {"64", 2, 64},  {"0", 15, 15},
        {"65", 15, 15},    {"-2", 15, 15},     {"", 15, 15}, {"4x", 15, 15}, {"x4", 8, 8},
        {nullptr, 0, 1},   {nullptr, 200, 64}, {"3", 0, 3},  {"2 ", 6, 6},   {"007", 6, 7},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PlatformThreadsFor(c.setting, c.processors), c.threads)
            << (c.setting ? c.setting : "(unset)") << ", " << c.processors;
    }
}

// From the second end on, the stones taken out of play keep the coordinates they had: the count
// and the computer's judgement of a position must not read them. A first end played whole, then
// positions of the second and third ends, each judged as it is and with every stone out of play
// moved off the sheet.
TEST_F(HardSearchThreads, InLaterEndsTheStonesOutOfPlayAreNotJudged) {
    const RulesData data = LiveMatch.MatchRulesData;
    SearchPool pool;
    StartSearchPool(&pool, 4);
    DrawTable table{};
    BuildDrawTable(data, &pool, &table);
    const HardSearch search{&data, &table, &pool};
    MatchStateRecord m{};
    m.GameMode = VersusComputer;
    m.EndCount = 3;
    m.FirstTeam = 0;
    m.DeliveryNumber = 1;
    PrepareDelivery(m);
    int64_t clock = 61000;
    int judged = 0, staleInHouse = 0;
    for (int delivery = 0; delivery < 16 + 16 + 6; delivery++) {
        m.HumanTeam = (uint8_t)(1 - m.TeamToDeliver);
        clock += 9000;
        if (m.CurrentEnd >= 1 && (m.DeliveryIndex == 2 || m.DeliveryIndex == 5 || m.DeliveryIndex == 14)) {
            SCOPED_TRACE(testing::Message() << "end " << (int)m.CurrentEnd + 1 << ", stone " << (int)m.DeliveryIndex);
            MatchStateRecord cleared = m;
            for (Stone& s : cleared.Stones) {
                if (s.inPlay) continue;
                if (Distance(kButtonX - s.x, kButtonY - s.y) < kHouseRadius) staleInHouse++;
                s.x = 0.0f;
                s.y = 0.0f;
            }
            for (uint8_t us = 0; us < 2; us++) {
                EXPECT_EQ(StandingPoints(m, us), StandingPoints(cleared, us));
                EXPECT_EQ(PositionValue(m, us, m.DeliveryIndex), PositionValue(cleared, us, m.DeliveryIndex));
            }
            ComputerChoice asIs, moved;
            ChooseHardShot(m, clock, search, &asIs);
            ChooseHardShot(cleared, clock, search, &moved);
            EXPECT_TRUE(SameChoice(asIs, moved));
            judged++;
        }
        ComputerChoice choice;
        ChooseComputerShot(m, clock, &choice);
        HeadlessDeliveryResult result;
        PlayShot(m, data, ChoiceShotRecord(choice), 1000000, &result, nullptr);
        clock += 12000;
        if (AdvanceMatch(m) == MatchOver) break;
    }
    EXPECT_EQ(judged, 5);
    // The test means something only where earlier ends left stones in the house.
    EXPECT_GT(staleInHouse, 0);
}
