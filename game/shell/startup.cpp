// The start-up sequence, in its fixed order: the install path and the heap budget of every asset,
// the heap and the load buffer, the display, keys and clock, the logo intro, the speaker, the data
// files, the palettes and both asset groups with their blinking indicators, the title music. A
// failed fatal step ends it at once.
#include "shell/startup.h"

#include "files/high_scores.h"
#include "files/level_setting.h"
#include "files/settings.h"
#include "match/match_points.h"
#include "stage/animation_loop.h"
#include "stage/assets.h"
#include "stage/flow.h"
#include "stage/sound_switches.h"
#include "training/lessons_file.h"

namespace {

// Every asset the program loads, announced once for each time it is loaded. "gm_rk_mv.mwf" is
// announced but never loaded: its need is the heap's reserve.
void AnnounceAssets() {
    // These lists must keep step with LoadTitleAssets and LoadGameAssets: an asset added there
    // needs its name here too, or the heap is budgeted without it.
    static const WCHAR* const kFrameSets[] = {
        u"cl_int_tb.msf", u"cl_int_m.msf", u"cl_sc.msf",  u"cl_trn.msf",   u"cl_cd.msf",
        u"cl_end.msf",    u"cl_pl.msf",    u"cl_stn.msf", u"cl_sp.msf",    u"cl_dv_1.msf",
        u"cl_dv_2.msf",   u"cl_dv_3.msf",  u"cl_pnt.msf", u"cl_rk_mn.msf", u"cl_gmov.msf"};
    // cl_rk_ft.mff stands twice because each asset group loads its own copy, into RankingFont and
    // MatchFont.
    static const WCHAR* const kFonts[] = {u"cl_int_ft.mff", u"cl_rk_ft.mff", u"cl_rk_ft.mff",
                                          u"cl_gmov_ft.mff"};
    static const WCHAR* const kSounds[] = {
        u"int_bk.mwf",   u"int_m_af.mwf", u"int_m_ut.mwf",   u"scr_af.mwf",   u"scr_ut.mwf",
        u"gm_bk.mwf",    u"gm_rk_mv.mwf", u"gm_mn.mwf",      u"gm_m_af.mwf",  u"gm_m_ut.mwf",
        u"gm_scr.mwf",   u"gm_gg_up.mwf", u"gm_gg_down.mwf", u"gm_st_mv.mwf", u"gm_st_coll.mwf",
        u"gm_br_ps.mwf", u"gm_br_pl.mwf", u"gmov_bk.mwf",    u"gmov_tj.mwf",  u"check_pnt.mwf"};
    for (const WCHAR* name : kFrameSets) CheckMSF(name);
    CheckMIF(u"cl_rk.mif", 0);
    for (const WCHAR* name : kFonts) CheckMFF(name);
    for (const WCHAR* name : kSounds) CheckMWF(name);
    // The loading picture and the logo frames belong to neither group, but they come out of the
    // same heap.
    CheckMIF(u"qv_int1_ld.mif", 0);
    CheckMSF(u"qv_int1.msf");
}

void PresentIndicator() {
    uint16_t* screen = BeginRain();
    RainPartNoPal(screen, 86, 259, 74, 14);
    EndRain();
}

// Between two loads; no messages are pumped. Between redraws it costs one clock reading.
void TitleIndicatorTick() {
    // The timer is asked only between loads, so a load longer than 200 ms holds the blink until it
    // ends. The cell flips between 0 and 1 for the next redraw.
    if (!TimerMainManager(200)) return;
    DrawBackImage(&Assets.LoadingPicture, 86, 259, Flow.TitleIndicatorCell);
    Flow.TitleIndicatorCell ^= 1;
    PresentIndicator();
}

// The slower blink of the match group, with a cell byte of its own; the picture comes from the
// caller and must stay loaded until the group is done.
void MatchIndicatorTick(const Image* loading) {
    if (!TimerMainManager(500)) return;
    DrawBackImage(loading, 86, 259, Flow.MatchIndicatorCell);
    Flow.MatchIndicatorCell ^= 1;
    PresentIndicator();
}

// One load of an asset group.
enum class AssetKind { FrameSet, Picture, Font, Sound, Channel };
// The kind alone tells what slot really points to. Build steps with the typed helpers below, which
// keep the two matched; a wrong pair would make LoadStep cast to the wrong type.
struct AssetStep {
    AssetKind kind;
    const WCHAR* name;
    void* slot;
    Wave* wave;  // the wave a channel is bound to
};

// Passes on the library's answer, which the callers read as failure when it is 0. A channel step
// has no file: it binds its slot to the wave named in the step.
int LoadStep(const AssetStep& step) {
    switch (step.kind) {
        case AssetKind::FrameSet:
            return LoadMSF(step.name, static_cast<FrameImage*>(step.slot));
        case AssetKind::Picture:
            return LoadMIF(step.name, static_cast<Image*>(step.slot), 0);
        case AssetKind::Font:
            return LoadMFF(step.name, static_cast<FontImage*>(step.slot));
        case AssetKind::Sound:
            return LoadMWF(step.name, static_cast<Wave*>(step.slot));
        case AssetKind::Channel:
            return InitSound(static_cast<SoundChannel*>(step.slot), step.wave);
    }
    return 0;
}

AssetStep FrameSet(const WCHAR* name, FrameImage* slot) { return {AssetKind::FrameSet, name, slot, nullptr}; }
AssetStep Picture(const WCHAR* name, Image* slot) { return {AssetKind::Picture, name, slot, nullptr}; }
AssetStep Font(const WCHAR* name, FontImage* slot) { return {AssetKind::Font, name, slot, nullptr}; }
AssetStep Sound(const WCHAR* name, Wave* slot) { return {AssetKind::Sound, name, slot, nullptr}; }
AssetStep Channel(SoundChannel* slot, Wave* wave) { return {AssetKind::Channel, nullptr, slot, wave}; }

}  // namespace

// The sound path is put together by hand as the install path plus the file's name. Both loops stop
// at 259 characters, which leaves the last of the 260 places for the terminator.
void LogoIntro() {
    WCHAR soundPath[260];
    GetDirPath(soundPath);
    size_t n = 0;
    while (n < 259 && soundPath[n] != 0) n++;
    for (const WCHAR* p = u"\\sound\\qv_int1.mwf"; *p != 0 && n < 259; p++) soundPath[n++] = *p;
    soundPath[n] = 0;

    // Without the frames or the palette the intro is skipped, not fatal: nothing is returned, and
    // StartUp goes on with the next step.
    if (!LoadMSF(u"qv_int1.msf", &Assets.LogoFrames)) return;
    if (!ChangePalette(u"qv_int1.mpf")) return;
    RainClear(0);
    // Asynchronous, so the call returns at once and the animation runs while the sound plays.
    sndPlaySoundW(soundPath, SND_ASYNC);

    uint32_t k = 1;
    // 38 frames at 100 ms make about 3.8 seconds. k runs 1 to 10, then 0, and round again, a cycle
    // of 11, so the last frame shown has k at 5.
    for (int shown = 0; shown < 38;) {
        if (TimerMainManager(100)) {
            // Frame 0 is laid down first each time, so that nothing of the previous frame k is
            // left under the new one. Frame 11 goes to a place of its own lower on the screen.
            DrawBackFrameImage(&Assets.LogoFrames, 120, 111, 0);
            DrawBackFrameImage(&Assets.LogoFrames, 120, 111, k);
            k = k + 1 > 10 ? 0 : k + 1;
            DrawBackFrameImage(&Assets.LogoFrames, 120, 303, 11);
            uint16_t* screen = BeginRain();
            RainFullNoPal(screen, 0, 0);
            EndRain();
            shown++;
            continue;
        }
        MSG taken;
        PumpResult pumped = PumpMessage(&taken);
        // PumpMessage has posted the quit message again, so only the intro ends here. The
        // remaining start-up steps still run, and the main loop then meets the message and ends
        // the program.
        if (pumped == PumpQuit) break;
        // taken is filled only when a message was dispatched, so the outcome is tested before its
        // contents are read. A tap or a key press skips the rest of the intro.
        if (pumped == PumpDispatched && (taken.message == WM_LBUTTONDOWN || taken.message == WM_KEYDOWN))
            break;
    }
    // A null name stops the sound, which may still be playing when the intro was skipped.
    sndPlaySoundW(nullptr, 0);
}

int LoadTitleAssets() {
    // The steps run in the order listed. Waves stand ahead of channels, so each channel is bound
    // to a wave that is already loaded.
    const AssetStep steps[] = {
        FrameSet(u"cl_int_tb.msf", &Assets.TitleBarFrames),
        FrameSet(u"cl_int_m.msf", &Assets.TitleMenuFrames),
        FrameSet(u"cl_sc.msf", &Assets.LargePanelFrames),
        FrameSet(u"cl_trn.msf", &Assets.TrainingMenuFrames),
        FrameSet(u"cl_cd.msf", &Assets.SmallPanelFrames),
        FrameSet(u"cl_end.msf", &Assets.VersusSetupFrames),
        Font(u"cl_int_ft.mff", &Assets.SavedMatchFont),
        Font(u"cl_rk_ft.mff", &Assets.RankingFont),
        Sound(u"int_bk.mwf", &Assets.TitleMusicWave),
        Sound(u"int_m_af.mwf", &Assets.TitleMenuOpenWave),
        Sound(u"int_m_ut.mwf", &Assets.TitleMenuCloseWave),
        Sound(u"scr_af.mwf", &Assets.PanelOpenWave),
        Sound(u"scr_ut.mwf", &Assets.PanelCloseWave),
        Channel(&Assets.TitleMusicChannel, &Assets.TitleMusicWave),
        Channel(&Assets.TitleMenuOpenChannel, &Assets.TitleMenuOpenWave),
        Channel(&Assets.TitleMenuCloseChannel, &Assets.TitleMenuCloseWave),
        Channel(&Assets.PanelOpenChannel, &Assets.PanelOpenWave),
        Channel(&Assets.PanelCloseChannel, &Assets.PanelCloseWave),
    };
    for (const AssetStep& step : steps) {
        // The first failure ends the group. Slots filled before it stay filled; StartUp passes the
        // 0 on and the program ends.
        if (!LoadStep(step)) return 0;
        TitleIndicatorTick();
    }
    return 1;
}

int LoadGameAssets(const Image* loading) {
    // Waves come before their channels here too; keep that order when adding a sound.
    const AssetStep steps[] = {
        FrameSet(u"cl_pl.msf", &Assets.ThrowerFrames),
        FrameSet(u"cl_stn.msf", &Assets.StoneFrames),
        FrameSet(u"cl_sp.msf", &Assets.ShotPanelFrames),
        FrameSet(u"cl_dv_1.msf", &Assets.PowerPanelFrames),
        FrameSet(u"cl_dv_2.msf", &Assets.PowerPanel2Frames),
        FrameSet(u"cl_dv_3.msf", &Assets.GaugeFrames),
        FrameSet(u"cl_pnt.msf", &Assets.AimMarkerFrames),
        FrameSet(u"cl_rk_mn.msf", &Assets.SweepFrames),
        FrameSet(u"cl_gmov.msf", &Assets.ResultsFrames),
        Picture(u"cl_rk.mif", &Assets.SheetImage),
        Font(u"cl_rk_ft.mff", &Assets.MatchFont),
        Font(u"cl_gmov_ft.mff", &Assets.ResultsFont),
        Sound(u"gm_bk.mwf", &Assets.MatchMusicWave),
        Sound(u"gm_mn.mwf", &Assets.MenuButtonWave),
        Sound(u"gm_m_af.mwf", &Assets.MatchPanelOpenWave),
        Sound(u"gm_m_ut.mwf", &Assets.MatchPanelCloseWave),
        Sound(u"gm_scr.mwf", &Assets.ScoreBoardWave),
        Sound(u"gm_gg_up.mwf", &Assets.GaugeUpWave),
        Sound(u"gm_gg_down.mwf", &Assets.GaugeDownWave),
        Sound(u"gm_st_mv.mwf", &Assets.StoneSlideWave),
        Sound(u"gm_st_coll.mwf", &Assets.StoneHitWave),
        Sound(u"gm_br_ps.mwf", &Assets.BrushPressWave),
        Sound(u"gm_br_pl.mwf", &Assets.BrushPlayWave),
        Sound(u"gmov_bk.mwf", &Assets.ResultsMusicWave),
        Sound(u"gmov_tj.mwf", &Assets.KeyClickWave),
        Sound(u"check_pnt.mwf", &Assets.EndScoringWave),
        Channel(&Assets.MatchMusicChannel, &Assets.MatchMusicWave),
        Channel(&Assets.MenuButtonChannel, &Assets.MenuButtonWave),
        Channel(&Assets.MatchPanelOpenChannel, &Assets.MatchPanelOpenWave),
        Channel(&Assets.MatchPanelCloseChannel, &Assets.MatchPanelCloseWave),
        Channel(&Assets.ScoreBoardChannel, &Assets.ScoreBoardWave),
        Channel(&Assets.GaugeUpChannel, &Assets.GaugeUpWave),
        Channel(&Assets.GaugeDownChannel, &Assets.GaugeDownWave),
        Channel(&Assets.StoneSlideChannel, &Assets.StoneSlideWave),
        Channel(&Assets.StoneHitChannel, &Assets.StoneHitWave),
        Channel(&Assets.BrushPressChannel, &Assets.BrushPressWave),
        Channel(&Assets.BrushPlayChannel, &Assets.BrushPlayWave),
        Channel(&Assets.ResultsMusicChannel, &Assets.ResultsMusicWave),
        Channel(&Assets.KeyClickChannel, &Assets.KeyClickWave),
        Channel(&Assets.EndScoringChannel, &Assets.EndScoringWave),
    };
    for (const AssetStep& step : steps) {
        if (!LoadStep(step)) return 0;
        MatchIndicatorTick(loading);
    }
    // Comes after the loop, so it runs only when every slot of the match group has been loaded.
    FillRulesDataFromArt();
    return 1;
}

// The order matters: later steps use what earlier ones set up. Each failing step returns 0 without
// undoing the ones before it, and WinMain then leaves without entering the main loop.
int StartUp(HWND window) {
    if (!CheckPrimarySurface(window, u"\\SOFTWARE\\Apps\\GLISSARA", 240, 320)) return 0;
    // Must come before the heap is created, since the announced sizes decide the heap's budget.
    AnnounceAssets();
    if (!CreateHeapMemory(0)) return 0;
    // A load buffer of 204800 bytes (200 KB), needed only while files are being read and given
    // back after the last asset.
    if (!CreateLoadMemory(204800)) return 0;
    if (!CreatePrimarySurface(window, nullptr)) return 0;
    if (!KeyControl()) return 0;
    TimerControl();
    LogoIntro();
    // Without a sound device the library has said so; the game runs silent.
    InitSpeaker(window);
    if (!ReadSettings()) return 0;
    if (!ReadHighScores()) return 0;
    // The remembered computer level; without its file the computer plays NORMAL.
    ReadLevelSetting();
    // Has to be in place before LoadTitleAssets, whose indicator draws from this picture after the
    // very first load.
    if (!LoadMIF(u"qv_int1_ld.mif", &Assets.LoadingPicture, 0)) return 0;
    if (!EntryPalette(u"cl_sp.mpf", &Assets.ShotPanelPalette)) return 0;
    if (!EntryPalette(u"cl_dv.mpf", &Assets.PowerPanelPalette)) return 0;
    if (!EntryPalette(u"cl_gmov.mpf", &Assets.ResultsPalette)) return 0;
    if (!ReadLessons()) return 0;
    if (!EntryPalette(u"cl_int_tb.mpf", &Assets.TitleBarPalette)) return 0;
    if (!LoadTitleAssets()) return 0;
    if (!LoadGameAssets(&Assets.LoadingPicture)) return 0;
    // Only now is the picture free to go: both groups' indicators have drawn from it until here.
    ReleaseImage(&Assets.LoadingPicture);
    ReleaseLoadMemory();
    // The channel was bound in LoadTitleAssets, so the music cannot start any earlier than that.
    PlayMusic(&Assets.TitleMusicChannel);
    return 1;
}
