// The game's asset slots: one library record for each picture, frame set, font, palette, sound
// and sound channel the program loads at start-up, named by role.
#pragma once

#include "ravlib.h"

// Title group
extern FrameImage TitleBarFrames;      // "cl_int_tb.msf"
extern FrameImage TitleMenuFrames;     // "cl_int_m.msf"
extern FrameImage LargePanelFrames;    // "cl_sc.msf"
extern FrameImage TrainingMenuFrames;  // "cl_trn.msf"
extern FrameImage SmallPanelFrames;    // "cl_cd.msf"
extern FrameImage VersusSetupFrames;   // "cl_end.msf"
extern FontImage SavedMatchFont;       // "cl_int_ft.mff"
extern FontImage RankingFont;          // "cl_rk_ft.mff", title copy
extern Wave TitleMusicWave, TitleMenuOpenWave, TitleMenuCloseWave, PanelOpenWave, PanelCloseWave;
extern SoundChannel TitleMusicChannel, TitleMenuOpenChannel, TitleMenuCloseChannel, PanelOpenChannel,
    PanelCloseChannel;

// Match group
extern FrameImage ThrowerFrames;      // "cl_pl.msf"
extern FrameImage StoneFrames;        // "cl_stn.msf"
extern FrameImage ShotPanelFrames;    // "cl_sp.msf": in-match menu, spin, score board
extern FrameImage PowerPanelFrames;   // "cl_dv_1.msf"
extern FrameImage PowerPanel2Frames;  // "cl_dv_2.msf"
extern FrameImage GaugeFrames;        // "cl_dv_3.msf"
extern FrameImage AimMarkerFrames;    // "cl_pnt.msf"
extern FrameImage SweepFrames;        // "cl_rk_mn.msf": sweeping controls, sweepers, banners
extern FrameImage ResultsFrames;      // "cl_gmov.msf"
extern Image SheetImage;              // "cl_rk.mif", 240 x 1975
extern FontImage MatchFont;           // "cl_rk_ft.mff", match copy
extern FontImage ResultsFont;         // "cl_gmov_ft.mff"
extern Wave MatchMusicWave, MenuButtonWave, MatchPanelOpenWave, MatchPanelCloseWave, ScoreBoardWave,
    GaugeUpWave, GaugeDownWave, StoneSlideWave, StoneHitWave, BrushPressWave, BrushPlayWave, ResultsMusicWave,
    KeyClickWave, EndScoringWave;
extern SoundChannel MatchMusicChannel, MenuButtonChannel, MatchPanelOpenChannel, MatchPanelCloseChannel,
    ScoreBoardChannel, GaugeUpChannel, GaugeDownChannel, StoneSlideChannel, StoneHitChannel, BrushPressChannel,
    BrushPlayChannel, ResultsMusicChannel, KeyClickChannel, EndScoringChannel;

// Palette records shown with the Rain calls that take a palette
extern Palette ShotPanelPalette;   // "cl_sp.mpf"
extern Palette PowerPanelPalette;  // "cl_dv.mpf"
extern Palette ResultsPalette;     // "cl_gmov.mpf"
extern Palette TitleBarPalette;    // "cl_int_tb.mpf"

// Only during start-up: the two-cell loading indicator "qv_int1_ld.mif".
extern Image LoadingPicture;
