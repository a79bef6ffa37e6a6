// Starting a match from the menus: the match palette, the screen, the new-match reset and the
// sheet's scroll-in that opens the first shot panel; and the title music on the way back.
#pragma once

#include "codec/match_log.h"

void StartTwoPlayerMatch();
// The caller then lays out the lesson.
void StartTrainingMatch();
// The caller then runs the computer's turn check.
void StartVersusMatch();
// Resumes the saved match; with no usable save the title opens again instead.
void ResumeSavedMatch();
// Resets the stones and the delivery, loads the save, gives the human the side to deliver and
// runs the sheet intro.
void ResumeMatch();

// Resets the match state for its first end, begins its match log, then runs the sheet intro.
void NewMatch();
// The resets alone.
void ResetForNewMatch();
// The match a log starts (watching it): its screen, its ends, teams and starting position, the
// sheet intro.
void StartLoggedMatch(const MatchLogSetUp& setUp);
// The match of the log being watched (Watching), thrown with the rules data it was played with.
void StartWatchedMatch();
// The end of the sheet slides in from the top; the first delivery's shot panel then opens.
void SheetIntro();

// Stops the background slot and starts the title music (gated by the music switch).
void RestoreTitleMusic();
