// Release, approach steps and the full-simulation motion, in single precision in the written
// order of operations.
#include "match/stone_motion.h"

#include "files/settings.h"
#include "match/contacts.h"
#include "match/match_clock.h"
#include "match/match_points.h"
#include "match/sheet_math.h"
#include "shell/assets.h"

// Moves the stones through a delivery in three stages: the thrower's release, the approach of the
// delivered stone alone, and the simulation of all stones. BeginRelease prepares the stone, and
// AdvanceReleaseTick carries it with the thrower until the thrower is no faster than the stone;
// ApproachMove then advances it from its speed alone. For the simulation
// LaunchOrSteerDeliveredStone turns that speed into vx and vy once, after which sub-steps,
// friction and spin follow. The stages share MatchState, where LineEndX is the point steered
// toward and SweepBoost and SweepDrift carry the sweeping.
ReleaseSceneRecord ReleaseScene;

Stone& DeliveredStone() {
    uint8_t index = MatchState.DeliveryIndex;
    return MatchState.Stones[index < kStoneCount ? index : kStoneCount - 1];
}

// Call this once per delivery: SpinSetting is converted in place, and a second call would convert
// the rate as if it were still a setting.
void BeginRelease(uint8_t byComputer, ReleaseLoopState* state) {
    MatchStateRecord& m = MatchState;
    m.ShotPhase = RunningPhase;
    Stone& d = DeliveredStone();
    // Glide is the share of speed kept per tick: a ShotPower of 15 gives about 0.997, one of 0
    // gives 0.987.
    d.glide = 0.987f + 0.00066667f * m.ShotPower;
    d.speed = kLaunchSpeed;
    d.team = m.TeamToDeliver;
    // From here on the setting is the rotation rate in frames per tick.
    m.SpinSetting = (kNoSpin - m.SpinSetting) * 0.1f;
    // Reads the converted rate, so it must follow the line above: a setting 3 below kNoSpin gives
    // a rate of 0.3 and a drift of -0.15 per tick.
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

int AdvanceReleaseTick(ReleaseLoopState* state, const SweepInput* input) {
    MatchStateRecord& m = MatchState;
    Stone& d = DeliveredStone();
    // Remembered before the motion clears followThrower, so the sliding sound starts only on the
    // tick that frees the stone.
    int followedAtStart = state->followThrower;
    SweepScene.shown = 0;

    if (state->followThrower) {
        m.ViewY = m.ThrowerY - 60.0f;
        if (m.ViewY < 0.0f) m.ViewY = 0.0f;
    } else {
        m.ViewY = d.y - 162.0f;
    }
    ReleaseScene.viewY = m.ViewY;
    ReleaseScene.throwerY = m.ThrowerY;
    // Each team has 21 thrower frames, for handCount 0 to 20: team 1 at handCount 5 shows frame
    // 26.
    ReleaseScene.throwerFrame = (uint32_t)(m.TeamToDeliver * 21 + state->handCount);
    ReleaseScene.stoneInPlay = d.inPlay;
    ReleaseScene.stoneX = d.x;
    ReleaseScene.stoneY = d.y;
    ReleaseScene.stoneSpinFrame = d.spinFrame;

    SheetOffset release = ReleasePoint();
    // The hand, slide and sweep phases exclude one another within a tick.
    if (state->handCount < 20) {
        m.ThrowerY += 1.0f;
        state->handCount += 1;
        if (state->handCount == 20) {
            m.ReleaseTime = (int32_t)MatchClock();
            d.inPlay = 1;
            d.moving = 1;
            d.x = (float)(134 + release.x);
            d.y = (float)release.y + m.ThrowerY;
        }
    } else if (m.ThrowerY < 309.0f) {
        m.ThrowerSpeed -= 0.09f;
        // The thrower moves by whole pixels while ThrowerSpeed keeps its fraction for the next
        // tick.
        m.ThrowerY += (float)TruncToInt(m.ThrowerSpeed);
        d.y = (float)release.y + m.ThrowerY;
    } else {
        SweepControls(input);
        m.ThrowerSpeed -= 0.19f;
        m.ThrowerY += (float)TruncToInt(m.ThrowerSpeed);
        if (m.ThrowerSpeed > d.speed) {
            d.y = (float)release.y + m.ThrowerY;
        } else {
            // Free: the stone leaves from its last held spot.
            if (followedAtStart) PlayEffectLoop(&StoneSlideChannel);
            state->followThrower = 0;
            ApproachMove();
            // Shifted after the move, so this tick's drift bends the path from the next tick on.
            m.LineEndX += m.SweepDrift;
        }
    }
    return m.ThrowerSpeed < 0.0f ? 1 : 0;
}

void ApproachMove() {
    MatchStateRecord& m = MatchState;
    Stone& d = DeliveredStone();
    // The sideways step is the slope to the line end times the speed: 20 across, 200 ahead and
    // speed 9 move x by 0.9.
    float toLineEnd = m.LineEndY - d.y;
    // A stone on the target row has no defined slope: it goes straight on for this step.
    if (toLineEnd != 0.0f) d.x = (m.LineEndX - d.x) / toLineEnd * d.speed + d.x;
    d.y = d.y + d.speed;
    d.speed = (d.glide + m.SweepBoost) * d.speed;
    d.spinFrame = WrapSpinFrame(d.spinFrame + m.SpinSetting);
}

void StepDeliveredStone(const SweepInput* input) {
    SweepControls(input);
    ApproachMove();
}

void LaunchOrSteerDeliveredStone() {
    MatchStateRecord& m = MatchState;
    Stone& d = DeliveredStone();
    float toLineEnd = m.LineEndY - d.y;
    if (m.LaunchPending) {
        if (toLineEnd != 0.0f) d.vx = (m.LineEndX - d.x) / toLineEnd * d.speed * 0.1f;
        // The factor 0.1 spreads one tick's speed over the ten sub-steps: speed 9 gives a vy of
        // 0.9, again 9 pixels per tick. It has to match kSubSteps.
        d.vy = d.speed * 0.1f;
        m.LaunchPending = 0;
    } else if (m.HitOccurred == 0) {
        // On the target row the slope is undefined: the stone keeps this tick's vx.
        if (toLineEnd != 0.0f) d.vx = (m.LineEndX - d.x) / toLineEnd * d.vy;
        // Moving the target a little each tick is what curls the path. After a hit neither the
        // target nor the steering changes any more.
        m.LineEndX = m.LineEndX + (m.CurlDrift + m.SweepDrift);
    }
}

void SimulateSubSteps() {
    Stone* stones = MatchState.Stones;
    for (int step = 0; step < kSubSteps; step++) {
        for (int i = 0; i < kStoneCount; i++) {
            if (!stones[i].moving) continue;
            stones[i].x += stones[i].vx;
            stones[i].y += stones[i].vy;
        }
        // Contacts are checked after each tenth of the tick's path, not once at its end, where
        // fast stones could already have passed each other.
        ResolveContacts();
    }
}

void ApplyFriction() {
    MatchStateRecord& m = MatchState;
    uint8_t delivered = m.DeliveryIndex;
    for (int i = 0; i < kStoneCount; i++) {
        Stone& s = m.Stones[i];
        if (i == delivered) {
            // Only vy is scaled here, because the steering of an unhit stone derives vx from vy.
            s.vy = (s.glide + m.SweepBoost) * s.vy;
        } else {
            s.vx = s.vx * 0.98f;
            s.vy = s.vy * 0.98f;
        }
    }
}

void ApplyDeliveredSpin() {
    MatchStateRecord& m = MatchState;
    Stone& d = DeliveredStone();
    d.spinFrame = d.spinFrame + m.SpinSetting;
    m.SpinSetting = m.SpinSetting * 0.998f;
    d.spinFrame = WrapSpinFrame(d.spinFrame);
}
