// Every test starts from what a new process finds: the platform, the library and the game's
// records are put back before each one, so that the whole program runs in one process, in any order.
#include <gtest/gtest.h>

#include <cstring>

#include "computer/computer_record.h"
#include "files/settings_and_scores.h"
#include "frame.h"
#include "harness.h"
#include "match/match_logging.h"
#include "match/watching.h"
#include "online/online_match.h"
#include "stage/assets.h"
#include "stage/flow.h"
#include "stage/game_options.h"
#include "stage/match_state.h"
#include "stage/online_links.h"
#include "stage/sound_switches.h"
#include "training/lesson.h"

namespace {

// The game's records as at program start.
void ResetGameRecords() {
    ResetLiveMatch();
    ResetFlow();
    ResetLessons();
    ResetSettingsAndScores();
    ResetSoundSwitches();
    ResetGameOptions();
    ResetMatchLogging();
    ResetWatching();
    ResetOnline();
    ResetOnlineLinks();
    ResetComputer(&Computer);
    // The asset slots point into the asset heap, which the library's reset has destroyed.
    ResetAssets();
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
