// The results board of a match against the computer.
#include "screens/match_result.h"

#include "match/match_state.h"
#include "ravlib.h"
#include "files/high_scores.h"
#include "screens/match_start.h"
#include "screens/name_entry.h"
#include "screens/title_menu.h"
#include "screens/two_player_result.h"
#include "shell/assets.h"

namespace {

constexpr int32_t kPlaceX = 88, kPlaceY = 179;
constexpr int32_t kMessageX = 71, kMessageY = 194;
constexpr int32_t kScoreY = 163;

void DrawText(const char16_t* text, int32_t x, int32_t y) {
    uint32_t length = 0;
    while (text[length] != 0) length++;
    DrawCrispFontImage(&ResultsFont, (const WCHAR*)text, length, x, y, 0);
}

void DrawNumber(int value, int32_t x, int32_t y) {
    WCHAR text[16] = {};
    int length = swprintf16(text, 16, u"%d", value);
    if (length > 0) DrawCrispFontImage(&ResultsFont, text, (uint32_t)length, x, y, 0);
}

void DrawEndPoints() {
    const MatchStateRecord& m = MatchState;
    for (int end = 0; end < kMaxEnds; end++) {
        uint8_t blue = m.EndScores[end][0];
        uint8_t red = m.EndScores[end][1];
        if (blue != 0) {
            DrawBackFrameImage(&ResultsFrames, 8 * (end + 15), 160, blue);
        } else if (red != 0) {
            DrawBackFrameImage(&ResultsFrames, 8 * (end + 15), 176, red);
        }
    }
}

// The score with its three trailing zeros and no leading zeros.
void DrawScore(int32_t score) {
    DrawText(u"0", 193, kScoreY);
    DrawText(u"0", 184, kScoreY);
    DrawText(u"0", 175, kScoreY);
    if (score >= 100000) DrawNumber(score / 100000, 148, kScoreY);
    if (score >= 10000) DrawNumber(score / 10000 % 10, 157, kScoreY);
    if (score >= 1000) DrawNumber(score / 1000 % 10, 166, kScoreY);
}

void PresentResults() {
    uint16_t* screen = BeginRain();
    RainFullPal(screen, &ResultsPalette, 0, 0);
    EndRain();
}

}  // namespace

int32_t VersusScore() {
    const MatchStateRecord& m = MatchState;
    int own = m.HumanTeam != 0 ? 1 : 0;
    int32_t sum = 0;
    for (int end = 0; end < kMaxEnds; end++) {
        int difference = (int)m.EndScores[end][own] - (int)m.EndScores[end][1 - own];
        sum += difference * (end + 1) * 1000;
    }
    return sum < 0 ? 0 : sum;
}

void MatchResult() {
    const MatchStateRecord& m = MatchState;
    if (m.GameMode == TwoPlayer) {
        TwoPlayerResult();
        return;
    }
    DrawBackFrameImage(&ResultsFrames, 120, 160, 0);
    DrawEndPoints();
    int blueTotal, redTotal;
    TeamTotals(&blueTotal, &redTotal);
    int32_t score = VersusScore();
    DrawNumber(blueTotal, blueTotal < 10 ? 102 : 93, 137);
    DrawNumber(redTotal, 119, 137);
    DrawScore(score);

    if (score > 0) {
        int own = m.HumanTeam != 0 ? redTotal : blueTotal;
        int place = RankOfScore(score, (uint8_t)own);
        if (place < kHighScorePlaces) {
            if (place == 0) {
                DrawText(u"best", kPlaceX, kPlaceY);
            } else {
                DrawNumber(place, kPlaceX, kPlaceY);
            }
            int high = blueTotal > redTotal ? blueTotal : redTotal;
            int low = blueTotal > redTotal ? redTotal : blueTotal;
            if (NameEntry(place, m.EndCount, (uint8_t)high, (uint8_t)low, score)) PresentResults();
            return;
        }
        DrawText(u"amateur", kPlaceX, kPlaceY);
    } else {
        DrawText(u"try again", kPlaceX, kPlaceY);
    }
    DrawText(u"next time...", kMessageX, kMessageY);

    if (CheckMouse() && CheckRectMouse(41, 261, 64, 285)) {
        DrawBackFrameImage(&ResultsFrames, 120, 160, 9);
        SetClickMouse();
    }
    // A release outside the button keeps the latch.
    if (CheckClick() && !CheckMouse() && CheckRectMouse(41, 261, 64, 285)) {
        RestoreTitleMusic();
        OpenTitle();
        SetUpMouse();
        return;
    }
    PresentResults();
}
