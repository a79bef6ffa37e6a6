// End scoring: nearest stones, the bound, the count.
#include "rules/end_points.h"

#include "rules/sheet_math.h"

// Scores an end from the resting positions in the match record. One pass finds each side's nearest
// stone in the house, the closer side wins, and a second pass counts its stones inside the other
// side's nearest distance. Sides are slot parities until the end, when FirstTeam turns the winning
// parity into a team index.
static float ButtonDistance(const Stone& s) { return Distance(kButtonX - s.x, kButtonY - s.y); }

void CountEndPoints(MatchStateRecord& m, EndMarkers* markers) {
    *markers = EndMarkers{};
    if (m.CurrentEnd >= kMaxEnds) return;
    uint8_t* points = m.EndScores[m.CurrentEnd];
    points[0] = 0;
    points[1] = 0;

    // Seeding with the radius and comparing strictly keeps a stone at exactly 88 from counting as
    // in the house.
    float best[2] = {kHouseRadius, kHouseRadius};  // [0] even slots, [1] odd slots
    int nearest[2] = {-1, -1};
    for (int s = 0; s < kStoneCount; s++) {
        const Stone& stone = m.Stones[s];
        if (!stone.inPlay) continue;
        float d = ButtonDistance(stone);
        if (d < best[s % 2]) {
            best[s % 2] = d;
            nearest[s % 2] = s;
        }
    }
    int side;
    float bound;
    if (nearest[0] < 0 && nearest[1] < 0) return;  // blank end: no stone in the house
    if (nearest[0] < 0) {
        side = 1;
        bound = kHouseRadius;
    } else if (nearest[1] < 0) {
        side = 0;
        bound = kHouseRadius;
    } else if (best[1] < best[0]) {
        side = 1;
        bound = best[0];
    } else {
        // Equal nearest distances fall here and count nothing: a blank end.
        side = 0;
        bound = best[1];
    }
    uint8_t firstTeam = m.FirstTeam != 0 ? 1 : 0;
    // Even slots belong to the team that delivered first: with FirstTeam 1, side 0 scores for team
    // 1.
    uint8_t team = side == 0 ? firstTeam : (uint8_t)(1 - firstTeam);
    for (int s = side; s < kStoneCount; s += 2) {
        const Stone& stone = m.Stones[s];
        // With the winning side at 20 and 50 and the other's nearest at 40, only the stone at 20
        // scores.
        if (!stone.inPlay || !(ButtonDistance(stone) < bound)) continue;
        points[team] = (uint8_t)(points[team] + 1);
        markers->x[s / 2] = stone.x;
        markers->y[s / 2] = stone.y;
    }
}
