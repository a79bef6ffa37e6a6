// The ranking screen: the high-score table on the large panel; any touch returns to the title.
#include "files/high_scores.h"
#include "files/settings_and_scores.h"
#include "screens/menu_screens.h"
#include "screens/panels.h"
#include "screens/screen_kit.h"
#include "screens/title_menu.h"
#include "stage/assets.h"
#include "stage/flow.h"

namespace {

constexpr uint8_t kPromptColour = 34, kEvenPlaceColour = 197, kOddPlaceColour = 102;

// A number in "%d" (or a format of two), cut to the characters its column has room for.
void DrawNumberText(const WCHAR* text, int length, uint32_t room, int32_t x, int32_t y, uint8_t colour) {
    uint32_t shown = length < 0 ? 0 : (uint32_t)length;
    if (shown > room) shown = room;
    DrawFontImage(&Assets.RankingFont, text, shown, x, y, colour, 1);
}

}  // namespace

void RankingTick() {
    if (CheckMouse()) {
        CloseLargePanel();
        OpenTitle();
        SetUpMouse();
        return;
    }
    DrawBackFrameImage(&Assets.LargePanelFrames, 120, 180, 8);
    if (Flow.RankingBlink < 15)
        DrawFontImage(&Assets.RankingFont, u"Click screen to menu.", 21, 105, 84, kPromptColour, 1);
    Flow.RankingBlink += 1;
    if (Flow.RankingBlink > 30) Flow.RankingBlink = 0;

    for (int i = 0; i < kHighScorePlaces; i++) {
        const HighScoreEntry& e = SettingsAndScores.HighScoreTable[i];
        uint8_t colour = i % 2 == 0 ? kEvenPlaceColour : kOddPlaceColour;
        DrawFontImage(&Assets.RankingFont, e.name, kHighScoreNameChars, 64, 107 + 18 * i, colour, 1);
        WCHAR text[32];
        int32_t y = 114 + 18 * i;
        int n = swprintf16(text, 32, u"%d", (int)e.ends);
        DrawNumberText(text, n, 2, 64, y, colour);
        n = swprintf16(text, 32, u"%d : %d", (int)e.winnerPoints, (int)e.loserPoints);
        DrawNumberText(text, n, 7, 103, y, colour);
        n = swprintf16(text, 32, u"%d", (int)e.score);
        DrawNumberText(text, n, 6, 160, y, colour);
    }
    PresentRegion(kLargePanelRegion);
}
