// The ways into a match from the menus, the new-match reset, the sheet intro, and the title music
// on every way back.
#include "screens/match_start.h"

#include <cstring>

#include "files/saved_match.h"
#include "match/match_logging.h"
#include "match/match_progress.h"
#include "match/panel_transitions.h"
#include "match/watching.h"
#include "rules/match_record.h"
#include "screens/title_menu.h"
#include "stage/animation_loop.h"
#include "stage/assets.h"
#include "stage/flow.h"
#include "stage/match_state.h"
#include "stage/sound_switches.h"

namespace {

// Palette, screen and silence, in that order; 0 (and nothing changed) when the palette cannot be
// read.
int EnterMatchScreen(uint8_t screen) {
    if (!ChangePalette(u"cl_rk.mpf")) return 0;
    Flow.GameScreen = screen;
    StopBGSound();
    return 1;
}

// Ten strips of 32 more rows each: the sheet's last h rows on the top h rows of the screen.
int SheetIntroStep(void* context) {
    int* h = static_cast<int*>(context);
    *h += 32;
    DrawBackPartImage(&Assets.SheetImage, 0, 0, kSheetWidth, *h, 0, kSheetHeight - *h);
    uint16_t* screen = BeginRain();
    RainPartNoPal(screen, 0, 0, kSheetWidth, *h);
    EndRain();
    return *h >= 320;
}

}  // namespace

void StartTwoPlayerMatch() {
    if (!EnterMatchScreen(TwoPlayerMatch)) return;
    // Before any versus set-up or saved-match screen has chosen the ends, a two-player match
    // plays the default number.
    if (MatchState.EndCount < 1 || MatchState.EndCount > kMaxEnds) MatchState.EndCount = kDefaultEndCount;
    NewMatch();
}

void StartTrainingMatch() {
    if (!EnterMatchScreen(TrainingMatch)) return;
    NewMatch();
}

void StartVersusMatch() {
    if (!EnterMatchScreen(VersusMatch)) return;
    NewMatch();
}

void ResumeSavedMatch() {
    // The save was read for the summary; if it has gone or been damaged since, nothing is
    // resumed and the title opens again.
    SavedMatchRecord check;
    if (!ReadSavedMatchFile(&check)) {
        OpenTitle();
        return;
    }
    if (!EnterMatchScreen(VersusMatch)) return;
    ResumeMatch();
}

void ResumeMatch() {
    MatchStateRecord& m = MatchState;
    for (Stone& s : m.Stones) {
        s.inPlay = 0;
        s.moving = 0;
        s.spinFrame = 0.0f;
    }
    std::memset(m.EndScores, 0, sizeof m.EndScores);
    ReadSavedMatch();
    // The match was saved on the human's turn, so the side to deliver is the human's.
    m.TeamToDeliver = TeamForDelivery(m.DeliveryNumber, m.FirstTeam);
    m.HumanTeam = m.TeamToDeliver;
    m.HumanTurn = 1;
    m.SpinSetting = kNoSpin;
    ResetAimAndThrower(MatchState);
    m.BrushPhase = 0.0f;
    BeginMatchLogging(1);
    SheetIntro();
}

void StartWatchedMatch() {
    // The match is thrown with the rules data it was played with.
    LiveMatch.MatchRulesData = Watching.log.setUp.rulesData;
    StartLoggedMatch(Watching.log.setUp);
}

void NewMatch() {
    ResetForNewMatch();
    // A lesson is no match to log.
    if (MatchState.GameMode != Training) BeginMatchLogging(0);
    SheetIntro();
}

void ResetForNewMatch() {
    MatchStateRecord& m = MatchState;
    m.SpinSetting = kNoSpin;
    m.DeliveryNumber = 1;
    m.DeliveryIndex = 0;
    for (Stone& s : m.Stones) {
        s.inPlay = 0;
        s.moving = 0;
        s.spinFrame = 0.0f;
    }
    std::memset(m.EndScores, 0, sizeof m.EndScores);
    m.TeamToDeliver = m.FirstTeam;
    ResetAimAndThrower(MatchState);
    m.BrushPhase = 0.0f;
    m.CurrentEnd = 0;
}

void StartLoggedMatch(const MatchLogSetUp& s) {
    if (!EnterMatchScreen(s.mode == LogVersus ? VersusMatch : TwoPlayerMatch)) return;
    MatchStateRecord& m = MatchState;
    // Computers against each other are shown on the two-player screen, which ends on its board.
    m.GameMode = s.mode == LogVersus ? VersusComputer : TwoPlayer;
    m.EndCount = s.ends;
    m.HumanTeam = s.humanTeam;
    m.FirstTeam = s.firstTeam;
    ResetForNewMatch();
    m.CurrentEnd = s.startEnd;
    m.DeliveryNumber = s.startDelivery;
    m.DeliveryIndex = (uint8_t)(s.startDelivery - 1);
    std::memcpy(m.EndScores, s.scores, sizeof m.EndScores);
    std::memcpy(m.Stones, s.stones, sizeof m.Stones);
    m.TeamToDeliver = TeamForDelivery(m.DeliveryNumber, m.FirstTeam);
    // Whose turn it is, as the computer's turn check or the resumed save leaves it.
    m.HumanTurn = s.resumed || (m.HumanTeam == 0) == (m.FirstTeam == 0) ? 1 : 0;
    SheetIntro();
}

void SheetIntro() {
    PlayMusic(&Assets.MatchMusicChannel);
    int h = 0;
    AnimationLoop(40, SheetIntroStep, &h);
    MatchState.ShotPhase = SetUpPhase;
    MatchState.ViewY = kViewYMax;
    MatchState.ScoreBoardState = 0;
    MatchState.MarkerFrame = 0;
    OpenShotPanel();
}

void RestoreTitleMusic() {
    StopBGSound();
    PlayMusic(&Assets.TitleMusicChannel);
}
