// The evaluation: an estimate of the end's points for the side to judge, turned into a chance
// of winning by a logistic curve whose spread shrinks as stones and ends run out.
#include "computer/position_value.h"

#include <cmath>

#include "rules/end_points.h"
#include "rules/sheet_math.h"

namespace {

// The worth of the last stone of the next end, in points.
constexpr float kHammerWorth = 0.6f;
// The spread of one end's result, in points, and of the end still being played, per stone left.
constexpr float kEndSpread = 1.6f;
constexpr float kStoneSpread = 0.1f;
constexpr float kSettledSpread = 0.35f;
// What a stone in the house is worth beyond the count, and a guard to the side without the last
// stone while the end is young.
constexpr float kHouseStoneWorth = 0.2f;
constexpr float kGuardWorth = 0.15f;
constexpr float kFrontOfHouseY = kButtonY - kHouseRadius;

float ButtonDistance(const Stone& s) { return Distance(kButtonX - s.x, kButtonY - s.y); }

// A smooth step for x measured in spreads, by plain arithmetic only (no library exponential,
// whose last bit may differ between builds): 0.5 at 0, toward 0 and 1 far out.
float Chance(float x, float spread) {
    float t = 1.2f * x / spread;
    return 0.5f + 0.5f * t / (1.0f + std::fabs(t));
}

}  // namespace

int StandingPoints(const MatchStateRecord& m, uint8_t us) {
    if (m.CurrentEnd >= kMaxEnds) return 0;
    // The rule writes the end's points into the record it counts: a copy of it.
    MatchStateRecord counted = m;
    EndMarkers markers;
    CountEndPoints(counted, &markers);
    return (int)counted.EndScores[m.CurrentEnd][us] - (int)counted.EndScores[m.CurrentEnd][1 - us];
}

float PositionValue(const MatchStateRecord& m, uint8_t us, int delivered) {
    int lead = 0;
    for (int e = 0; e < m.CurrentEnd && e < kMaxEnds; e++)
        lead += (int)m.EndScores[e][us] - (int)m.EndScores[e][1 - us];
    int endCount = m.EndCount >= 1 && m.EndCount <= kMaxEnds ? m.EndCount : kMaxEnds;
    int endsAfter = endCount - m.CurrentEnd - 1;
    if (endsAfter < 0) endsAfter = 0;
    int stonesLeft = kStoneCount - 1 - delivered;
    // The first team throws the even slots, so the other team has the last stone.
    bool lastStoneOurs = (m.FirstTeam != 0 ? 1 : 0) != us;
    int points = StandingPoints(m, us);

    if (stonesLeft <= 0) {
        int diff = lead + points;
        float margin = 0.001f * (float)diff;
        if (endsAfter == 0) return (diff > 0 ? 1.0f : diff < 0 ? 0.0f : 0.5f) + margin;
        // The side that scores throws first in the next end; after a blank the order stays.
        bool nextLastOurs = points < 0 || (points == 0 && lastStoneOurs);
        float x = (float)diff + (nextLastOurs ? kHammerWorth : -kHammerWorth);
        return Chance(x, kEndSpread * std::sqrt((float)endsAfter)) + margin;
    }

    int houseOurs = 0, houseTheirs = 0, guardsOurs = 0, guardsTheirs = 0;
    for (int i = 0; i < kStoneCount; i++) {
        const Stone& s = m.Stones[i];
        if (!s.inPlay) continue;
        bool ours = s.team == us;
        if (ButtonDistance(s) < kHouseRadius) {
            (ours ? houseOurs : houseTheirs)++;
        } else if (s.y > kHogLineY && s.y < kFrontOfHouseY && std::fabs(s.x - kButtonX) < 50.0f) {
            (ours ? guardsOurs : guardsTheirs)++;
        }
    }
    // A count now is worth less the more stones are still to come.
    float expected = (float)points / (1.0f + 0.12f * (float)stonesLeft);
    expected += kHouseStoneWorth * (float)(houseOurs - houseTheirs);
    // Guards help the side without the last stone and hinder the side with it, while the end
    // still has many stones to come.
    float guardWeight = stonesLeft >= 6 ? kGuardWorth : 0.0f;
    expected += guardWeight * (float)(lastStoneOurs ? -guardsTheirs : guardsOurs - guardsTheirs);
    // The last stone of this end is worth more the more stones are left to play it out.
    expected += (lastStoneOurs ? 1.0f : -1.0f) * kHammerWorth * (float)stonesLeft / 15.0f;
    float endSpread = kSettledSpread + kStoneSpread * (float)stonesLeft;
    float spread = std::sqrt(endSpread * endSpread + kEndSpread * kEndSpread * (float)endsAfter);
    return Chance((float)lead + expected, spread) + 0.001f * (float)points;
}

