// The release loop on screen, the live match's rule ticks and the capture of the delivery.
#include "match/delivery.h"

#include "computer/computer_record.h"
#include "computer/shot_selection.h"
#include "match/match_drawing.h"
#include "match/match_points.h"
#include "ravlib.h"
#include "rules/running_phase.h"
#include "rules/sheet_math.h"
#include "stage/animation_loop.h"
#include "stage/assets.h"
#include "stage/match_clock.h"
#include "stage/match_state.h"
#include "stage/online_links.h"
#include "stage/sound_switches.h"

// Drives a delivery of the live match tick by tick, with sweeping controls from the stylus or from
// a recorded shot. Both tick functions keep one order: take the control, clear the tick's events,
// let the rules advance, then let FinishLiveTick capture the control and play the events.
// DeliverStone starts the capture and repeats release ticks until the rules report the last one.
// The recorded shot is held by pointer, so it must outlive the ticks that read it, and setting it
// restarts its tick count and cursor at 0.
void UseRecordedControls(const ShotRecord* shot) {
    LiveMatch.RecordedControls = RecordedControlsRecord{shot, 0, 0};
}

SweepInput TickSweepInput() { return LiveMatch.RecordedControls.shot ? kNoSweepInput : ReadSweepInput(); }

// The control of this tick: the stylus's, or the recorded one of its tick number.
static SweepControl TickControl(const SweepInput* input) {
    RecordedControlsRecord& r = LiveMatch.RecordedControls;
    if (!r.shot) return SweepControlFor(input);
    // Each call uses up one recorded tick, so it must run exactly once per rules tick. The count
    // runs on from release to running: if the release took ticks 0 to 39, the first running tick
    // asks for 40.
    return ShotControlAt(*r.shot, r.tick++, &r.cursor);
}

void BeginDeliveryCapture(uint8_t byComputer) {
    const MatchStateRecord& m = MatchState;
    DeliveryCaptureRecord& c = LiveMatch.DeliveryCapture;
    // The computer's aim is its shot's; a person's is the marker's; a watched delivery's, its record's.
    const ShotRecord* watched = LiveMatch.RecordedControls.shot;
    float aimX = watched ? watched->aimX : byComputer ? Computer.shot.aimX : m.AimX;
    float aimY = watched ? watched->aimY : byComputer ? Computer.shot.aimY : m.AimY;
    c.shot =
        byComputer ? ComputerShotRecordFor(m, aimX, aimY) : PlainShot(m.SpinSetting, aimX, aimY, m.ShotPower);
    c.before = m;
    c.active = 1;
    c.done = 0;
    c.tick = 0;
    c.exact = m.LineEndY == kTargetLineY && LineEndXForAim(aimX, aimY) == m.LineEndX;
    // The panels, the computer, a lesson and a record all hold the set-up in range before the
    // release; one out of range would make a log the readers refuse and a message the other
    // device stops on.
    c.refused = ShotRecordValid(c.shot) ? 0 : 1;
    ClearRuleEvents(&c.events);
}

// Keeps a control the rules took in the capture. The rules' own values always pass; anything
// else is left out, so that the record stays one every reader takes, marked as not exact.
static void CaptureControl(DeliveryCaptureRecord& c, SweepControl control) {
    if (!ShotControlValid(control)) {
        c.refused = 1;
        c.exact = 0;
        return;
    }
    if (!AddShotControl(&c.shot, c.tick, control)) c.exact = 0;
}

void PlayTickEvents() {
    for (int32_t i = 0; i < LiveMatch.TickEvents.count; i++) {
        const RuleEvent& e = LiveMatch.TickEvents.list[i];
        switch (e.kind) {
            case EventStoneReleased:
                // The clock is read after the rules tick, and FinishSweepScene has by then already
                // used the previous ReleaseTime for this tick.
                MatchState.ReleaseTime = (int32_t)MatchClock();
                break;
            case EventStoneSliding:
                PlayEffectLoop(&Assets.StoneSlideChannel);
                break;
            case EventStoneHit:
                PlayEffect(&Assets.StoneHitChannel);
                break;
            case EventBrushPress:
                PlayEffect(&Assets.BrushPressChannel);
                break;
            case EventBrushStroke:
                PlayEffect(&Assets.BrushPlayChannel);
                break;
            default:
                break;
        }
        // Events of every kind go into the capture, including those that make no sound.
        if (LiveMatch.DeliveryCapture.active)
            ReportEvent(&LiveMatch.DeliveryCapture.events, e.kind, e.stone, e.other, e.detail);
    }
    if (LiveMatch.DeliveryCapture.active)
        LiveMatch.DeliveryCapture.events.dropped += LiveMatch.TickEvents.dropped;
    // Clearing here keeps a second call without a new tick from playing or capturing the same
    // events twice.
    ClearRuleEvents(&LiveMatch.TickEvents);
}

// Ends a live tick: the panel's stylus parts, the control kept in the record as the rules took
// it (the slider's rows beyond MAX and MIN set those ends), the events.
static void FinishLiveTick(const SweepInput* input, SweepControl control) {
    FinishSweepScene(&LiveMatch.SweepScene, input, MatchState.ReleaseTime);
    DeliveryCaptureRecord& c = LiveMatch.DeliveryCapture;
    if (c.active) {
        if (LiveMatch.SweepScene.shown && LiveMatch.SweepScene.controlTaken)
            CaptureControl(c, TakenControl(control));
        c.tick++;
    }
    PlayTickEvents();
    OnlineLinkAfterLocalTick();
}

int AdvanceReleaseTick(ReleaseLoopState* state, const SweepInput* input) {
    SweepControl control = TickControl(input);
    RulesSink sink = {&LiveMatch.ReleaseScene, nullptr, &LiveMatch.SweepScene, &LiveMatch.TickEvents};
    ClearRuleEvents(&LiveMatch.TickEvents);
    // This resolves to the rules' overload with five arguments, not to this function.
    int last = AdvanceReleaseTick(MatchState, LiveMatch.MatchRulesData, state, control, sink);
    FinishLiveTick(input, control);
    return last;
}

int AdvanceRunningTick(const SweepInput* input) {
    SweepControl control = TickControl(input);
    // Same steps as the release tick, but the scene goes to RunningScene and the release slot of
    // the sink stays null.
    RulesSink sink = {nullptr, &LiveMatch.RunningScene, &LiveMatch.SweepScene, &LiveMatch.TickEvents};
    ClearRuleEvents(&LiveMatch.TickEvents);
    int still = AdvanceRunningTick(MatchState, LiveMatch.MatchRulesData, control, sink);
    FinishLiveTick(input, control);
    return still;
}

static int ReleaseFrame(void* context) {
    ReleaseLoopState* state = (ReleaseLoopState*)context;
    // The other device's delivery waits here for the sweeping of its next tick.
    if (!OnlineLinkTickKnown(LiveMatch.RecordedControls.tick)) return 0;
    SweepInput input = TickSweepInput();
    int last = AdvanceReleaseTick(state, &input);
    ApplySweepLatch();
    DrawReleaseScene();
    PresentFullScreen();
    return last;
}

void DeliverStone(uint8_t byComputer) {
    // The background slot is emptied first; the sliding stone's loop is started in it later.
    StopBGSound();
    BeginDeliveryCapture(byComputer);
    ReleaseLoopState state;
    BeginRelease(MatchState, byComputer, &state);
    AnimationLoop(50, ReleaseFrame, &state);
}
