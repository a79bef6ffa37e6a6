// The results board of a two-player match.
#include "screens/two_player_result.h"

#include "match/watching.h"
#include "ravlib.h"
#include "screens/results_board.h"
#include "stage/assets.h"
#include "stage/match_state.h"
#include "stage/online_links.h"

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

void TwoPlayerResult() {
    DrawBackFrameImage(&Assets.ResultsFrames, 120, 160, 0);
    DrawBackFrameImage(&Assets.ResultsFrames, 120, 160, 10);
    DrawResultsEndPoints();
    int blueTotal, redTotal;
    TeamTotals(&blueTotal, &redTotal);
    DrawResultsNumber(blueTotal, blueTotal < 10 ? 102 : 93, 137);
    DrawResultsNumber(redTotal, 119, 137);
    switch (TwoPlayerVerdictFor(blueTotal, redTotal)) {
        case BlueTeamWins:
            DrawResultsText(u"blue team win.", 65, 167);
            break;
        case RedTeamWins:
            DrawResultsText(u"red team win.", 67, 167);
            break;
        case MatchTied:
            DrawResultsText(u"This game ended", 56, 162);
            DrawResultsText(u"in a tie.", 56, 172);
            break;
    }
    // An online match played from a script ends on its board as soon as it is shown.
    if (OnlineLinkAutoPlayed()) {
        PostQuitMessage(0);
        return;
    }
    if (ResultsOkReleased()) {
        // The watch ends on its board.
        if (Watching.active) {
            PostQuitMessage(0);
            return;
        }
        // An online match is over on this device: the connection goes, the game is offline again.
        if (OnlineLinkActive()) OnlineLinkEnd();
        RestoreTitleMusic();
        OpenTitle();
        SetUpMouse();
        return;
    }
    PresentResultsBoard();
}
