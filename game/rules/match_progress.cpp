// Next delivery, end close and match close, without presentation.
#include "rules/match_progress.h"

#include "rules/end_points.h"

const uint8_t kMatchEndScores[kMaxEnds][2] = {{0, 2}, {3, 0}, {0, 2}, {1, 0}, {0, 4},
                                              {2, 0}, {5, 0}, {2, 0}, {0, 3}, {0, 3}};

// Moves a match from one delivery to the next. AdvanceMatch raises the counters and, after the
// sixteenth stone, runs CountEndPoints, ClearEnd and StartNextEnd in that order: counting needs
// the stones still in play, and ClearEnd must read the score before CurrentEnd moves on.
// PrepareDelivery then resets the shot for the stone to come, as it does for BeginMatch.
void PrepareDelivery(MatchStateRecord& m) {
    if (m.DeliveryIndex < kStoneCount) m.Stones[m.DeliveryIndex].spinFrame = 0.0f;
    m.SpinSetting = kNoSpin;
    m.TeamToDeliver = TeamForDelivery(m.DeliveryNumber, m.FirstTeam);
    ResetAimAndThrower(m);
    m.SweepMode = SweepNone;
    m.SweeperOneOn = 0;
    m.SweeperTwoOn = 0;
    m.SweepBoost = 0.0f;
    m.SweepDrift = 0.0f;
}

void ClearEnd(MatchStateRecord& m) {
    for (int i = 0; i < kStoneCount; i++) {
        m.Stones[i].inPlay = 0;
        m.Stones[i].moving = 0;
    }
    if (m.CurrentEnd < kMaxEnds) {
        if (m.EndScores[m.CurrentEnd][0] != 0) {
            m.FirstTeam = 0;
        } else if (m.EndScores[m.CurrentEnd][1] != 0) {
            m.FirstTeam = 1;
        }
    }
}

int StartNextEnd(MatchStateRecord& m) {
    m.DeliveryNumber = 1;
    m.DeliveryIndex = 0;
    m.CurrentEnd += 1;
    // A match always has 1 to 10 ends; one started without an end count plays the default.
    if (m.EndCount < 1 || m.EndCount > kMaxEnds) m.EndCount = kDefaultEndCount;
    // CurrentEnd already names the new end, so in a match of 7 it reaches 7 after the last one and
    // 0 is returned.
    return m.CurrentEnd >= m.EndCount ? 0 : 1;
}

MatchStep AdvanceMatch(MatchStateRecord& m) {
    MatchStep step = NextStoneOfEnd;
    m.DeliveryNumber += 1;
    m.DeliveryIndex += 1;
    // At this point DeliveryNumber is 17 and DeliveryIndex 16, one past the last slot, until
    // StartNextEnd resets them.
    if (m.DeliveryNumber > kStoneCount) {
        EndMarkers markers;
        CountEndPoints(m, &markers);
        ClearEnd(m);
        if (!StartNextEnd(m)) return MatchOver;
        step = NextEnd;
    }
    PrepareDelivery(m);
    return step;
}

void BeginMatch(MatchStateRecord& m, uint8_t gameMode, uint8_t endCount, uint8_t firstTeam) {
    m = MatchStateRecord{};
    m.GameMode = gameMode;
    m.EndCount = endCount;
    m.FirstTeam = firstTeam;
    m.CurrentEnd = 0;
    m.DeliveryNumber = 1;
    m.DeliveryIndex = 0;
    PrepareDelivery(m);
}
