// The game's asset slots: one library record for each picture, frame set, font, palette, sound
// and sound channel the program loads, named by role, in one record.
#pragma once

#include "ravlib.h"

struct AssetRecord {
    // Title group
    FrameImage TitleBarFrames;      // "cl_int_tb.msf"
    FrameImage TitleMenuFrames;     // "cl_int_m.msf"
    FrameImage LargePanelFrames;    // "cl_sc.msf"
    FrameImage TrainingMenuFrames;  // "cl_trn.msf"
    FrameImage SmallPanelFrames;    // "cl_cd.msf"
    FrameImage VersusSetupFrames;   // "cl_end.msf"
    FontImage SavedMatchFont;       // "cl_int_ft.mff"
    FontImage RankingFont;          // "cl_rk_ft.mff", title copy
    Wave TitleMusicWave, TitleMenuOpenWave, TitleMenuCloseWave, PanelOpenWave, PanelCloseWave;
    SoundChannel TitleMusicChannel, TitleMenuOpenChannel, TitleMenuCloseChannel, PanelOpenChannel,
        PanelCloseChannel;

    // Match group
    FrameImage ThrowerFrames;      // "cl_pl.msf"
    FrameImage StoneFrames;        // "cl_stn.msf"
    FrameImage ShotPanelFrames;    // "cl_sp.msf": in-match menu, spin, score board
    FrameImage PowerPanelFrames;   // "cl_dv_1.msf"
    FrameImage PowerPanel2Frames;  // "cl_dv_2.msf"
    FrameImage GaugeFrames;        // "cl_dv_3.msf"
    FrameImage AimMarkerFrames;    // "cl_pnt.msf"
    FrameImage SweepFrames;        // "cl_rk_mn.msf": sweeping controls, sweepers, banners
    FrameImage ResultsFrames;      // "cl_gmov.msf"
    Image SheetImage;              // "cl_rk.mif", 240 x 1975
    FontImage MatchFont;           // "cl_rk_ft.mff", match copy
    FontImage ResultsFont;         // "cl_gmov_ft.mff"
    Wave MatchMusicWave, MenuButtonWave, MatchPanelOpenWave, MatchPanelCloseWave, ScoreBoardWave, GaugeUpWave,
        GaugeDownWave, StoneSlideWave, StoneHitWave, BrushPressWave, BrushPlayWave, ResultsMusicWave,
        KeyClickWave, EndScoringWave;
    SoundChannel MatchMusicChannel, MenuButtonChannel, MatchPanelOpenChannel, MatchPanelCloseChannel,
        ScoreBoardChannel, GaugeUpChannel, GaugeDownChannel, StoneSlideChannel, StoneHitChannel,
        BrushPressChannel, BrushPlayChannel, ResultsMusicChannel, KeyClickChannel, EndScoringChannel;

    // Palette records shown with the Rain calls that take a palette
    Palette ShotPanelPalette;   // "cl_sp.mpf"
    Palette PowerPanelPalette;  // "cl_dv.mpf"
    Palette ResultsPalette;     // "cl_gmov.mpf"
    Palette TitleBarPalette;    // "cl_int_tb.mpf"

    // Only during start-up: the two-cell loading indicator "qv_int1_ld.mif", and the logo
    // animation "qv_int1.msf" (38 frames at 100 ms with the logo sound).
    Image LoadingPicture;
    FrameImage LogoFrames;
};
extern AssetRecord Assets;

// Assets as at program start. The slots point into the library's asset heap: they are reset
// with it, after the library's own reset.
void ResetAssets();
