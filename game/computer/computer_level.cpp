// The dispatch from a level to its chooser.
#include "computer/computer_level.h"

#include "computer/computer_record.h"
#include "computer/easy_shot.h"
#include "computer/hard_search.h"
#include "computer/shot_selection.h"
#include "rules/sheet_math.h"
#include "stage/match_state.h"

// Routes a level byte to the easy, hard or normal chooser, on a record handed in or on the live
// match, and loads the shot a live chooser left in Computer.shot into MatchState, so the choice
// has to come first.
const char* LevelName(uint8_t level) {
    switch (level) {
        case LevelEasy:
            return "EASY";
        case LevelNormal:
            return "NORMAL";
        case LevelHard:
            return "HARD";
        default:
            return nullptr;
    }
}

void ChooseLevelShot(uint8_t level, const MatchStateRecord& m, int64_t clock, const HardSearch& search,
                     ComputerChoice* choice) {
    if (level == LevelEasy) {
        ChooseEasyShot(m, clock, choice);
    } else if (level == LevelHard) {
        ChooseHardShot(m, clock, search, choice);
    } else {
        ChooseComputerShot(m, clock, choice);
    }
}

void ChooseLevelShot(uint8_t level) {
    if (level == LevelEasy) {
        ChooseEasyShot();
    } else if (level == LevelHard) {
        ChooseHardShot();
    } else {
        ChooseComputerShot();
    }
}

void LoadComputerShot() {
    MatchStateRecord& m = MatchState;
    m.SpinSetting = Computer.shot.spin;
    m.LineEndY = kTargetLineY;
    // The line ends on the fixed row kTargetLineY, not at aimY, so its x is worked out from both
    // aim coordinates.
    m.LineEndX = LineEndXForAim(Computer.shot.aimX, Computer.shot.aimY);
    m.ShotPower = Computer.shot.power;
}
