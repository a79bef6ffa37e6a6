// Drawing shared by the two results boards.
#include "screens/results_board.h"

#include "ravlib.h"
#include "stage/assets.h"
#include "stage/match_state.h"

// Draws the parts both results boards share into the back buffer, where they stay unseen until
// PresentResultsBoard puts the whole screen up through the results palette, so that call follows
// the drawing.
void DrawResultsText(const char16_t* text, int32_t x, int32_t y) {
    uint32_t length = 0;
    while (text[length] != 0) length++;
    DrawCrispFontImage(&Assets.ResultsFont, (const WCHAR*)text, length, x, y, 0);
}

void DrawResultsNumber(int value, int32_t x, int32_t y) {
    WCHAR text[16] = {};
    int length = swprintf16(text, 16, u"%d", value);
    if (length > 0) DrawCrispFontImage(&Assets.ResultsFont, text, (uint32_t)length, x, y, 0);
}

void DrawResultsEndPoints() {
    const MatchStateRecord& m = MatchState;
    for (int end = 0; end < kMaxEnds; end++) {
        uint8_t blue = m.EndScores[end][0];
        uint8_t red = m.EndScores[end][1];
        // Blue is tested first, so an end draws one team's points at most. The points themselves
        // pick the frame, and the column moves 8 pixels per end: index 0 at x 120, index 1 at 128.
        if (blue != 0) {
            DrawBackFrameImage(&Assets.ResultsFrames, 8 * (end + 15), 160, blue);
        } else if (red != 0) {
            DrawBackFrameImage(&Assets.ResultsFrames, 8 * (end + 15), 176, red);
        }
    }
}

void PresentResultsBoard() {
    uint16_t* screen = BeginRain();
    RainFullPal(screen, &Assets.ResultsPalette, 0, 0);
    EndRain();
}

int ResultsOkReleased() {
    if (CheckMouse() && CheckRectMouse(41, 261, 64, 285)) {
        DrawBackFrameImage(&Assets.ResultsFrames, 120, 160, 9);
        SetClickMouse();
    }
    return CheckClick() && !CheckMouse() && CheckRectMouse(41, 261, 64, 285);
}
