// Release, approach steps and the full-simulation motion, in single precision in the written
// order of operations.
#include "rules/stone_motion.h"

#include "rules/contacts.h"
#include "rules/sheet_math.h"

void BeginRelease(MatchStateRecord& m, uint8_t byComputer, ReleaseLoopState* state) {
    m.ShotPhase = RunningPhase;
    Stone& d = DeliveredStone(m);
    d.glide = 0.987f + 0.00066667f * m.ShotPower;
    d.speed = kLaunchSpeed;
    d.team = m.TeamToDeliver;
    // From here on the setting is the rotation rate in frames per tick.
    m.SpinSetting = (kNoSpin - m.SpinSetting) * 0.1f;
    m.CurlDrift = m.SpinSetting * -0.5f;
    m.LaunchPending = 1;
    m.HitOccurred = 0;
    if (byComputer == 0) {
        m.SweepMode = SweepNone;
        m.SweeperOneOn = 0;
        m.SweeperTwoOn = 0;
        m.SweepStrength = kDefaultSweepStrength;
        m.SweepBoost = 0.0f;
        m.SweepDrift = 0.0f;
    }
    state->handCount = 0;
    state->followThrower = 1;
}

int AdvanceReleaseTick(MatchStateRecord& m, const RulesData& data, ReleaseLoopState* state,
                       SweepControl control, const RulesSink& sink) {
    Stone& d = DeliveredStone(m);
    int followedAtStart = state->followThrower;
    if (sink.sweep) sink.sweep->shown = 0;

    if (state->followThrower) {
        m.ViewY = m.ThrowerY - 60.0f;
        if (m.ViewY < 0.0f) m.ViewY = 0.0f;
    } else {
        m.ViewY = d.y - 162.0f;
    }
    if (ReleaseSceneRecord* scene = sink.release) {
        scene->viewY = m.ViewY;
        scene->throwerY = m.ThrowerY;
        scene->throwerFrame = (uint32_t)(m.TeamToDeliver * 21 + state->handCount);
        scene->stoneInPlay = d.inPlay;
        scene->stoneX = d.x;
        scene->stoneY = d.y;
        scene->stoneSpinFrame = d.spinFrame;
    }

    SheetOffset release = data.releasePoint;
    // The hand, slide and sweep phases exclude one another within a tick.
    if (state->handCount < 20) {
        m.ThrowerY += 1.0f;
        state->handCount += 1;
        if (state->handCount == 20) {
            // The screen stamps the release time (the TIME readout) on this event.
            ReportEvent(sink.events, EventStoneReleased, m.DeliveryIndex);
            d.inPlay = 1;
            d.moving = 1;
            d.x = (float)(134 + release.x);
            d.y = (float)release.y + m.ThrowerY;
        }
    } else if (m.ThrowerY < 309.0f) {
        m.ThrowerSpeed -= 0.09f;
        m.ThrowerY += (float)TruncToInt(m.ThrowerSpeed);
        d.y = (float)release.y + m.ThrowerY;
    } else {
        SweepControls(m, data, control, sink);
        m.ThrowerSpeed -= 0.19f;
        m.ThrowerY += (float)TruncToInt(m.ThrowerSpeed);
        if (m.ThrowerSpeed > d.speed) {
            d.y = (float)release.y + m.ThrowerY;
        } else {
            // Free: the stone leaves from its last held spot.
            if (followedAtStart) ReportEvent(sink.events, EventStoneSliding, m.DeliveryIndex);
            state->followThrower = 0;
            ApproachMove(m);
            m.LineEndX += m.SweepDrift;
        }
    }
    return m.ThrowerSpeed < 0.0f ? 1 : 0;
}

void ApproachMove(MatchStateRecord& m) {
    Stone& d = DeliveredStone(m);
    float toLineEnd = m.LineEndY - d.y;
    // A stone on the target row has no defined slope: it goes straight on for this step.
    if (toLineEnd != 0.0f) d.x = (m.LineEndX - d.x) / toLineEnd * d.speed + d.x;
    d.y = d.y + d.speed;
    d.speed = (d.glide + m.SweepBoost) * d.speed;
    d.spinFrame = WrapSpinFrame(d.spinFrame + m.SpinSetting);
}

void StepDeliveredStone(MatchStateRecord& m, const RulesData& data, SweepControl control,
                        const RulesSink& sink) {
    SweepControls(m, data, control, sink);
    ApproachMove(m);
}

void LaunchOrSteerDeliveredStone(MatchStateRecord& m) {
    Stone& d = DeliveredStone(m);
    float toLineEnd = m.LineEndY - d.y;
    if (m.LaunchPending) {
        if (toLineEnd != 0.0f) d.vx = (m.LineEndX - d.x) / toLineEnd * d.speed * 0.1f;
        d.vy = d.speed * 0.1f;
        m.LaunchPending = 0;
    } else if (m.HitOccurred == 0) {
        // On the target row the slope is undefined: the stone keeps this tick's vx.
        if (toLineEnd != 0.0f) d.vx = (m.LineEndX - d.x) / toLineEnd * d.vy;
        m.LineEndX = m.LineEndX + (m.CurlDrift + m.SweepDrift);
    }
}

void SimulateSubSteps(MatchStateRecord& m, RuleEvents* events) {
    Stone* stones = m.Stones;
    for (int step = 0; step < kSubSteps; step++) {
        for (int i = 0; i < kStoneCount; i++) {
            if (!stones[i].moving) continue;
            stones[i].x += stones[i].vx;
            stones[i].y += stones[i].vy;
        }
        ResolveContacts(m, events);
    }
}

void ApplyFriction(MatchStateRecord& m) {
    uint8_t delivered = m.DeliveryIndex;
    for (int i = 0; i < kStoneCount; i++) {
        Stone& s = m.Stones[i];
        if (i == delivered) {
            s.vy = (s.glide + m.SweepBoost) * s.vy;
        } else {
            s.vx = s.vx * 0.98f;
            s.vy = s.vy * 0.98f;
        }
    }
}

void ApplyDeliveredSpin(MatchStateRecord& m) {
    Stone& d = DeliveredStone(m);
    d.spinFrame = d.spinFrame + m.SpinSetting;
    m.SpinSetting = m.SpinSetting * 0.998f;
    d.spinFrame = WrapSpinFrame(d.spinFrame);
}
