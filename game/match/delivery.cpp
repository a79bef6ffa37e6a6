// The release loop on screen, the live match's rule ticks and the capture of the delivery.
#include "match/delivery.h"

#include "computer/computer_record.h"
#include "computer/shot_selection.h"
#include "files/settings.h"
#include "match/match_clock.h"
#include "match/match_drawing.h"
#include "match/match_points.h"
#include "match/match_state.h"
#include "ravlib.h"
#include "rules/running_phase.h"
#include "rules/sheet_math.h"
#include "shell/assets.h"
#include "shell/main_loop.h"

ReleaseSceneRecord ReleaseScene;
RunningSceneRecord RunningScene;
RuleEvents TickEvents;
DeliveryCaptureRecord DeliveryCapture;

void BeginDeliveryCapture(uint8_t byComputer) {
    const MatchStateRecord& m = MatchState;
    DeliveryCaptureRecord& c = DeliveryCapture;
    // The computer's aim is its shot's; a person's is the marker's.
    float aimX = byComputer ? Computer.shot.aimX : m.AimX;
    float aimY = byComputer ? Computer.shot.aimY : m.AimY;
    c.shot =
        byComputer ? ComputerShotRecordFor(m, aimX, aimY) : PlainShot(m.SpinSetting, aimX, aimY, m.ShotPower);
    c.before = m;
    c.active = 1;
    c.done = 0;
    c.tick = 0;
    c.exact = m.LineEndY == kTargetLineY && LineEndXForAim(aimX, aimY) == m.LineEndX;
    ClearRuleEvents(&c.events);
}

static void AddDeliveryEvent(const RuleEvent& e) {
    RuleEvents& all = DeliveryCapture.events;
    if (all.count < kMaxRuleEvents) {
        all.list[all.count++] = e;
    } else {
        all.dropped++;
    }
}

void PlayTickEvents() {
    for (int32_t i = 0; i < TickEvents.count; i++) {
        const RuleEvent& e = TickEvents.list[i];
        switch (e.kind) {
            case EventStoneReleased:
                MatchState.ReleaseTime = (int32_t)MatchClock();
                break;
            case EventStoneSliding:
                PlayEffectLoop(&StoneSlideChannel);
                break;
            case EventStoneHit:
                PlayEffect(&StoneHitChannel);
                break;
            case EventBrushPress:
                PlayEffect(&BrushPressChannel);
                break;
            case EventBrushStroke:
                PlayEffect(&BrushPlayChannel);
                break;
            default:
                break;
        }
        if (DeliveryCapture.active) AddDeliveryEvent(e);
    }
    if (DeliveryCapture.active) DeliveryCapture.events.dropped += TickEvents.dropped;
    ClearRuleEvents(&TickEvents);
}

// Ends a live tick: the panel's stylus parts, the control kept in the record, the events.
static void FinishLiveTick(const SweepInput* input, SweepControl control) {
    FinishSweepScene(&SweepScene, input, MatchState.ReleaseTime);
    DeliveryCaptureRecord& c = DeliveryCapture;
    if (c.active) {
        if (SweepScene.shown && SweepScene.controlTaken && !AddShotControl(&c.shot, c.tick, control))
            c.exact = 0;
        c.tick++;
    }
    PlayTickEvents();
}

int AdvanceReleaseTick(ReleaseLoopState* state, const SweepInput* input) {
    SweepControl control = SweepControlFor(input);
    RulesSink sink = {&ReleaseScene, nullptr, &SweepScene, &TickEvents};
    ClearRuleEvents(&TickEvents);
    int last = AdvanceReleaseTick(MatchState, MatchRulesData, state, control, sink);
    FinishLiveTick(input, control);
    return last;
}

int AdvanceRunningTick(const SweepInput* input) {
    SweepControl control = SweepControlFor(input);
    RulesSink sink = {nullptr, &RunningScene, &SweepScene, &TickEvents};
    ClearRuleEvents(&TickEvents);
    int still = AdvanceRunningTick(MatchState, MatchRulesData, control, sink);
    FinishLiveTick(input, control);
    return still;
}

static int ReleaseFrame(void* context) {
    ReleaseLoopState* state = (ReleaseLoopState*)context;
    SweepInput input = ReadSweepInput();
    int last = AdvanceReleaseTick(state, &input);
    ApplySweepLatch();
    DrawReleaseScene();
    PresentFullScreen();
    return last;
}

void DeliverStone(uint8_t byComputer) {
    StopBGSound();
    BeginDeliveryCapture(byComputer);
    ReleaseLoopState state;
    BeginRelease(MatchState, byComputer, &state);
    AnimationLoop(50, ReleaseFrame, &state);
}
