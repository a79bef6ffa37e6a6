// The results board of a match against the computer.
#include "screens/match_result.h"

#include "files/high_scores.h"
#include "match/watching.h"
#include "ravlib.h"
#include "screens/match_start.h"
#include "screens/name_entry.h"
#include "screens/results_board.h"
#include "screens/title_menu.h"
#include "screens/two_player_result.h"
#include "stage/assets.h"
#include "stage/match_state.h"

namespace {

// Scores a finished match against the computer and draws its board. The weighted score from
// VersusScore decides the path: a positive score is ranked, and a place in the table leads to name
// entry unless the match is being watched. The other outcomes show a message over the dimmed
// keyboard and wait for OK. Two-player matches are handed to their own board at the start.
constexpr int32_t kPlaceX = 88, kPlaceY = 179;
constexpr int32_t kMessageX = 71, kMessageY = 194;
constexpr int32_t kScoreY = 163;
constexpr uint32_t kInactiveKeyboardFrame = 11;

// The score with its three trailing zeros and no leading zeros.
void DrawScore(int32_t score) {
    // The zeros can be fixed because VersusScore returns whole thousands; a score of 0 shows as
    // "000".
    DrawResultsText(u"0", 193, kScoreY);
    DrawResultsText(u"0", 184, kScoreY);
    DrawResultsText(u"0", 175, kScoreY);
    // Digits sit 9 pixels apart and higher places stay blank: 45000 draws 4 at 157 and 5 at 166.
    if (score >= 100000) DrawResultsNumber(score / 100000, 148, kScoreY);
    if (score >= 10000) DrawResultsNumber(score / 10000 % 10, 157, kScoreY);
    if (score >= 1000) DrawResultsNumber(score / 1000 % 10, 166, kScoreY);
}

// No name can be entered: the keyboard is shown dimmed.
void DrawNoPlace() {
    DrawBackFrameImage(&Assets.ResultsFrames, 120, 160, kInactiveKeyboardFrame);
    DrawResultsText(u"next time...", kMessageX, kMessageY);
}

}  // namespace

int32_t VersusScore() {
    const MatchStateRecord& m = MatchState;
    int own = m.HumanTeam != 0 ? 1 : 0;
    int32_t sum = 0;
    for (int end = 0; end < kMaxEnds; end++) {
        // Later ends weigh more: winning the third end by 2 adds 6000, and losing the fourth by 1
        // takes off 4000, leaving 2000.
        int difference = (int)m.EndScores[end][own] - (int)m.EndScores[end][1 - own];
        sum += difference * (end + 1) * 1000;
    }
    // A losing sum becomes 0, which MatchResult treats as unranked.
    return sum < 0 ? 0 : sum;
}

void MatchResult() {
    const MatchStateRecord& m = MatchState;
    if (m.GameMode == TwoPlayer) {
        TwoPlayerResult();
        return;
    }
    DrawBackFrameImage(&Assets.ResultsFrames, 120, 160, 0);
    DrawResultsEndPoints();
    int blueTotal, redTotal;
    TeamTotals(&blueTotal, &redTotal);
    int32_t score = VersusScore();
    // A two-digit total starts one digit further left, so its units stay in the same column.
    DrawResultsNumber(blueTotal, blueTotal < 10 ? 102 : 93, 137);
    DrawResultsNumber(redTotal, 119, 137);
    DrawScore(score);

    if (score > 0) {
        int own = m.HumanTeam != 0 ? redTotal : blueTotal;
        int place = RankOfScore(score, (uint8_t)own);
        if (place < kHighScorePlaces) {
            // Places count from 0: the top one is shown as a word, and place 1 prints as 1.
            if (place == 0) {
                DrawResultsText(u"best", kPlaceX, kPlaceY);
            } else {
                DrawResultsNumber(place, kPlaceX, kPlaceY);
            }
            // The table entry takes the totals as higher and lower, whichever colour won.
            int high = blueTotal > redTotal ? blueTotal : redTotal;
            int low = blueTotal > redTotal ? redTotal : blueTotal;
            if (!Watching.active) {
                // This path returns before the OK check below; the board is presented only when
                // NameEntry returns nonzero.
                if (NameEntry(place, m.EndCount, (uint8_t)high, (uint8_t)low, score)) PresentResultsBoard();
                return;
            }
            // A watched match enters no name and writes no score: the place, the keyboard dimmed.
            DrawBackFrameImage(&Assets.ResultsFrames, 120, 160, kInactiveKeyboardFrame);
        } else {
            DrawResultsText(u"amateur", kPlaceX, kPlaceY);
            DrawNoPlace();
        }
    } else {
        DrawResultsText(u"try again", kPlaceX, kPlaceY);
        DrawNoPlace();
    }

    if (ResultsOkReleased()) {
        // The watch ends on its board.
        if (Watching.active) {
            // Only posts the quit message, so the return is needed to keep the title from opening.
            PostQuitMessage(0);
            return;
        }
        RestoreTitleMusic();
        OpenTitle();
        SetUpMouse();
        return;
    }
    // Reached only while the board stays up; presenting it after OK would draw it over the title.
    PresentResultsBoard();
}
