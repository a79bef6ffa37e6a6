// The scripted demonstration of a lesson: a hand drags the aim marker, sets the spin, presses
// next and holds the power button while the gauge swings to the lesson's power.
#include <cmath>

#include "match/delivery.h"
#include "match/match_drawing.h"
#include "match/panel_transitions.h"
#include "match/view.h"
#include "ravlib.h"
#include "rules/sheet_math.h"
#include "rules/shot_record.h"
#include "shot/demonstration.h"
#include "shot/power_phase.h"
#include "shot/set_up_phase.h"
#include "stage/animation_loop.h"
#include "stage/assets.h"
#include "stage/match_state.h"
#include "stage/sound_switches.h"

// The hand moves this far per tick.
constexpr float kHandSpeed = 3.0f;

enum DemoStepValue : uint8_t {
    DemoCloseShotPanel = 0,
    DemoHandToMarker = 1,
    DemoDragMarker = 2,
    DemoChooseSpinButton = 3,
    DemoHandToPlus = 4,
    DemoHandToMinus = 5,
    DemoPressPlus = 6,
    DemoPressMinus = 7,
    DemoHandToNext = 8,
    DemoPressNext = 9,
    DemoHandToPower = 10,
    DemoHoldPower = 11,
};

static const Lesson& CurrentLessonRecord() {
    uint8_t lesson = MatchState.CurrentLesson < kLessonCount ? MatchState.CurrentLesson : 0;
    return Lessons.LessonTable[lesson];
}

static void DrawHand(const FrameImage* frames, uint32_t frame) {
    DrawFrameImage(frames, TruncToInt(Lessons.HandX), TruncToInt(Lessons.HandY), frame);
}

// Spin setting the demonstration aims at; in single precision, so that offsets stored just
// below a half step (0.7 as 0.69999999) still reach their setting.
static float SpinTarget(const Lesson& lesson) { return kNoSpin + 10.0f * lesson.spinOffset; }

void DemoSetUpTick() {
    MatchStateRecord& m = MatchState;
    const Lesson& lesson = CurrentLessonRecord();
    DrawStonesAndMarker();
    DrawBackFrameImage(&Assets.ShotPanelFrames, 120, 240, 4);
    int32_t spin = TruncToInt(m.SpinSetting);
    DrawFrameImage(&Assets.ShotPanelFrames, 120, 240, (uint32_t)(spin < 5 ? 5 : spin > 23 ? 23 : spin));
    switch (Lessons.DemoStep) {
        case DemoCloseShotPanel:
            CloseShotPanel();
            m.ShotPhase = AimPhase;
            Lessons.DemoStep = DemoHandToMarker;
            break;
        case DemoChooseSpinButton:
            DrawHand(&Assets.ShotPanelFrames, 45);
            if (lesson.spinOffset == 0.0f) {
                Lessons.DemoStep = DemoHandToNext;
            } else if (lesson.spinOffset > 0.0f) {
                Lessons.DemoStep = DemoHandToPlus;
            } else {
                // A negative offset, or one that is not a number: the minus button ends for
                // either, as its loop stops on the first comparison that fails.
                Lessons.DemoStep = DemoHandToMinus;
            }
            break;
        case DemoHandToPlus:
            DrawHand(&Assets.ShotPanelFrames, 45);
            Lessons.HandX -= kHandSpeed;
            if (Lessons.HandX < 65.0f) {
                Lessons.HandX = 65.0f;
                Lessons.DemoStep = DemoPressPlus;
            }
            break;
        case DemoHandToMinus:
            DrawHand(&Assets.ShotPanelFrames, 45);
            Lessons.HandX -= kHandSpeed;
            if (Lessons.HandX < 43.0f) {
                Lessons.HandX = 43.0f;
                Lessons.DemoStep = DemoPressMinus;
            }
            break;
        case DemoPressPlus:
            DrawHand(&Assets.ShotPanelFrames, 46);
            m.SpinSetting += 1.0f;
            if (m.SpinSetting > SpinTarget(lesson) || m.SpinSetting > kShotSpinMax) {
                m.SpinSetting -= 1.0f;
                Lessons.DemoStep = DemoHandToNext;
            }
            break;
        case DemoPressMinus:
            DrawHand(&Assets.ShotPanelFrames, 46);
            m.SpinSetting -= 1.0f;
            if (!(m.SpinSetting >= SpinTarget(lesson)) || m.SpinSetting < kShotSpinMin) {
                m.SpinSetting += 1.0f;
                Lessons.DemoStep = DemoHandToNext;
            }
            break;
        case DemoHandToNext:
            DrawHand(&Assets.ShotPanelFrames, 45);
            Lessons.HandX += kHandSpeed;
            if (Lessons.HandX > 174.0f) {
                Lessons.HandX = 174.0f;
                Lessons.DemoStep = DemoPressNext;
            }
            break;
        case DemoPressNext:
            DrawBackFrameImage(&Assets.ShotPanelFrames, 120, 240, 24);
            DrawHand(&Assets.ShotPanelFrames, 46);
            PresentShotPanelScreen();
            Lessons.HandX = 52.0f;
            Lessons.HandY = 234.0f;
            ZulSleep(500);
            CloseShotPanel();
            PanView(-70, -15);
            OpenPowerPanel();
            Lessons.DemoStep = DemoHandToPower;
            return;
        default:
            return;
    }
    PresentShotPanelScreen();
}

float DemoHandStep(const Lesson& lesson) {
    float numerator = (lesson.aimX - Lessons.HandX) * 7.7f;
    float denominator = (float)std::fabs((double)(lesson.aimY - Lessons.HandY - MatchState.ViewY));
    if (!(denominator > 0.0f)) return 0.0f;
    float step = numerator / denominator;
    return std::isfinite(step) ? step : 0.0f;
}

// The drag has reached the lesson's aim row: the aim is fixed and the shot panel opens.
static void EndDrag() {
    MatchStateRecord& m = MatchState;
    ZulSleep(40);
    Lessons.HandY += kHandSpeed;
    Lessons.HandX -= Lessons.HandStep;
    Lessons.DemoStep = DemoChooseSpinButton;
    m.ShotPhase = SetUpPhase;
    DrawSheetWindow(m.ViewY);
    DrawStonesAndMarker();
    DrawHand(&Assets.SweepFrames, 31);
    PresentFullScreen();
    Lessons.HandX = 120.0f;
    Lessons.HandY = 227.0f;
    ZulSleep(500);
    FixDeliveryLine();
    PanView(20, 20);
    OpenShotPanel();
    if (m.ScoreBoardState != 0) OpenScoreBoard();
}

void DemoAimTick() {
    MatchStateRecord& m = MatchState;
    const Lesson& lesson = CurrentLessonRecord();
    DrawSheetWindow(m.ViewY);
    DrawStonesAndMarker();
    switch (Lessons.DemoStep) {
        case DemoHandToMarker:
            DrawHand(&Assets.SweepFrames, 30);
            Lessons.HandX -= kHandSpeed;
            if (Lessons.HandX < 119.0f) {
                Lessons.HandX = 119.0f;
                Lessons.HandStep = DemoHandStep(lesson);
                Lessons.DemoStep = DemoDragMarker;
            }
            PresentFullScreen();
            return;
        case DemoDragMarker:
            DrawHand(&Assets.SweepFrames, 31);
            m.ViewY -= 7.0f;
            Lessons.HandY -= kHandSpeed;
            Lessons.HandX += Lessons.HandStep;
            m.AimX = Lessons.HandX;
            m.AimY = Lessons.HandY + m.ViewY;
            PresentFullScreen();
            // Written so that an aim row that is not a number also ends the drag.
            if (!(Lessons.HandY + m.ViewY >= lesson.aimY)) EndDrag();
            return;
        default:
            return;
    }
}

struct DemoGaugeState {
    float target;
    int hits;
    int steps;
};

static void ReleaseDemoGauge() {
    StopSound(&Assets.GaugeUpChannel);
    StopSound(&Assets.GaugeDownChannel);
    MatchState.ShotPower -= kGaugeOffset;
    MatchState.DemoDone = 1;
}

static int DemoGaugeStep(void* context) {
    DemoGaugeState& g = *(DemoGaugeState*)context;
    MatchStateRecord& m = MatchState;
    for (int i = 0; i < kGaugeSubSteps; i++) {
        if (std::fabs((double)(g.target - m.ShotPower)) < 0.01) {
            g.hits += 1;
            if (g.hits > 2) {
                ReleaseDemoGauge();
                return 1;
            }
        }
        GaugeSubStep();
    }
    DrawGaugeFrame();
    DrawHand(&Assets.GaugeFrames, 25);
    PresentGauge();
    // A power the gauge never meets releases at the reading, as a lifted stylus would.
    if (++g.steps >= kDemoGaugeStepLimit) {
        ReleaseDemoGauge();
        return 1;
    }
    return 0;
}

void DemoGauge() {
    PlayEffect(&Assets.GaugeDownChannel);
    DemoGaugeState state = {CurrentLessonRecord().power + kGaugeOffset, 0, 0};
    AnimationLoop(40, DemoGaugeStep, &state);
}

static void PresentDemoPowerPanels() {
    uint16_t* screen = BeginRain();
    RainPartNoPal(screen, 132, 16, 50, 80);
    RainPartPal(screen, &Assets.PowerPanelPalette, 0, 16, 132, 90);
    RainPartPal(screen, &Assets.PowerPanelPalette, 0, 111, 240, 32);
    RainPartPal(screen, &Assets.PowerPanelPalette, 0, 182, 180, 106);
    EndRain();
}

void DemoPowerTick() {
    DrawPowerPanels();
    switch (Lessons.DemoStep) {
        case DemoHandToPower:
            DrawHand(&Assets.GaugeFrames, 24);
            Lessons.HandX += kHandSpeed;
            if (Lessons.HandX > 122.0f) {
                Lessons.HandX = 122.0f;
                Lessons.DemoStep = DemoHoldPower;
            }
            break;
        case DemoHoldPower:
            DemoGauge();
            ClosePowerPanel();
            DeliverStone(0);
            return;
        default:
            break;
    }
    PresentDemoPowerPanels();
}
