// The results board of a two-player match.
#include "screens/two_player_result.h"

#include "match/match_state.h"
#include "ravlib.h"
#include "shell/assets.h"

// From the title screen.
void RestoreTitleMusic();
void OpenTitle();

TwoPlayerVerdict TwoPlayerVerdictFor(int blueTotal, int redTotal) {
    if (redTotal < blueTotal) return BlueTeamWins;
    if (blueTotal < redTotal) return RedTeamWins;
    return MatchTied;
}

void TeamTotals(int* blueTotal, int* redTotal) {
    int blue = 0, red = 0;
    for (const auto& end : MatchState.EndScores) {
        blue += end[0];
        red += end[1];
    }
    *blueTotal = blue;
    *redTotal = red;
}

static void DrawText(const char16_t* text, int32_t x, int32_t y) {
    uint32_t length = 0;
    while (text[length] != 0) length++;
    DrawCrispFontImage(&ResultsFont, (const WCHAR*)text, length, x, y, 0);
}

static void DrawNumber(int value, int32_t x, int32_t y) {
    WCHAR text[16] = {};
    int length = swprintf16(text, 16, u"%d", value);
    if (length > 0) DrawCrispFontImage(&ResultsFont, text, (uint32_t)length, x, y, 0);
}

void TwoPlayerResult() {
    const MatchStateRecord& m = MatchState;
    DrawBackFrameImage(&ResultsFrames, 120, 160, 0);
    DrawBackFrameImage(&ResultsFrames, 120, 160, 10);
    for (int end = 0; end < kMaxEnds; end++) {
        uint8_t blue = m.EndScores[end][0];
        uint8_t red = m.EndScores[end][1];
        if (blue != 0) {
            DrawBackFrameImage(&ResultsFrames, 8 * (end + 15), 160, blue);
        } else if (red != 0) {
            DrawBackFrameImage(&ResultsFrames, 8 * (end + 15), 176, red);
        }
    }
    int blueTotal, redTotal;
    TeamTotals(&blueTotal, &redTotal);
    DrawNumber(blueTotal, blueTotal < 10 ? 102 : 93, 137);
    DrawNumber(redTotal, 119, 137);
    switch (TwoPlayerVerdictFor(blueTotal, redTotal)) {
        case BlueTeamWins:
            DrawText(u"blue team win.", 65, 167);
            break;
        case RedTeamWins:
            DrawText(u"red team win.", 67, 167);
            break;
        case MatchTied:
            DrawText(u"This game ended", 56, 162);
            DrawText(u"in a tie.", 56, 172);
            break;
    }
    if (CheckMouse() && CheckRectMouse(41, 261, 64, 285)) {
        DrawBackFrameImage(&ResultsFrames, 120, 160, 9);
        SetClickMouse();
    }
    // A release outside the button keeps the latch, as on the versus results board.
    if (CheckClick() && !CheckMouse() && CheckRectMouse(41, 261, 64, 285)) {
        RestoreTitleMusic();
        OpenTitle();
        SetUpMouse();
        return;
    }
    uint16_t* screen = BeginRain();
    RainFullPal(screen, &ResultsPalette, 0, 0);
    EndRain();
}
