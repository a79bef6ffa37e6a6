// The training menu on the large panel: ten lessons, the two-player match and the back button.
#include "screens/match_start.h"
#include "screens/menu_screens.h"
#include "screens/panels.h"
#include "screens/screen_kit.h"
#include "screens/title_menu.h"
#include "stage/assets.h"
#include "stage/match_state.h"
#include "training/lesson.h"
#include "training/lessons_file.h"

namespace {

constexpr int32_t kListX = 120, kListY = 180;
constexpr int kRows = 11;  // rows 1 to 10 are the lessons, row 11 the two-player match
constexpr uint32_t kBackPressedFrame = 12;

constexpr ButtonRect kRowRects[kRows] = {{50, 106, 104, 116}, {50, 119, 99, 130},  {50, 133, 169, 146},
                                         {50, 147, 151, 160}, {50, 162, 108, 175}, {50, 176, 92, 189},
                                         {50, 190, 116, 203}, {50, 205, 94, 217},  {50, 220, 169, 232},
                                         {50, 234, 136, 246}, {50, 248, 114, 260}};
constexpr ButtonRect kBackButton = {150, 267, 188, 278};

// Row 1 to 11 under the last pen position, or 0. A lesson the demonstration cannot carry out is
// not offered: its row is as if it were not there.
int RowUnderPen() {
    for (int k = 1; k <= kRows; k++) {
        if (!PenOn(kRowRects[k - 1])) continue;
        if (k < kRows && !LessonPlayable(k - 1)) return 0;
        return k;
    }
    return 0;
}

}  // namespace

void TrainingMenuTick() {
    DrawBackFrameImage(&Assets.TrainingMenuFrames, kListX, kListY, 0);

    if (CheckMouse()) {
        int row = RowUnderPen();
        if (row != 0) {
            DrawFrameImage(&Assets.TrainingMenuFrames, kListX, kListY, (uint32_t)row);
            DrawFrameImage(&Assets.TrainingMenuFrames, kListX, kListY, (uint32_t)(12 + row));
        } else if (PenOn(kBackButton)) {
            DrawFrameImage(&Assets.TrainingMenuFrames, kListX, kListY, kBackPressedFrame);
        }
        SetClickMouse();
    }

    if (TapComplete()) {
        int row = RowUnderPen();
        if (row != 0 && row < kRows) {
            CloseLargePanel();
            StartTrainingMatch();
            SetUpLesson((uint8_t)(row - 1));
            SetUpMouse();
            return;
        }
        if (row == kRows) {
            MatchState.GameMode = TwoPlayer;
            CloseLargePanel();
            StartTwoPlayerMatch();
            SetUpMouse();
            return;
        }
        if (PenOn(kBackButton)) {
            CloseLargePanel();
            OpenTitle();
            SetUpMouse();
            return;
        }
        SetUpMouse();
    }

    PresentRegion(kLargePanelRegion);
}
