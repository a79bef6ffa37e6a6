// Every test starts from what a new process finds: the platform, the library and the game's
// records are put back before each one, so that the whole program runs in one process, in any order.
#include <gtest/gtest.h>

#include "computer/computer_record.h"
#include "files/high_scores.h"
#include "frame.h"
#include "harness.h"
#include "match/delivery.h"
#include "match/match_clock.h"
#include "match/match_points.h"
#include "match/match_state.h"
#include "match/sweeping.h"
#include "rules/running_phase.h"
#include "rules/stone_motion.h"
#include "screens/name_entry.h"
#include "shell/assets.h"
#include "shell/main_loop.h"
#include "shot/in_match_menu.h"
#include "training/lesson.h"
#include "training/lessons_file.h"

namespace {

template <typename... Records>
void Clear(Records&... records) {
    ((records = Records{}), ...);
}

// The game's records, zero as at program start (the match clock is the library's clock).
void ResetGameRecords() {
    Clear(MatchState, GameScreen, RunningScene, ReleaseScene, SweepScene, NameEntryState, NextStoneBlink,
          DemoStep, HandX, HandY, HandStep, DeliveryCapture, TickEvents);
    ResetComputer(&Computer);
    MatchRulesData = BuiltInRulesData();
    for (ScreenTick& tick : ScreenTicks) tick = ScreenTick{};
    for (HighScoreEntry& entry : HighScoreTable) entry = HighScoreEntry{};
    for (Lesson& lesson : LessonTable) lesson = Lesson{};
    MatchClock = GetZulTime;
    // The asset slots point into the asset heap, which the library's reset has destroyed.
    Clear(TitleBarFrames, TitleMenuFrames, LargePanelFrames, TrainingMenuFrames, SmallPanelFrames,
          VersusSetupFrames, ThrowerFrames, StoneFrames, ShotPanelFrames, PowerPanelFrames, PowerPanel2Frames,
          GaugeFrames, AimMarkerFrames, SweepFrames, ResultsFrames);
    Clear(SavedMatchFont, RankingFont, MatchFont, ResultsFont, SheetImage, LoadingPicture);
    Clear(TitleMusicWave, TitleMenuOpenWave, TitleMenuCloseWave, PanelOpenWave, PanelCloseWave,
          MatchMusicWave, MenuButtonWave, MatchPanelOpenWave, MatchPanelCloseWave, ScoreBoardWave,
          GaugeUpWave, GaugeDownWave, StoneSlideWave, StoneHitWave, BrushPressWave, BrushPlayWave,
          ResultsMusicWave, KeyClickWave, EndScoringWave);
    Clear(TitleMusicChannel, TitleMenuOpenChannel, TitleMenuCloseChannel, PanelOpenChannel, PanelCloseChannel,
          MatchMusicChannel, MenuButtonChannel, MatchPanelOpenChannel, MatchPanelCloseChannel,
          ScoreBoardChannel, GaugeUpChannel, GaugeDownChannel, StoneSlideChannel, StoneHitChannel,
          BrushPressChannel, BrushPlayChannel, ResultsMusicChannel, KeyClickChannel, EndScoringChannel);
    Clear(ShotPanelPalette, PowerPanelPalette, ResultsPalette, TitleBarPalette);
}

class FreshState : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override {
        // The library first: its sound output and blocks belong to the platform's.
        RavResetState();
        PlatformReset();
        ResetGameRecords();
    }
};

const bool kRegistered = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new FreshState);
    return true;
}();

}  // namespace
