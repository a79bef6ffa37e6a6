// The human's power phase and the swinging power gauge.
#include "shot/power_phase.h"

#include <cmath>

#include "match/delivery.h"
#include "match/match_drawing.h"
#include "match/panel_transitions.h"
#include "match/view.h"
#include "ravlib.h"
#include "shot/in_match_menu.h"
#include "stage/animation_loop.h"
#include "stage/assets.h"
#include "stage/match_state.h"
#include "stage/sound_switches.h"

void DrawPowerPanels() {
    const MatchStateRecord& m = MatchState;
    uint8_t team = m.TeamToDeliver != 0 ? 1 : 0;
    DrawThrower((uint32_t)(team * 21), m.ThrowerY, m.ViewY);
    DrawBackFrameImage(&Assets.PowerPanelFrames, 66, 64, (uint32_t)(team * 5 + 4));
    DrawBackFrameImage(&Assets.PowerPanel2Frames, 120, 127, 4);
    DrawBackFrameImage(&Assets.GaugeFrames, 90, 235, 4);
}

void GaugeSubStep() {
    MatchStateRecord& m = MatchState;
    m.ShotPower += m.GaugeStep;
    if ((double)m.ShotPower < kGaugeLow) {
        m.GaugeStep = m.GaugeStep * -1.0f;
        PlayEffect(&Assets.GaugeUpChannel);
    }
    if ((double)m.ShotPower > kGaugeHigh) {
        m.GaugeStep = m.GaugeStep * -1.0f;
        PlayEffect(&Assets.GaugeDownChannel);
    }
}

int32_t GaugeFrame(float reading) {
    // Falling by a tenth at a time leaves the reading just under each whole number (21.9999962):
    // the dial shows the reading rounded to the tenth it stands for, so it shows what is thrown.
    double tenths = std::floor((double)reading * 10.0 + 0.5);
    if (!(tenths >= 50.0)) return 5;
    if (tenths >= 230.0) return 23;
    return (int32_t)tenths / 10;
}

void DrawGaugeFrame() {
    int32_t frame = GaugeFrame(MatchState.ShotPower);
    DrawBackFrameImage(&Assets.GaugeFrames, 90, 235, (uint32_t)frame);
}

void PresentGauge() {
    uint16_t* screen = BeginRain();
    RainPartPal(screen, &Assets.PowerPanelPalette, 74, 182, 106, 106);
    EndRain();
}

// One 40 ms step of the gauge; the pen state changes only between steps.
int RunGaugeStep() {
    for (int i = 0; i < kGaugeSubSteps; i++) {
        if (!CheckMouse()) {
            StopSound(&Assets.GaugeUpChannel);
            StopSound(&Assets.GaugeDownChannel);
            MatchState.ShotPower -= kGaugeOffset;
            return 1;
        }
        GaugeSubStep();
    }
    DrawGaugeFrame();
    PresentGauge();
    return 0;
}

static int GaugeSwingStep(void*) { return RunGaugeStep(); }

void RunGauge() {
    PlayEffect(&Assets.GaugeDownChannel);
    // On the quit message the reading stays as it was.
    AnimationLoop(40, GaugeSwingStep, nullptr);
}

static void PresentPowerPanels() {
    uint16_t* screen = BeginRain();
    RainPartNoPal(screen, 132, 16, 50, 80);
    RainPartPal(screen, &Assets.PowerPanelPalette, 0, 16, 132, 96);
    RainPartPal(screen, &Assets.PowerPanelPalette, 0, 111, 240, 32);
    RainPartPal(screen, &Assets.PowerPanelPalette, 0, 182, 180, 106);
    EndRain();
}

void PowerPhaseTick() {
    DrawPowerPanels();
    if (CheckMouse()) {
        // The power button acts on the press itself.
        if (CheckRectMouse(109, 222, 136, 246)) {
            RunGauge();
            ClosePowerPanel();
            DeliverStone(0);
            return;
        }
        if (CheckRectMouse(162, 113, 181, 131)) {
            DrawBackFrameImage(&Assets.PowerPanel2Frames, 120, 127, 5);
        } else if (CheckRectMouse(188, 112, 207, 132)) {
            DrawBackFrameImage(&Assets.PowerPanel2Frames, 120, 127, 6);
        }
        SetClickMouse();
    }
    if (CheckClick() && !CheckMouse()) {
        if (CheckRectMouse(162, 113, 181, 131)) {
            ClosePowerPanel();
            PanView(70, 15);
            OpenShotPanel();
            return;
        }
        if (CheckRectMouse(188, 112, 207, 132)) {
            PlayEffect(&Assets.MenuButtonChannel);
            PowerPanelMenu();
            return;
        }
        SetUpMouse();
    }
    PresentPowerPanels();
}
