// One tick of the running phase: view, zone motion, out-of-play rules and the end test.
#include "match/running_phase.h"

#include "match/sheet_math.h"
#include "match/stone_motion.h"

// Advances a delivery by one tick without drawing. The delivered stone sets the view, the view
// picks the zone, and the zone decides which motion rule runs. The scene is recorded between the
// zone D rest tests and the motion, so the frame drawn afterwards shows positions from before the
// move. A stone's removal timer keeps the delivery going until its banner has run out.
RunningSceneRecord RunningScene;

ViewZone ViewZoneFor(float viewY) {
    if (viewY < 700.0f) return ZoneA;
    if (viewY < 1144.0f) return ZoneB;
    if (viewY < 1288.0f) return ZoneC;
    return ZoneD;
}

void CountDownRemovals() {
    for (int i = 0; i < kStoneCount; i++) {
        Stone& s = MatchState.Stones[i];
        if (s.removalTimer == 0) continue;
        s.removalTimer = (uint16_t)(s.removalTimer - 1);
        // The three start values lie 19 above a multiple of 20, so each banner lasts 19 counts:
        // 379 ends at 360, 399 at 380, 419 at 400. The ranges do not overlap, so a running timer
        // also tells which rule removed the stone. A new start value must keep both properties.
        if (s.removalTimer % 20 == 0) {
            s.removalTimer = 0;
            s.inPlay = 0;
            s.moving = 0;
        }
    }
}

int DeliveryIsStill() {
    for (int i = 0; i < kStoneCount; i++) {
        if (MatchState.Stones[i].moving || MatchState.Stones[i].removalTimer != 0) return 0;
    }
    return 1;
}

// Stop and out-of-play tests of the full simulation's drawing pass.
static void TestStonesAtRestAndOut() {
    MatchStateRecord& m = MatchState;
    Stone& d = DeliveredStone();
    for (int i = 0; i < kStoneCount; i++) {
        Stone& s = m.Stones[i];
        if (s.moving && s.vy < 0.05f) {
            s.vy = 0.0f;
            s.moving = 0;
            if (s.y < kHogLineY && m.HitOccurred == 0) d.removalTimer = kHogLineTimer;
        }
        // A stone that came to rest in this pass is not tested against the limits.
        if (s.moving && s.removalTimer == 0) {
            // The side limit is tested first and wins when both are passed. A running timer skips
            // these tests, otherwise the banner would restart on each tick.
            if (OutsideSideLimits(s.x)) {
                s.removalTimer = kSideLimitTimer;
            } else if (BeyondBackLine(s.y)) {
                s.removalTimer = kBackLineTimer;
            }
        }
    }
}

static void RecordScene(ViewZone zone) {
    const MatchStateRecord& m = MatchState;
    RunningScene.zone = zone;
    RunningScene.viewY = m.ViewY;
    RunningScene.throwerY = m.ThrowerY;
    RunningScene.teamToDeliver = m.TeamToDeliver;
    RunningScene.deliveryIndex = m.DeliveryIndex;
    for (int i = 0; i < kStoneCount; i++) {
        const Stone& s = m.Stones[i];
        RunningScene.stones[i] = SceneStone{s.inPlay, s.x, s.y, s.spinFrame, s.team, s.removalTimer};
    }
}

// The approach stop: a delivered stone slower than 0.5 is short of the hog line.
static void ApproachStopTest(Stone& d) {
    if (d.speed < 0.5f) {
        d.moving = 0;
        // The timer keeps DeliveryIsStill at 0 although the stone has stopped, and it also holds
        // the view in place.
        d.removalTimer = kHogLineTimer;
    }
}

int AdvanceRunningTick(const SweepInput* input) {
    MatchStateRecord& m = MatchState;
    Stone& d = DeliveredStone();
    SweepScene.shown = 0;

    if (d.moving) {
        // A stone at y 900.7 gives view 738, which is zone B. Once it rests with no banner, the
        // view glides on by 3 a tick up to its limit.
        m.ViewY = (float)((int64_t)TruncToInt(d.y) - 162);
    } else if (d.removalTimer == 0) {
        m.ViewY = m.ViewY + 3.0f;
    }
    if (m.ViewY > kViewYMax) m.ViewY = kViewYMax;

    ViewZone zone = ViewZoneFor(m.ViewY);
    if (zone == ZoneD) {
        LaunchOrSteerDeliveredStone();
        TestStonesAtRestAndOut();
    }
    RecordScene(zone);
    // Counting after recording lets a hog line banner started by the zone D tests show its full
    // 379 in this tick's frame.
    CountDownRemovals();

    switch (zone) {
        case ZoneA:
            if (d.moving) {
                StepDeliveredStone(input);
                m.LineEndX += m.SweepDrift;
                ApproachStopTest(d);
            }
            break;
        case ZoneB:
        case ZoneC:
            if (d.moving) {
                StepDeliveredStone(input);
                // The decay is per tick: after 100 ticks about 90% of the setting is left in zone
                // B, about 86% in zone C.
                m.SpinSetting = m.SpinSetting * (zone == ZoneB ? 0.999f : 0.9985f);
                m.LineEndX = m.LineEndX + (m.CurlDrift + m.SweepDrift);
                ApproachStopTest(d);
            }
            break;
        case ZoneD:
            if (d.y < kSweepLimitY) {
                // Zone D moves stones by vy, so speed is refreshed from it before the sweep
                // controls run; the resting limit of vy 0.05 corresponds to speed 0.5, the
                // approach stop's limit.
                d.speed = d.vy * 10.0f;
                SweepControls(input);
            }
            SimulateSubSteps();
            ApplyFriction();
            ApplyDeliveredSpin();
            break;
    }
    return DeliveryIsStill();
}
