// The per-delivery resets of the match record that every path shares.
#include "rules/match_record.h"

void ResetAimAndThrower(MatchStateRecord& m) {
    m.AimX = kButtonX;
    m.AimY = kButtonY;
    m.LineEndX = kButtonX;
    m.LineEndY = kTargetLineY;
    m.ThrowerY = kThrowerStartY;
    m.ThrowerSpeed = kThrowerStartSpeed;
}

Stone& DeliveredStone(MatchStateRecord& m) {
    uint8_t index = m.DeliveryIndex;
    return m.Stones[index < kStoneCount ? index : kStoneCount - 1];
}
