// One tick of the running phase: view, zone motion, out-of-play rules and the end test.
#include "rules/running_phase.h"

#include "rules/sheet_math.h"
#include "rules/stone_motion.h"

// Advances the running phase by one tick. The view row, which follows the delivered stone, selects
// the zone: in the first three only that stone is stepped, while the last runs the sub-steps for
// the whole sheet. Rest and limit tests start removal timers, CountDownRemovals takes the stones
// off when these run down, and DeliveryIsStill ends the phase once nothing moves and no timer is
// left.
ViewZone ViewZoneFor(float viewY) {
    if (viewY < 700.0f) return ZoneA;
    if (viewY < 1144.0f) return ZoneB;
    if (viewY < 1288.0f) return ZoneC;
    return ZoneD;
}

void CountDownRemovals(MatchStateRecord& m, RuleEvents* events) {
    for (int i = 0; i < kStoneCount; i++) {
        Stone& s = m.Stones[i];
        if (s.removalTimer == 0) continue;
        s.removalTimer = (uint16_t)(s.removalTimer - 1);
        // Removal comes at the first multiple of 20 reached, not at zero: a timer started at 45
        // ends after five ticks, one started at 40 after twenty.
        if (s.removalTimer % 20 == 0) {
            s.removalTimer = 0;
            s.inPlay = 0;
            s.moving = 0;
            ReportEvent(events, EventStoneRemoved, i);
        }
    }
}

// Waiting for the timers as well means every stone ruled out has really left play before the guard
// restoration looks at inPlay.
int DeliveryIsStill(const MatchStateRecord& m) {
    for (int i = 0; i < kStoneCount; i++) {
        if (m.Stones[i].moving || m.Stones[i].removalTimer != 0) return 0;
    }
    return 1;
}

// Stop and out-of-play tests of the full simulation's drawing pass.
static void TestStonesAtRestAndOut(MatchStateRecord& m, RuleEvents* events) {
    Stone& d = DeliveredStone(m);
    for (int i = 0; i < kStoneCount; i++) {
        Stone& s = m.Stones[i];
        // Only the speed along the sheet decides, so a stone sliding purely sideways or backwards
        // is also stopped here.
        if (s.moving && s.vy < 0.05f) {
            s.vy = 0.0f;
            s.moving = 0;
            ReportEvent(events, EventStoneAtRest, i);
            // The delivered stone is the one put out, whichever stone i is; any contact in the
            // record rules this out.
            if (s.y < kHogLineY && m.HitOccurred == 0) {
                d.removalTimer = kHogLineTimer;
                ReportEvent(events, EventStoneOut, m.DeliveryIndex, 0, OutShortOfHog);
            }
        }
        // A stone that came to rest in this pass is not tested against the limits.
        if (s.moving && s.removalTimer == 0) {
            // The timer check above keeps a stone that is still sliding from restarting its
            // countdown each tick. Past both limits at once, the side limit is the reason
            // reported.
            if (OutsideSideLimits(s.x)) {
                s.removalTimer = kSideLimitTimer;
                ReportEvent(events, EventStoneOut, i, 0, OutSideLimit);
            } else if (BeyondBackLine(s.y)) {
                s.removalTimer = kBackLineTimer;
                ReportEvent(events, EventStoneOut, i, 0, OutBackLine);
            }
        }
    }
}

static void RecordScene(const MatchStateRecord& m, ViewZone zone, RunningSceneRecord* scene) {
    if (scene == nullptr) return;
    scene->zone = zone;
    scene->viewY = m.ViewY;
    scene->throwerY = m.ThrowerY;
    scene->teamToDeliver = m.TeamToDeliver;
    scene->deliveryIndex = m.DeliveryIndex;
    for (int i = 0; i < kStoneCount; i++) {
        const Stone& s = m.Stones[i];
        scene->stones[i] = SceneStone{s.inPlay, s.x, s.y, s.spinFrame, s.team, s.removalTimer};
    }
}

// The approach stop: a delivered stone slower than 0.5 is short of the hog line.
static void ApproachStopTest(const MatchStateRecord& m, Stone& d, RuleEvents* events) {
    if (d.speed < 0.5f) {
        d.moving = 0;
        d.removalTimer = kHogLineTimer;
        ReportEvent(events, EventStoneAtRest, m.DeliveryIndex);
        ReportEvent(events, EventStoneOut, m.DeliveryIndex, 0, OutShortOfHog);
    }
}

int AdvanceRunningTick(MatchStateRecord& m, const RulesData& data, SweepControl control,
                       const RulesSink& sink) {
    Stone& d = DeliveredStone(m);
    if (sink.sweep) sink.sweep->shown = 0;

    if (d.moving) {
        m.ViewY = (float)((int64_t)TruncToInt(d.y) - 162);
    } else if (d.removalTimer == 0) {
        // Once the delivered stone rests, the view scrolls on by 3 per tick up to its maximum;
        // while a removal is counting down it holds still.
        m.ViewY = m.ViewY + 3.0f;
    }
    if (m.ViewY > kViewYMax) m.ViewY = kViewYMax;

    ViewZone zone = ViewZoneFor(m.ViewY);
    if (zone == ZoneD) {
        LaunchOrSteerDeliveredStone(m);
        TestStonesAtRestAndOut(m, sink.events);
    }
    // The scene is taken after the rest and limit tests but before the countdown and the motion,
    // so it shows a new timer at its full value and still includes a stone removed in this tick.
    RecordScene(m, zone, sink.running);
    CountDownRemovals(m, sink.events);

    switch (zone) {
        case ZoneA:
            if (d.moving) {
                StepDeliveredStone(m, data, control, sink);
                m.LineEndX += m.SweepDrift;
                ApproachStopTest(m, d, sink.events);
            }
            break;
        case ZoneB:
        case ZoneC:
            if (d.moving) {
                StepDeliveredStone(m, data, control, sink);
                m.SpinSetting = m.SpinSetting * (zone == ZoneB ? 0.999f : 0.9985f);
                // Curl joins the sweep drift from ZoneB onward; in ZoneA the line end shifts by
                // the sweep alone.
                m.LineEndX = m.LineEndX + (m.CurlDrift + m.SweepDrift);
                ApproachStopTest(m, d, sink.events);
            }
            break;
        case ZoneD:
            if (d.y < kSweepLimitY) {
                // Speed is per tick and vy per sub-step, so a vy of 0.3 gives the sweeping code a
                // speed of 3.
                d.speed = d.vy * 10.0f;
                SweepControls(m, data, control, sink);
            }
            SimulateSubSteps(m, sink.events);
            ApplyFriction(m);
            ApplyDeliveredSpin(m);
            break;
    }
    return DeliveryIsStill(m);
}
