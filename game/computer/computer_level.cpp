// The level record and the dispatch from a level to its chooser.
#include "computer/computer_level.h"

#include "computer/easy_shot.h"
#include "computer/hard_search.h"
#include "computer/shot_selection.h"
#include "match/match_state.h"
#include "rules/sheet_math.h"

uint8_t ComputerLevel = LevelNormal;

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
    m.SpinSetting = ComputerShot.spin;
    m.LineEndY = kTargetLineY;
    m.LineEndX = LineEndXForAim(ComputerShot.aimX, ComputerShot.aimY);
    m.ShotPower = ComputerShot.power;
}
