// The menu screens' buttons and transitions: the title menu with its switches, the training
// menu, the versus set-up with the first-team draw, the information page, the saved-match screen
// and the ranking screen, each driven tick by tick with the stylus.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "computer/computer_level.h"
#include "computer/computer_record.h"
#include "edge_probes.h"
#include "files/level_setting.h"
#include "files/saved_match.h"
#include "screens/menu_screens.h"
#include "screens/panels.h"
#include "screens/title_menu.h"
#include "screens_support.h"
#include "stage/assets.h"
#include "stage/first_team_draw.h"
#include "stage/flow.h"
#include "stage/sound_switches.h"
#include "training/lesson.h"
#include "training/lessons_file.h"

using namespace screens_test;
using test::ButtonArea;
using test::EdgeProbe;
using test::EdgeProbes;

namespace {

// Start-up and the title, ready for its first tick.
void StartAtTitle(StartedGame* game) {
    StartGame(game);
    ASSERT_EQ(game->started, 1);
    OpenTitle();
    ASSERT_EQ(Flow.GameScreen, TitleMenu);
}

std::vector<uint16_t> Display() {
    const uint16_t* d = PlatformDisplayPixels();
    return std::vector<uint16_t>(d, d + 240 * 320);
}

// What a screen tick presents: frame base of the set drawn whole at (x, y), the overlays drawn
// over it with their transparent pixels, the region presented through the current palette. The
// rest of the display keeps what it showed. Composed with the library's calls and the frames and
// places the screen is meant to use; it leaves the back buffer to the game's next tick.
struct Region {
    uint32_t x, y;
    int32_t w, h;
};
constexpr Region kTitleMiddle{0, 68, 240, 224};
constexpr Region kSmallPanel{0, 78, 240, 92};

std::vector<uint16_t> Composed(const FrameImage* set, int32_t x, int32_t y, uint32_t base,
                               const std::vector<uint32_t>& overlays, Region region) {
    DrawBackFrameImage(set, x, y, base);
    for (uint32_t frame : overlays) DrawFrameImage(set, x, y, frame);
    uint16_t* screen = BeginRain();
    RainPartNoPal(screen, region.x, region.y, region.w, region.h);
    EndRain();
    return Display();
}

bool QuitWaiting(WPARAM* code) {
    MSG msg;
    if (!PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE) || msg.message != WM_QUIT) return false;
    *code = msg.wParam;
    return true;
}

// The title's buttons (centres of their rectangles).
constexpr int kTrainingX = 211, kTrainingY = 97;
constexpr int kVersusX = 205, kVersusY = 114;
constexpr int kLoadX = 206, kLoadY = 135;
constexpr int kRankingX = 205, kRankingY = 153;
constexpr int kInfoX = 219, kInfoY = 203;

}  // namespace

TEST(TitleMenu, ModeButtonsActOnRelease) {
    struct Case {
        const char* what;
        int x, y;
        uint8_t modeBefore;
        uint8_t screen, mode;
    };
    const Case cases[] = {
        {"training", kTrainingX, kTrainingY, TwoPlayer, TrainingMenu, Training},
        {"training, left edge", 185, 92, TwoPlayer, TrainingMenu, Training},
        {"versus", kVersusX, kVersusY, Training, VersusSetup, VersusComputer},
        {"versus, bottom right corner", 236, 119, Training, VersusSetup, VersusComputer},
        {"saved match, no save: back to the title", kLoadX, kLoadY, Training, TitleMenu, VersusComputer},
        {"ranking leaves the mode", kRankingX, kRankingY, TwoPlayer, RankingScreen, TwoPlayer},
        {"just outside the ranking button", 230, 153, TwoPlayer, TitleMenu, TwoPlayer},
        {"nowhere", 120, 40, Training, TitleMenu, Training},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(InChild([&] {
            StartedGame game;
            StartAtTitle(&game);
            MatchState.GameMode = c.modeBefore;
            MatchState.EndCount = 3;
            PenDown(c.x, c.y);
            RunScreenTick();
            // Nothing happens while the pen is down; the latch is set wherever it is.
            bool ok = Flow.GameScreen == TitleMenu && CheckClick() == 1;
            PenUp(c.x, c.y);
            RunScreenTick();
            ok = ok && Flow.GameScreen == c.screen && MatchState.GameMode == c.mode && CheckClick() == 0;
            if (c.screen == VersusSetup) ok = ok && MatchState.EndCount == 7;
            if (!ok)
                fprintf(stderr, "screen %d mode %d latch %d\n", Flow.GameScreen, MatchState.GameMode,
                        CheckClick());
            return ok;
        })) << c.what;
    }
}

// Every rectangle of the title, probed at its four corners and one pixel beyond each edge. The
// music switch's four rectangles overlap: a point outside one of them may be inside another.
TEST(TitleMenu, EveryRectangleIncludesItsCornersAndEndsAtItsEdges) {
    enum Act { Nothing, TrainingAct, VersusAct, LoadAct, RankingAct, QuitAct, InfoAct, EffectsAct, MusicAct };
    static const char* const kActNames[] = {"nothing", "training", "versus",  "saved match", "ranking",
                                            "quit",    "info",     "effects", "music"};
    const std::vector<ButtonArea> areas = {
        {"training", 185, 92, 237, 102, TrainingAct}, {"versus", 175, 109, 236, 119, VersusAct},
        {"saved match", 174, 130, 238, 140, LoadAct}, {"ranking", 181, 148, 229, 159, RankingAct},
        {"quit", 0, 236, 33, 270, QuitAct},           {"info", 205, 194, 233, 212, InfoAct},
        {"effects", 77, 117, 139, 141, EffectsAct},   {"music 1", 51, 135, 75, 154, MusicAct},
        {"music 2", 42, 144, 64, 164, MusicAct},      {"music 3", 36, 161, 54, 175, MusicAct},
        {"music 4", 29, 172, 48, 196, MusicAct},
    };
    for (const EdgeProbe& p : EdgeProbes(areas)) {
        const bool acted = InChild([&] {
            StartedGame game;
            StartAtTitle(&game);
            MatchState.GameMode = Training;
            const uint8_t effects = GetEffectsOn(), music = GetMusicOn();
            int got = Nothing;
            PenDown(p.x, p.y);
            RunScreenTick();
            WPARAM code = 0;
            if (Flow.GameScreen == InfoPage) {
                got = InfoAct;
            } else {
                PenUp(p.x, p.y);
                RunScreenTick();
                if (QuitWaiting(&code))
                    got = QuitAct;
                else if (Flow.GameScreen == TrainingMenu)
                    got = TrainingAct;
                else if (Flow.GameScreen == VersusSetup)
                    got = VersusAct;
                else if (Flow.GameScreen == RankingScreen)
                    got = RankingAct;
                else if (Flow.GameScreen == TitleMenu && MatchState.GameMode == VersusComputer)
                    got = LoadAct;  // no saved match: back on the title in the versus mode
                else if (GetEffectsOn() != effects)
                    got = EffectsAct;
                else if (GetMusicOn() != music)
                    got = MusicAct;
            }
            if (got != p.act) fprintf(stderr, "got %s, want %s\n", kActNames[got], kActNames[p.act]);
            return got == p.act;
        });
        EXPECT_TRUE(acted) << p.what << " (" << p.x << ", " << p.y << ")";
    }
}

TEST(TitleMenu, SlidingOffAButtonDoesNothing) {
    StartedGame game;
    StartAtTitle(&game);
    RunScreenTick();
    const std::vector<uint16_t> menu = Display();
    PenDown(kTrainingX, kTrainingY);
    RunScreenTick();
    std::vector<uint16_t> pressed = Display();
    RunScreenTick();  // held: the pressed image every tick
    EXPECT_EQ(Display(), pressed);
    PenMove(120, 40);
    PenUp(120, 40);
    RunScreenTick();
    EXPECT_EQ(Flow.GameScreen, TitleMenu);
    EXPECT_EQ(CheckClick(), 0);
    EXPECT_NE(menu, pressed);
    EXPECT_EQ(Display(), menu);  // the pressed image is gone: the menu alone again
}

TEST(TitleMenu, InformationButtonActsOnThePenDown) {
    StartedGame game;
    StartAtTitle(&game);
    PenDown(kInfoX, kInfoY);
    RunScreenTick();
    EXPECT_EQ(Flow.GameScreen, InfoPage);
    EXPECT_EQ(CheckClick(), 0);  // the latch is not touched
    // The pen still held when the page's first tick runs counts as a touch there.
    RunScreenTick();
    EXPECT_EQ(Flow.GameScreen, TitleMenu);

    // Lifted during the animations, the page waits for a new touch and leaves on its pen-down.
    PenDown(kInfoX, kInfoY);
    RunScreenTick();
    PenUp(kInfoX, kInfoY);
    RunScreenTick();
    RunScreenTick();
    EXPECT_EQ(Flow.GameScreen, InfoPage);
    PenDown(10, 300);
    RunScreenTick();
    EXPECT_EQ(Flow.GameScreen, TitleMenu);
}

TEST(TitleMenu, SwitchesFlipOnReleaseWithoutPressedImage) {
    StartedGame game;
    StartAtTitle(&game);
    RunScreenTick();
    std::vector<uint16_t> before = Display();
    PenDown(100, 130);
    RunScreenTick();
    EXPECT_EQ(Display(), before);  // no pressed image
    EXPECT_EQ(GetEffectsOn(), 1);
    PenUp(100, 130);
    RunScreenTick();
    EXPECT_EQ(GetEffectsOn(), 0);
    EXPECT_EQ(game.dir.Read("data/cl_gm.cgd"), (std::vector<unsigned char>{0, 1}));
    // The menu with the effects-off mark (frame 14) over it, in the middle region.
    const std::vector<uint16_t> effectsOff = Display();
    EXPECT_EQ(effectsOff, Composed(&Assets.TitleMenuFrames, 120, 180, 9, {14}, kTitleMiddle));
    EXPECT_NE(effectsOff, before);
    EXPECT_EQ(Flow.GameScreen, TitleMenu);

    // Each of the music switch's four rectangles, at a corner.
    const int corners[4][2] = {{51, 135}, {64, 164}, {36, 175}, {48, 196}};
    uint8_t expected = 0;
    for (const auto& p : corners) {
        Tap(p[0], p[1]);
        EXPECT_EQ(GetMusicOn(), expected) << p[0] << "," << p[1];
        EXPECT_EQ(game.dir.Read("data/cl_gm.cgd"), (std::vector<unsigned char>{0, expected}));
        // The music-off mark (frame 15) joins the effects-off mark while the music is off.
        const std::vector<uint16_t> shown = Display();
        EXPECT_EQ(shown, Composed(&Assets.TitleMenuFrames, 120, 180, 9,
                                  expected == 0 ? std::vector<uint32_t>{14, 15} : std::vector<uint32_t>{14},
                                  kTitleMiddle))
            << p[0] << "," << p[1];
        expected = (uint8_t)(1 - expected);
    }
    Tap(100, 130);
    EXPECT_EQ(GetEffectsOn(), 1);
    EXPECT_EQ(Flow.GameScreen, TitleMenu);
}

TEST(TitleMenu, QuitClosesTheTitleThenPostsQuitWithZero) {
    StartedGame game;
    StartAtTitle(&game);
    int64_t before = GetZulTime();
    Tap(16, 253);
    WPARAM code = 99;
    ASSERT_TRUE(QuitWaiting(&code));
    EXPECT_EQ(code, 0u);
    EXPECT_GE(GetZulTime() - before, 10 * 41);  // the ten closing frames ran first
    EXPECT_EQ(MainLoop(), 0);
}

TEST(TrainingMenu, RowsAndBack) {
    struct Case {
        const char* what;
        int x, y;
        uint8_t screen, mode;
        int lesson;  // -1: none
    };
    const Case cases[] = {
        {"row 1: lesson 0", 60, 110, TrainingMatch, Training, 0},
        {"row 3: lesson 2", 160, 140, TrainingMatch, Training, 2},
        {"row 10: lesson 9", 136, 246, TrainingMatch, Training, 9},
        {"row 11: two players", 100, 255, TwoPlayerMatch, TwoPlayer, -1},
        {"back", 170, 272, TitleMenu, Training, -1},
        {"beside row 2", 110, 125, TrainingMenu, Training, -1},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(InChild([&] {
            StartedGame game;
            StartAtTitle(&game);
            Tap(kTrainingX, kTrainingY);
            if (Flow.GameScreen != TrainingMenu || MatchState.GameMode != Training) return false;
            MatchState.CurrentLesson = 77;
            Tap(c.x, c.y);
            const MatchStateRecord& m = MatchState;
            bool ok = Flow.GameScreen == c.screen && m.GameMode == c.mode && CheckClick() == 0;
            if (c.lesson >= 0) {
                // The match started (sheet intro, shot panel) and the lesson was laid out.
                ok = ok && m.CurrentLesson == c.lesson && m.ShotPhase == SetUpPhase && m.ViewY == 1655.0f &&
                     m.DeliveryNumber >= 5;
            }
            // A two-player match started before any set-up plays the default 7 ends.
            if (c.screen == TwoPlayerMatch) ok = ok && m.EndCount == 7 && m.DeliveryNumber == 1;
            if (!ok)
                fprintf(stderr, "screen %d mode %d lesson %d\n", Flow.GameScreen, m.GameMode,
                        m.CurrentLesson);
            return ok;
        })) << c.what;
    }
}

// The eleven rows and the back button at their corners and one pixel beyond each edge; rows 3
// and 4 share an edge (146 and 147), the others leave a gap between them. The act of a row is
// its number: a lesson row starts lesson (row - 1).
TEST(TrainingMenu, EveryRowIncludesItsCornersAndEndsAtItsEdges) {
    constexpr int kTwoPlayerRow = 11, kBack = 12;
    const std::vector<ButtonArea> areas = {
        {"row 1", 50, 106, 104, 116, 1},
        {"row 2", 50, 119, 99, 130, 2},
        {"row 3", 50, 133, 169, 146, 3},
        {"row 4", 50, 147, 151, 160, 4},
        {"row 5", 50, 162, 108, 175, 5},
        {"row 6", 50, 176, 92, 189, 6},
        {"row 7", 50, 190, 116, 203, 7},
        {"row 8", 50, 205, 94, 217, 8},
        {"row 9", 50, 220, 169, 232, 9},
        {"row 10", 50, 234, 136, 246, 10},
        {"row 11", 50, 248, 114, 260, kTwoPlayerRow},
        {"back", 150, 267, 188, 278, kBack},
    };
    for (const EdgeProbe& p : EdgeProbes(areas)) {
        const bool acted = InChild([&] {
            StartedGame game;
            StartAtTitle(&game);
            Tap(kTrainingX, kTrainingY);
            if (Flow.GameScreen != TrainingMenu) return false;
            Tap(p.x, p.y);
            int got = 0;
            if (Flow.GameScreen == TrainingMatch)
                got = MatchState.CurrentLesson + 1;
            else if (Flow.GameScreen == TwoPlayerMatch)
                got = kTwoPlayerRow;
            else if (Flow.GameScreen == TitleMenu)
                got = kBack;
            if (got != p.act) fprintf(stderr, "got %d, want %d\n", got, p.act);
            return got == p.act;
        });
        EXPECT_TRUE(acted) << p.what << " (" << p.x << ", " << p.y << ")";
    }
}

TEST(TrainingMenu, ALessonTheDemonstrationCannotPlayIsNotOffered) {
    StartedGame game;
    StartAtTitle(&game);
    Tap(kTrainingX, kTrainingY);
    ASSERT_EQ(Flow.GameScreen, TrainingMenu);
    Lessons.LessonTable[3].power = 0.0f;  // never met by the gauge
    PenDown(60, 153);
    RunScreenTick();
    PenUp(60, 153);
    RunScreenTick();
    EXPECT_EQ(Flow.GameScreen, TrainingMenu);
    EXPECT_EQ(CheckClick(), 0);
    Tap(60, 168);  // row 5 still plays
    EXPECT_EQ(Flow.GameScreen, TrainingMatch);
    EXPECT_EQ(MatchState.CurrentLesson, 4);
}

TEST(VersusSetup, EndsStayWithinThreeToTenAndTeamArrowsFlip) {
    StartedGame game;
    StartAtTitle(&game);
    Tap(kVersusX, kVersusY);
    ASSERT_EQ(Flow.GameScreen, VersusSetup);
    EXPECT_EQ(MatchState.EndCount, 7);
    for (int i = 0; i < 5; i++) Tap(102, 87);
    EXPECT_EQ(MatchState.EndCount, 10);
    for (int i = 0; i < 10; i++) Tap(102, 95);
    EXPECT_EQ(MatchState.EndCount, 3);
    Tap(97, 92);  // the fewer-ends arrow's corner
    EXPECT_EQ(MatchState.EndCount, 3);
    Tap(108, 84);  // the more-ends arrow's corner
    EXPECT_EQ(MatchState.EndCount, 4);

    EXPECT_EQ(MatchState.HumanTeam, 0);
    std::vector<uint16_t> blue = Display();
    Tap(210, 108);
    EXPECT_EQ(MatchState.HumanTeam, 1);
    // The dialog with its LEVEL row (frame 23), four ends (frame 2), the Red mark (frame 13) and
    // NORMAL (frame 19), in the small-panel region.
    const std::vector<uint16_t> red = Display();
    EXPECT_EQ(red, Composed(&Assets.VersusSetupFrames, 120, 124, 0, {23, 2, 13, 19}, kSmallPanel));
    EXPECT_NE(red, blue);
    Tap(210, 115);
    EXPECT_EQ(MatchState.HumanTeam, 0);
    EXPECT_EQ(Display(), blue);

    // BACK returns to the title; the ends chosen stay for a two-player match.
    Tap(150, 152);
    EXPECT_EQ(Flow.GameScreen, TitleMenu);
    Tap(kTrainingX, kTrainingY);
    Tap(100, 255);
    EXPECT_EQ(Flow.GameScreen, TwoPlayerMatch);
    EXPECT_EQ(MatchState.EndCount, 4);
}

// The set-up's six buttons at their corners and one pixel beyond each edge; the two ends arrows
// share an edge (rows 91 and 92), and so do the two team arrows (rows 111 and 112).
TEST(VersusSetup, EveryButtonIncludesItsCornersAndEndsAtItsEdges) {
    enum Act { Nothing, MoreEnds, FewerEnds, TeamFlip, Back, Ok };
    static const char* const kActNames[] = {"nothing", "more ends", "fewer ends", "team", "back", "ok"};
    const std::vector<ButtonArea> areas = {
        {"more ends", 97, 84, 108, 91, MoreEnds},  {"fewer ends", 97, 92, 108, 98, FewerEnds},
        {"team up", 205, 104, 216, 111, TeamFlip}, {"team down", 205, 112, 216, 118, TeamFlip},
        {"back", 138, 148, 176, 157, Back},        {"ok", 189, 147, 213, 157, Ok},
    };
    for (const EdgeProbe& p : EdgeProbes(areas)) {
        const bool acted = InChild([&] {
            StartedGame game;
            StartAtTitle(&game);
            Tap(kVersusX, kVersusY);
            if (Flow.GameScreen != VersusSetup || MatchState.EndCount != 7 || MatchState.HumanTeam != 0)
                return false;
            Tap(p.x, p.y);
            int got = Nothing;
            if (Flow.GameScreen == TitleMenu)
                got = Back;
            else if (Flow.GameScreen == VersusMatch)
                got = Ok;
            else if (MatchState.EndCount == 8)
                got = MoreEnds;
            else if (MatchState.EndCount == 6)
                got = FewerEnds;
            else if (MatchState.HumanTeam == 1)
                got = TeamFlip;
            if (got != p.act) fprintf(stderr, "got %s, want %s\n", kActNames[got], kActNames[p.act]);
            return got == p.act;
        });
        EXPECT_TRUE(acted) << p.what << " (" << p.x << ", " << p.y << ")";
    }
}

// The LEVEL row's two arrows at their corners and one pixel beyond each edge (they share rows
// 152 and 153); the level starts at NORMAL, the harder arrow makes it HARD, the easier EASY.
TEST(VersusSetup, LevelArrowsIncludeTheirCornersAndEndAtTheirEdges) {
    enum Act { Nothing, Harder, Easier };
    const std::vector<ButtonArea> areas = {{"harder", 99, 145, 110, 152, Harder},
                                           {"easier", 99, 153, 110, 159, Easier}};
    for (const EdgeProbe& p : EdgeProbes(areas)) {
        const bool acted = InChild([&] {
            StartedGame game;
            StartAtTitle(&game);
            Tap(kVersusX, kVersusY);
            if (Flow.GameScreen != VersusSetup || Computer.level != LevelNormal) return false;
            Tap(p.x, p.y);
            int got = Computer.level == LevelHard ? Harder : Computer.level == LevelEasy ? Easier : Nothing;
            bool stayed =
                Flow.GameScreen == VersusSetup && MatchState.EndCount == 7 && MatchState.HumanTeam == 0;
            if (got != p.act || !stayed) fprintf(stderr, "got %d, want %d\n", got, p.act);
            return got == p.act && stayed;
        });
        EXPECT_TRUE(acted) << p.what << " (" << p.x << ", " << p.y << ")";
    }
}

// The level stops at EASY and HARD, shows its name, and every change is written at once.
TEST(VersusSetup, LevelStopsAtBothEndsAndIsWrittenAtOnce) {
    StartedGame game;
    StartAtTitle(&game);
    Tap(kVersusX, kVersusY);
    ASSERT_EQ(Flow.GameScreen, VersusSetup);
    EXPECT_FALSE(std::filesystem::exists(game.dir.path / "data" / "cl_lv.cgd"));
    EXPECT_EQ(Computer.level, LevelNormal);
    Tap(104, 148);
    EXPECT_EQ(Computer.level, LevelHard);
    EXPECT_EQ(game.dir.Read("data/cl_lv.cgd"), (std::vector<unsigned char>{'L', 'V', 2}));
    std::vector<uint16_t> hard = Display();
    Tap(104, 148);
    EXPECT_EQ(Computer.level, LevelHard);
    EXPECT_EQ(Display(), hard);
    Tap(104, 156);
    EXPECT_EQ(Computer.level, LevelNormal);
    EXPECT_EQ(game.dir.Read("data/cl_lv.cgd"), (std::vector<unsigned char>{'L', 'V', 1}));
    std::vector<uint16_t> normal = Display();
    EXPECT_NE(normal, hard);
    Tap(104, 156);
    EXPECT_EQ(Computer.level, LevelEasy);
    EXPECT_EQ(game.dir.Read("data/cl_lv.cgd"), (std::vector<unsigned char>{'L', 'V', 0}));
    std::vector<uint16_t> easy = Display();
    EXPECT_NE(easy, normal);
    EXPECT_NE(easy, hard);
    Tap(104, 156);
    EXPECT_EQ(Computer.level, LevelEasy);
    EXPECT_EQ(Display(), easy);
    Tap(104, 148);
    EXPECT_EQ(Display(), normal);
    // The two-byte settings file is not touched.
    EXPECT_EQ(game.dir.Read("data/cl_gm.cgd").size(), 2u);
}

// The remembered level is read at start-up; anything but exactly a level file plays NORMAL.
TEST(VersusSetup, RememberedLevelIsReadAtStartUp) {
    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;  // empty: no file
        uint8_t level;
    };
    const Case cases[] = {
        {"no file", {}, LevelNormal},
        {"EASY", {'L', 'V', 0}, LevelEasy},
        {"NORMAL", {'L', 'V', 1}, LevelNormal},
        {"HARD", {'L', 'V', 2}, LevelHard},
        {"a level out of range", {'L', 'V', 3}, LevelNormal},
        {"short", {'L', 'V'}, LevelNormal},
        {"long", {'L', 'V', 2, 0}, LevelNormal},
        {"wrong mark", {'L', 'W', 2}, LevelNormal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(InChild([&] {
            StartedGame game;
            CopyGameFolder(game.dir);
            if (!c.bytes.empty()) game.dir.Write("data/cl_lv.cgd", c.bytes);
            game.window = OpenGameWindow(game.dir);
            RegisterScreenTicks();
            testing::internal::CaptureStderr();
            int started = StartUp(game.window);
            std::string messages = testing::internal::GetCapturedStderr();
            // A missing or refused level file is no failure and shows no message.
            bool ok =
                started == 1 && Computer.level == c.level && messages.find("cl_lv") == std::string::npos;
            if (!ok)
                fprintf(stderr, "started %d, level %d, messages:\n%s\n", started, Computer.level,
                        messages.c_str());
            return ok;
        }));
    }
}

TEST(VersusSetup, FirstTeamDrawFramesAndResult) {
    StartedGame game;
    StartGame(&game, true);
    ASSERT_EQ(game.started, 1);
    OpenTitle();
    Tap(kVersusX, kVersusY);
    ASSERT_EQ(Flow.GameScreen, VersusSetup);
    for (int run = 0; run < 4; run++) {
        SCOPED_TRACE(run);
        uint8_t before = MatchState.FirstTeam;
        int64_t start = MarkTimerNow();
        FirstTeamDraw();
        int64_t took = GetZulTime() - start;
        // The same generator, seeded with the same clock value as the draw.
        RandomState random;
        RandomSeed(&random, (UINT)start);
        int interval = 20 + RandomNext(&random) % 10, frames = 0;
        int64_t expected = 1001;  // the held picture
        for (;;) {
            frames++;
            expected += interval + 1;  // a frame comes when more than the interval has passed
            interval += interval / 10;
            if (interval > 500) break;
        }
        EXPECT_GE(frames, 32);
        EXPECT_LE(frames, 37);
        EXPECT_EQ(took, expected);
        // One flip after every frame but the last: the mark shown last is the draw.
        EXPECT_EQ(MatchState.FirstTeam, (uint8_t)(before ^ ((frames - 1) & 1)));
        // The frameless draw the match tool and online play take gives the same team.
        EXPECT_EQ(DrawnFirstTeam((uint32_t)start, before), MatchState.FirstTeam);
        ZulSleep(7);
    }
}

TEST(VersusSetup, OkDrawsTheFirstTeamAndStartsTheMatch) {
    StartedGame game;
    StartAtTitle(&game);
    Tap(kVersusX, kVersusY);
    Tap(102, 95);   // 6 ends
    Tap(210, 108);  // Red
    Tap(200, 152);
    const MatchStateRecord& m = MatchState;
    EXPECT_EQ(Flow.GameScreen, VersusMatch);
    EXPECT_EQ(m.GameMode, VersusComputer);
    EXPECT_EQ(m.EndCount, 6);
    EXPECT_EQ(m.HumanTeam, 1);
    EXPECT_EQ(m.TeamToDeliver, m.FirstTeam);
    EXPECT_EQ(m.HumanTurn, m.FirstTeam == m.HumanTeam ? 1 : 0);
    EXPECT_EQ(m.ShotPhase, SetUpPhase);
    EXPECT_EQ(m.ViewY, 1655.0f);
    EXPECT_EQ(m.DeliveryNumber, 1);
    EXPECT_EQ(m.CurrentEnd, 0);
    EXPECT_EQ(CheckClick(), 0);
}

TEST(SavedMatchScreen, SummaryBackAndResume) {
    StartedGame game;
    StartAtTitle(&game);
    // A save made in the third end before its fifth delivery, Red to deliver.
    MatchStateRecord& m = MatchState;
    m.EndCount = 5;
    m.CurrentEnd = 2;
    m.FirstTeam = 0;
    m.DeliveryNumber = 5;
    m.Stones[0] = Stone{1, 0, 119.0f, 1700.0f, 0, 0, 0, 0, 12.5f, 1, 0};
    m.EndScores[1][0] = 3;
    WriteSavedMatch();
    std::memset(&m, 0, sizeof m);

    Tap(kLoadX, kLoadY);
    ASSERT_EQ(Flow.GameScreen, LoadMatchScreen);
    EXPECT_EQ(m.EndCount, 7);
    std::vector<uint16_t> summary = Display();
    RunScreenTick();  // the screen draws nothing
    EXPECT_EQ(Display(), summary);
    Tap(120, 100);  // neither button
    EXPECT_EQ(Flow.GameScreen, LoadMatchScreen);
    Tap(150, 155);
    EXPECT_EQ(Flow.GameScreen, TitleMenu);

    Tap(kLoadX, kLoadY);
    ASSERT_EQ(Flow.GameScreen, LoadMatchScreen);
    Tap(190, 155);
    EXPECT_EQ(Flow.GameScreen, VersusMatch);
    EXPECT_EQ(m.GameMode, VersusComputer);
    EXPECT_EQ(m.EndCount, 5);
    EXPECT_EQ(m.CurrentEnd, 2);
    EXPECT_EQ(m.DeliveryNumber, 5);
    EXPECT_EQ(m.HumanTeam, 0);  // delivery 5 with Blue first is Blue's
    EXPECT_EQ(m.Stones[0].inPlay, 1);
    EXPECT_EQ(m.Stones[0].spinFrame, 12.5f);
    EXPECT_EQ(m.EndScores[1][0], 3);
    EXPECT_EQ(m.ShotPhase, SetUpPhase);
}

// BACK and OK of the saved-match screen at their corners and one pixel beyond each edge (the
// columns 174 to 176 between them belong to neither).
TEST(SavedMatchScreen, BothButtonsIncludeTheirCornersAndEndAtTheirEdges) {
    enum Act { Nothing, Back, Resume };
    static const char* const kActNames[] = {"nothing", "back", "resume"};
    const std::vector<ButtonArea> areas = {{"back", 135, 147, 173, 163, Back},
                                           {"ok", 177, 147, 201, 163, Resume}};
    for (const EdgeProbe& p : EdgeProbes(areas)) {
        const bool acted = InChild([&] {
            StartedGame game;
            StartAtTitle(&game);
            MatchState.EndCount = 5;
            MatchState.DeliveryNumber = 3;
            WriteSavedMatch();
            Tap(kLoadX, kLoadY);
            if (Flow.GameScreen != LoadMatchScreen) return false;
            Tap(p.x, p.y);
            int got = Nothing;
            if (Flow.GameScreen == TitleMenu)
                got = Back;
            else if (Flow.GameScreen == VersusMatch)
                got = Resume;
            if (got != p.act) fprintf(stderr, "got %s, want %s\n", kActNames[got], kActNames[p.act]);
            return got == p.act;
        });
        EXPECT_TRUE(acted) << p.what << " (" << p.x << ", " << p.y << ")";
    }
}

TEST(SavedMatchScreen, DamagedSaveShowsNoData) {
    StartedGame game;
    StartAtTitle(&game);
    MatchState.EndCount = 7;
    MatchState.DeliveryNumber = 3;
    WriteSavedMatch();
    std::vector<unsigned char> bytes = game.dir.Read("data/save.csd");
    float twoHundred = 200.5f;
    std::memcpy(&bytes[24], &twoHundred, 4);  // 200 ends
    game.dir.Write("data/save.csd", bytes);
    int64_t before = GetZulTime();
    Tap(kLoadX, kLoadY);
    EXPECT_EQ(Flow.GameScreen, TitleMenu);
    EXPECT_GE(GetZulTime() - before, 1000);  // the message held for a second
    EXPECT_EQ(MatchState.EndCount, 7);
}

TEST(RankingScreen, LeavesOnThePenDown) {
    StartedGame game;
    StartAtTitle(&game);
    Tap(kRankingX, kRankingY);
    ASSERT_EQ(Flow.GameScreen, RankingScreen);
    RunScreenTick();
    std::vector<uint16_t> shown = Display();
    for (int i = 0; i < 14; i++) RunScreenTick();
    EXPECT_EQ(Display(), shown);  // the prompt shows 15 ticks
    RunScreenTick();
    std::vector<uint16_t> hidden = Display();
    // The shown table is the hidden one with the prompt over it: "Click screen to menu." at
    // (105, 84) in colour 34, spacing 1, in the large-panel region.
    DrawFontImage(&Assets.RankingFont, u"Click screen to menu.", 21, 105, 84, 34, 1);
    uint16_t* screen = BeginRain();
    RainPartNoPal(screen, 0, 68, 240, 224);
    EndRain();
    EXPECT_EQ(Display(), shown);
    EXPECT_NE(hidden, shown);
    for (int i = 0; i < 15; i++) RunScreenTick();
    EXPECT_EQ(Display(), hidden);  // and is off for 16
    RunScreenTick();
    EXPECT_EQ(Display(), shown);
    PenDown(5, 5);
    RunScreenTick();
    EXPECT_EQ(Flow.GameScreen, TitleMenu);
    EXPECT_EQ(CheckClick(), 0);
}
