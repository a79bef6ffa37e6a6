// The versus results board and the name entry: the weighted score, the score's digits, the place
// label and its message, the keyboard with its space bar, delete and cursor, one letter per
// touch, and OK entering the result into the table and the file.
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "edge_probes.h"
#include "files/high_scores.h"
#include "files/settings_and_scores.h"
#include "rules/match_progress.h"
#include "score_check_support.h"
#include "screens/match_result.h"
#include "screens/name_entry.h"
#include "screens/title_menu.h"
#include "screens_support.h"
#include "stage/assets.h"
#include "stage/flow.h"

using namespace screens_test;

namespace {

std::vector<uint16_t> Display() {
    const uint16_t* d = PlatformDisplayPixels();
    return std::vector<uint16_t>(d, d + 240 * 320);
}

struct Text {
    std::u16string text;
    int32_t x, y;
    int8_t spacing;
};

// The board with exactly these texts over it, as presented; the keyboard dimmed when asked.
std::vector<uint16_t> Board(const std::vector<Text>& texts, bool dimmedKeyboard = false) {
    DrawBackFrameImage(&Assets.ResultsFrames, 120, 160, 0);
    if (dimmedKeyboard) DrawBackFrameImage(&Assets.ResultsFrames, 120, 160, 11);
    for (const Text& t : texts)
        DrawCrispFontImage(&Assets.ResultsFont, (const WCHAR*)t.text.data(), (uint32_t)t.text.size(), t.x,
                           t.y, t.spacing);
    uint16_t* screen = BeginRain();
    RainFullPal(screen, &Assets.ResultsPalette, 0, 0);
    EndRain();
    return Display();
}

// The first differing pixel of the score, place, name and keyboard rows, or an empty string.
std::string CompareRows(const std::vector<uint16_t>& got, const std::vector<uint16_t>& want) {
    for (int y = 160; y <= 268; y++)
        for (int x = 60; x < 240; x++)
            if (got[y * 240 + x] != want[y * 240 + x]) return "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
    return "";
}

// Places 0 to 9 at 100000 down to 10000, each with 5 winner points.
void FillTable() {
    for (int i = 0; i < kHighScorePlaces; i++) {
        HighScoreEntry& e = SettingsAndScores.HighScoreTable[i];
        e = HighScoreEntry{};
        e.name[0] = u'P';
        e.ends = 7;
        e.winnerPoints = 5;
        e.score = 100000 - 10000 * i;
        e.check = test::ExpectedCheck(e);
    }
}

void SetEnds(std::initializer_list<std::array<int, 3>> ends) {
    std::memset(MatchState.EndScores, 0, sizeof MatchState.EndScores);
    for (const auto& e : ends) MatchState.EndScores[e[0]][e[1]] = (uint8_t)e[2];
}

void StartResults(StartedGame* game) {
    StartGame(game, true);
    ASSERT_EQ(game->started, 1);
    MatchState.GameMode = VersusComputer;
    MatchState.ShotPhase = ResultsPhase;
    MatchState.EndCount = 10;
    Flow.GameScreen = VersusMatch;
    Flow.NameEntryState = NameEntryRecord{};
    FillTable();
}

// A tap on the keyboard as NameEntry sees it: one tick with the pen down, one after it is lifted.
void TapKey(int x, int y) {
    PenDown(x, y);
    MatchResult();
    PenUp(x, y);
    MatchResult();
}
int KeyX(int column) { return 81 + 14 * column; }
int KeyY(int row) { return 232 + 10 * row; }

}  // namespace

TEST(VersusResults, WeightedScore) {
    struct Case {
        const char* what;
        uint8_t human;
        std::initializer_list<std::array<int, 3>> ends;  // end, team, points
        int32_t score;
    } cases[] = {
        {"first end by one", 0, {{0, 0, 1}}, 1000},
        {"tenth end by one", 1, {{9, 1, 1}}, 10000},
        {"a loss and a later win", 1, {{0, 0, 1}, {3, 1, 2}}, 7000},
        {"a negative sum counts as 0", 0, {{0, 1, 3}}, 0},
        {"nothing scored", 0, {}, 0},
    };
    for (const Case& c : cases) {
        MatchState = MatchStateRecord{};
        MatchState.HumanTeam = c.human;
        SetEnds(c.ends);
        EXPECT_EQ(VersusScore(), c.score) << c.what;
    }
    // The match-end key's table: 12000 for Red, a loss for Blue.
    std::memcpy(MatchState.EndScores, kMatchEndScores, sizeof MatchState.EndScores);
    MatchState.HumanTeam = 1;
    EXPECT_EQ(VersusScore(), 12000);
    MatchState.HumanTeam = 0;
    EXPECT_EQ(VersusScore(), 0);
}

// The score's digits, the place label and what follows it, against the board with only those
// texts drawn; the keyboard is lit while a name can be entered and dimmed otherwise.
TEST(VersusResults, ScoreDigitsPlaceLabelAndMessage) {
    struct Case {
        const char* what;
        std::initializer_list<std::array<int, 3>> ends;
        std::vector<Text> digits;  // besides the three trailing zeros
        std::u16string label;
        bool nameEntry;
    } cases[] = {
        {"152000 takes place 0", {{8, 0, 8}, {9, 0, 8}}, {{u"1", 148, 163, 0}, {u"5", 157, 163, 0}, {u"2", 166, 163, 0}},
         u"best", true},
        {"75000 takes place 3", {{4, 0, 3}, {9, 0, 6}}, {{u"7", 157, 163, 0}, {u"5", 166, 163, 0}}, u"3", true},
        {"100000 exactly shows its leading 1", {{4, 0, 4}, {9, 0, 8}},
         {{u"1", 148, 163, 0}, {u"0", 157, 163, 0}, {u"0", 166, 163, 0}}, u"best", true},
        {"equal to the tenth, no more points", {{9, 0, 1}}, {{u"1", 157, 163, 0}, {u"0", 166, 163, 0}}, u"amateur",
         false},
        {"a lost match", {{0, 1, 3}}, {}, u"try again", false},
        {"1000 enters nowhere", {{0, 0, 1}}, {{u"1", 166, 163, 0}}, u"amateur", false},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(InChild([&] {
            StartedGame game;
            StartResults(&game);
            SetEnds(c.ends);
            MatchResult();
            std::vector<uint16_t> got = Display();
            std::vector<Text> texts = c.digits;
            for (int32_t x : {175, 184, 193}) texts.push_back({u"0", x, 163, 0});
            texts.push_back({c.label, 88, 179, 0});
            if (c.nameEntry) {
                texts.push_back({u"&", 71, 194, 0});
                texts.push_back({std::u16string(16, u'\0'), 71, 194, -1});
            } else {
                texts.push_back({u"next time...", 71, 194, 0});
            }
            std::string differs = CompareRows(got, Board(texts, !c.nameEntry));
            if (!differs.empty()) std::fprintf(stderr, "%s: differs at %s\n", c.what, differs.c_str());
            // The two keyboards really look different.
            bool keyboardsDiffer = !CompareRows(Board(texts, true), Board(texts, false)).empty();
            return differs.empty() && keyboardsDiffer && Flow.GameScreen == VersusMatch;
        })) << c.what;
    }
}

// The whole board as presented: the end-by-end points (Blue's on row 160, Red's on row 176), the
// totals (Blue's one column further left once it has two digits), the score, the messages and the
// dimmed keyboard of a lost match; and the two-player board with its cover and the winner's line.
TEST(VersusResults, WholeBoardWithPointsTotalsAndMessages) {
    struct Case {
        const char* what;
        uint8_t mode;
        std::initializer_list<std::array<int, 3>> ends;
        std::vector<Text> texts;
    } cases[] = {
        {"Blue 9, Red 8, lost", VersusComputer, {{0, 0, 8}, {1, 0, 1}, {9, 1, 8}},
         {{u"9", 102, 137, 0}, {u"8", 119, 137, 0}, {u"try again", 88, 179, 0}, {u"next time...", 71, 194, 0}}},
        {"Blue 10, Red 8, lost", VersusComputer, {{0, 0, 8}, {1, 0, 2}, {9, 1, 8}},
         {{u"10", 93, 137, 0}, {u"8", 119, 137, 0}, {u"try again", 88, 179, 0}, {u"next time...", 71, 194, 0}}},
        {"two players, Blue 10 to 8", TwoPlayer, {{0, 0, 8}, {1, 0, 2}, {9, 1, 8}},
         {{u"10", 93, 137, 0}, {u"8", 119, 137, 0}, {u"blue team win.", 65, 167, 0}}},
        {"two players, Red 10 to 8", TwoPlayer, {{0, 0, 8}, {1, 1, 2}, {9, 1, 8}},
         {{u"8", 102, 137, 0}, {u"10", 119, 137, 0}, {u"red team win.", 67, 167, 0}}},
        {"two players, 8 all", TwoPlayer, {{0, 0, 8}, {9, 1, 8}},
         {{u"8", 102, 137, 0}, {u"8", 119, 137, 0}, {u"This game ended", 56, 162, 0}, {u"in a tie.", 56, 172, 0}}},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(InChild([&] {
            StartedGame game;
            StartResults(&game);
            MatchState.GameMode = c.mode;
            Flow.GameScreen = c.mode == TwoPlayer ? TwoPlayerMatch : VersusMatch;
            SetEnds(c.ends);
            MatchResult();
            const std::vector<uint16_t> got = Display();
            DrawBackFrameImage(&Assets.ResultsFrames, 120, 160, 0);
            if (c.mode == TwoPlayer) DrawBackFrameImage(&Assets.ResultsFrames, 120, 160, 10);
            for (const auto& e : c.ends)
                DrawBackFrameImage(&Assets.ResultsFrames, 8 * (e[0] + 15), e[1] == 0 ? 160 : 176, e[2]);
            // A lost match enters no name: its keyboard is dimmed.
            if (c.mode != TwoPlayer) DrawBackFrameImage(&Assets.ResultsFrames, 120, 160, 11);
            std::vector<Text> texts = c.texts;
            if (c.mode != TwoPlayer)
                for (int32_t x : {175, 184, 193}) texts.push_back({u"0", x, 163, 0});
            for (const Text& t : texts)
                DrawCrispFontImage(&Assets.ResultsFont, (const WCHAR*)t.text.data(), (uint32_t)t.text.size(),
                                   t.x, t.y, t.spacing);
            uint16_t* screen = BeginRain();
            RainFullPal(screen, &Assets.ResultsPalette, 0, 0);
            EndRain();
            if (got == Display()) return true;
            std::fprintf(stderr, "%s: the board differs\n", c.what);
            return false;
        })) << c.what;
    }
}

// Sixteen taps enter fifteen letters; the cursor then stands still at the end of the field.
TEST(NameEntryKeyboard, FifteenLettersAtMostAndAStillCursor) {
    StartedGame game;
    StartResults(&game);
    SetEnds({{8, 0, 8}, {9, 0, 8}});
    for (int i = 0; i < 16; i++) TapKey(KeyX(i % 9), KeyY(0));
    EXPECT_EQ(Flow.NameEntryState.length, 15);
    EXPECT_EQ(std::u16string((const char16_t*)Flow.NameEntryState.name), u"ABCDEFGHIABCDEF");
    EXPECT_EQ(NameCursorX(), 191);
    // Blink phases where a shorter name would hide its cursor still show it.
    std::vector<Text> texts = {{u"1", 148, 163, 0},
                               {u"5", 157, 163, 0},
                               {u"2", 166, 163, 0},
                               {u"0", 175, 163, 0},
                               {u"0", 184, 163, 0},
                               {u"0", 193, 163, 0},
                               {u"best", 88, 179, 0},
                               {u"&", 191, 194, 0},
                               {std::u16string((const char16_t*)Flow.NameEntryState.name, 16), 71, 194, -1}};
    for (int tick = 0; tick < 21; tick++) {
        MatchResult();
        std::vector<uint16_t> got = Display();
        ASSERT_EQ(CompareRows(got, Board(texts)), "") << "tick " << tick;
    }
}

// The cursor of a name shorter than fifteen letters blinks: shown for 10 ticks out of 21.
TEST(NameEntryKeyboard, CursorShowsTenTicksOutOfTwentyOne) {
    StartedGame game;
    StartResults(&game);
    SetEnds({{8, 0, 8}, {9, 0, 8}});
    const std::vector<Text> board = {{u"1", 148, 163, 0}, {u"5", 157, 163, 0}, {u"2", 166, 163, 0},
                                     {u"0", 175, 163, 0}, {u"0", 184, 163, 0}, {u"0", 193, 163, 0},
                                     {u"best", 88, 179, 0}, {std::u16string(16, u'\0'), 71, 194, -1}};
    std::vector<Text> withCursor = board;
    withCursor.insert(withCursor.end() - 1, {u"&", 71, 194, 0});
    for (int tick = 0; tick < 43; tick++) {
        MatchResult();
        const std::vector<uint16_t> got = Display();
        const bool shown = tick % 21 < 10;
        ASSERT_EQ(CompareRows(got, Board(shown ? withCursor : board)), "") << "tick " << tick;
    }
}

TEST(NameEntryKeyboard, EveryKeyItsCharacterAndTheDotOnTheLast) {
    StartedGame game;
    StartResults(&game);
    SetEnds({{9, 0, 8}});
    std::u16string typed;
    for (int row = 0; row < 3; row++) {
        for (int column = 0; column < 9; column++) {
            Flow.NameEntryState = NameEntryRecord{};
            // The key's corners are inside it.
            TapKey(75 + 14 * column + (row % 2 ? 12 : 0), 228 + 10 * row + (column % 2 ? 8 : 0));
            ASSERT_EQ(Flow.NameEntryState.length, 1) << row << " " << column;
            typed += Flow.NameEntryState.name[0];
        }
    }
    EXPECT_EQ(typed, u"ABCDEFGHIJKLMNOPQRSTUVWXYZ.");
    // Between two keys nothing is typed.
    Flow.NameEntryState = NameEntryRecord{};
    TapKey(88, 232);
    EXPECT_EQ(Flow.NameEntryState.length, 0);
}

// Every key, the space bar and the delete key, probed at their corners and one pixel beyond each
// edge (the gaps between keys are one pixel wide), over the name "AB".
TEST(NameEntryKeyboard, EveryKeyIncludesItsCornersAndEndsAtItsEdges) {
    enum { Nothing = 0, Space = 1, Delete = 2 };  // a key's act is its character
    StartedGame game;
    StartResults(&game);
    SetEnds({{9, 0, 8}});
    std::vector<test::ButtonArea> keys;
    static const char* const kLabels[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N",
                                          "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z", "."};
    for (int j = 0; j < 3; j++)
        for (int i = 0; i < 9; i++)
            keys.push_back({kLabels[i + 9 * j], 75 + 14 * i, 228 + 10 * j, 87 + 14 * i, 236 + 10 * j,
                            i + 9 * j == 26 ? '.' : 'A' + i + 9 * j});
    keys.push_back({"space", 75, 258, 143, 266, Space});
    keys.push_back({"delete", 145, 258, 171, 266, Delete});
    for (const test::EdgeProbe& p : test::EdgeProbes(keys)) {
        Flow.NameEntryState = NameEntryRecord{};
        Flow.NameEntryState.name[0] = u'A';
        Flow.NameEntryState.name[1] = u'B';
        Flow.NameEntryState.length = 2;
        TapKey(p.x, p.y);
        const NameEntryRecord& n = Flow.NameEntryState;
        int got = n.length == 2 ? Nothing : n.length == 1 ? Delete : n.name[2] == u' ' && n.spaces == 1 ? Space : n.name[2];
        EXPECT_EQ(got, p.act) << p.what << " (" << p.x << ", " << p.y << ")";
        EXPECT_EQ(Flow.GameScreen, VersusMatch) << p.what;
    }
}

// The OK button of the results screens, probed at its corners and one pixel beyond each edge: with
// a name to enter, without a place, and after a two-player match. Only a press inside sets the
// latch, so each point is also reached by sliding from the button's middle before the lift.
TEST(VersusResults, OkIncludesItsCornersAndEndsAtItsEdges) {
    struct Variant {
        const char* what;
        uint8_t mode, screen;
        std::initializer_list<std::array<int, 3>> ends;
    } variants[] = {
        {"name entry", VersusComputer, VersusMatch, {{9, 0, 8}}},
        {"no place", VersusComputer, VersusMatch, {{0, 1, 3}}},
        {"two-player", TwoPlayer, TwoPlayerMatch, {{0, 1, 3}}},
    };
    for (const Variant& v : variants) {
        for (const test::EdgeProbe& p : test::EdgeProbes({{"OK", 41, 261, 64, 285, 1}})) {
            for (bool slide : {false, true}) {
                EXPECT_TRUE(InChild([&] {
                    StartedGame game;
                    StartResults(&game);
                    MatchState.GameMode = v.mode;
                    Flow.GameScreen = v.screen;
                    SetEnds(v.ends);
                    PenDown(slide ? 52 : p.x, slide ? 273 : p.y);
                    MatchResult();
                    const bool latched = CheckClick() == 1;
                    if (latched != (slide || p.act == 1)) {
                        fprintf(stderr, "latch %d after the press\n", (int)latched);
                        return false;
                    }
                    PenMove(p.x, p.y);
                    PenUp(p.x, p.y);
                    MatchResult();
                    const bool left = Flow.GameScreen == TitleMenu;
                    if (left != (p.act == 1)) fprintf(stderr, "screen %d\n", Flow.GameScreen);
                    return left == (p.act == 1) && (left || Flow.GameScreen == v.screen);
                })) << v.what << ", " << p.what << " (" << p.x << ", " << p.y << ")" << (slide ? ", slid to" : "");
            }
        }
    }
}

TEST(NameEntryKeyboard, SpaceDeleteAndOneLetterPerTouch) {
    StartedGame game;
    StartResults(&game);
    SetEnds({{9, 0, 8}});
    TapKey(KeyX(0), KeyY(0));  // A
    TapKey(100, 262);          // space
    TapKey(KeyX(1), KeyY(0));  // B
    EXPECT_EQ(Flow.NameEntryState.length, 3);
    EXPECT_EQ(Flow.NameEntryState.spaces, 1);
    EXPECT_EQ(NameCursorX(), 91);
    TapKey(160, 262);  // delete B
    TapKey(160, 262);  // delete the space
    EXPECT_EQ(Flow.NameEntryState.length, 1);
    EXPECT_EQ(Flow.NameEntryState.spaces, 0);
    EXPECT_EQ(std::u16string((const char16_t*)Flow.NameEntryState.name), u"A  ")
        << "deleted places hold spaces";
    TapKey(160, 262);
    TapKey(160, 262);  // nothing left to delete
    EXPECT_EQ(Flow.NameEntryState.length, 0);
    EXPECT_EQ(Flow.NameEntryState.spaces, 0);

    // A pen held on a key for several ticks adds one letter; lifting and touching again adds another.
    PenDown(KeyX(2), KeyY(1));
    for (int tick = 0; tick < 5; tick++) MatchResult();
    EXPECT_EQ(Flow.NameEntryState.length, 1);
    PenUp(KeyX(2), KeyY(1));
    MatchResult();
    TapKey(KeyX(2), KeyY(1));
    EXPECT_EQ(Flow.NameEntryState.length, 2);
    EXPECT_EQ(Flow.NameEntryState.name[0], u'L');
    EXPECT_EQ(Flow.NameEntryState.name[1], u'L');
}

// OK enters the name at its place, rewrites the file with right check words and opens the title;
// the keyboard is cleared for the next entry.
TEST(NameEntryKeyboard, OkWritesTheTableAndOpensTheTitle) {
    StartedGame game;
    StartResults(&game);
    // 7 x 10000 + 1 x 6000 - 1 x 1000 = 75000: place 3, with 8 : 1 points over 9 ends (ends,
    // winner's and loser's points all differ, so the check word shows a field taken for another).
    SetEnds({{0, 1, 1}, {5, 0, 1}, {9, 0, 7}});
    MatchState.EndCount = 9;
    TapKey(KeyX(6), KeyY(0));  // G
    TapKey(KeyX(8), KeyY(2));  // .
    PenDown(50, 270);
    EXPECT_EQ(CheckClick(), 0);
    MatchResult();
    EXPECT_EQ(CheckClick(), 1) << "the OK button latched on the press";
    EXPECT_EQ(SettingsAndScores.HighScoreTable[3].score, 70000) << "nothing entered while the pen is down";
    PenUp(50, 270);
    MatchResult();
    EXPECT_EQ(Flow.GameScreen, TitleMenu);
    EXPECT_EQ(CheckClick(), 0);
    EXPECT_EQ(Flow.NameEntryState.length, 0);
    EXPECT_EQ(Flow.NameEntryState.name[0], 0);

    const HighScoreEntry& e = SettingsAndScores.HighScoreTable[3];
    EXPECT_EQ(std::u16string((const char16_t*)e.name), u"G.");
    EXPECT_EQ(e.ends, 9);
    EXPECT_EQ(e.winnerPoints, 8);
    EXPECT_EQ(e.loserPoints, 1);
    EXPECT_EQ(e.score, 75000);
    EXPECT_EQ(e.check, 76687);  // 9 x 8 + 1 x 75000 / 97 + 75000 / 89 + 75000 = 72 + 773 + 842 + 75000
    EXPECT_EQ(SettingsAndScores.HighScoreTable[4].score, 70000) << "the lower places moved down";
    EXPECT_EQ(SettingsAndScores.HighScoreTable[9].score, 20000);

    std::vector<unsigned char> bytes = game.dir.Read("data/cl_score.csd");
    ASSERT_EQ(bytes.size(), (size_t)kHighScoreFileBytes);
    HighScoreEntry file[kHighScorePlaces];
    DecodeHighScores(bytes.data(), file);
    for (int i = 0; i < kHighScorePlaces; i++) {
        EXPECT_EQ(file[i].check, test::ExpectedCheck(file[i])) << i;
        EXPECT_EQ(file[i].score, SettingsAndScores.HighScoreTable[i].score) << i;
    }
}

// With no place, OK returns to the title; a release off the button keeps the latch.
TEST(VersusResults, OkWithoutAPlaceLeavesForTheTitle) {
    StartedGame game;
    StartResults(&game);
    SetEnds({{0, 1, 3}});
    PenDown(50, 270);
    MatchResult();
    PenMove(120, 200);
    PenUp(120, 200);
    MatchResult();
    EXPECT_EQ(Flow.GameScreen, VersusMatch);
    EXPECT_EQ(CheckClick(), 1);
    PenDown(45, 265);
    MatchResult();
    PenUp(45, 265);
    MatchResult();
    EXPECT_EQ(Flow.GameScreen, TitleMenu);
    EXPECT_EQ(CheckClick(), 0);
}
