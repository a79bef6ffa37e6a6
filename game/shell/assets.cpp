// Storage of the game's asset slots; zero at program start, filled by the loaders at start-up.
#include "shell/assets.h"

FrameImage TitleBarFrames, TitleMenuFrames, LargePanelFrames, TrainingMenuFrames, SmallPanelFrames,
    VersusSetupFrames;
FontImage SavedMatchFont, RankingFont;
Wave TitleMusicWave, TitleMenuOpenWave, TitleMenuCloseWave, PanelOpenWave, PanelCloseWave;
SoundChannel TitleMusicChannel, TitleMenuOpenChannel, TitleMenuCloseChannel, PanelOpenChannel, PanelCloseChannel;

FrameImage ThrowerFrames, StoneFrames, ShotPanelFrames, PowerPanelFrames, PowerPanel2Frames, GaugeFrames,
    AimMarkerFrames, SweepFrames, ResultsFrames;
Image SheetImage;
FontImage MatchFont, ResultsFont;
Wave MatchMusicWave, MenuButtonWave, MatchPanelOpenWave, MatchPanelCloseWave, ScoreBoardWave, GaugeUpWave,
    GaugeDownWave, StoneSlideWave, StoneHitWave, BrushPressWave, BrushPlayWave, ResultsMusicWave, KeyClickWave,
    EndScoringWave;
SoundChannel MatchMusicChannel, MenuButtonChannel, MatchPanelOpenChannel, MatchPanelCloseChannel,
    ScoreBoardChannel, GaugeUpChannel, GaugeDownChannel, StoneSlideChannel, StoneHitChannel, BrushPressChannel,
    BrushPlayChannel, ResultsMusicChannel, KeyClickChannel, EndScoringChannel;

Palette ShotPanelPalette, PowerPanelPalette, ResultsPalette, TitleBarPalette;
Image LoadingPicture;
