// Contact detection and response, and the free-guard-zone records.
#include "rules/contacts.h"

#include <cmath>

#include "rules/sheet_math.h"

// Cosine between a velocity and the line toward the other stone. A zero length (two centres on
// one spot, a stone without velocity, or a product too small for a float) leaves the direction
// undefined, which counts as not approaching.
static bool Approaching(float dot, float h, float g, float* cosine) {
    // Neither length can be negative, so the exact zero test is enough to keep the division below
    // from producing NaN or infinity.
    float lengths = h * g;
    if (lengths == 0.0f) {
        *cosine = 0.0f;
        return false;
    }
    *cosine = dot / lengths;
    return *cosine > 0.0f;
}

// Works in two passes. The first collects the overlapping pairs and checks guards while velocities
// and moving flags are still untouched, so a guard struck for the first time is recorded at the
// spot where it rested. The second applies the responses in the order collected.
void ResolveContacts(MatchStateRecord& m, RuleEvents* events) {
    Stone* stones = m.Stones;
    int count = 0;
    for (int j = 0; j < kStoneCount; j++) {
        for (int k = 0; k < j; k++) {
            if (!stones[j].inPlay || !stones[k].inPlay) continue;
            float dx = stones[j].x - stones[k].x;
            float dy = stones[j].y - stones[k].y;
            // The test is a box, not a circle: offsets of (15, 15) touch although the centres are
            // about 21 apart, while an offset of exactly 16 on either axis does not.
            if (!(std::fabs((double)dx) < 16.0 && std::fabs((double)dy) < 16.0)) continue;
            // Sixteen stones give at most 16 * 15 / 2 = 120 pairs, which is exactly the room in
            // HitPairs.
            m.HitPairs[count][0] = (uint8_t)j;
            m.HitPairs[count][1] = (uint8_t)k;
            count++;
            // Overlap alone sets this, before anyone knows whether the stones approach each other.
            // The rest test in the running phase reads it to spare a delivery that touched
            // something from the hog-line rule.
            m.HitOccurred = 1;
            // Only the first four deliveries (index 0 to 3) protect guards, and only slots 0 to 2
            // have a record.
            if (m.DeliveryIndex < 4) {
                if (k < 3) GuardCheck(m, k);
                if (j < 3) GuardCheck(m, j);
            }
        }
    }
    for (int p = 0; p < count; p++) {
        int a = m.HitPairs[p][0];
        int b = m.HitPairs[p][1];
        // The flags are read here, not in the first pass, because an earlier response may have set
        // a stone moving. If moving stone 5 touches resting 2, and 2 touches resting 6, pair (5,
        // 2) starts stone 2 and pair (6, 2) then passes the motion on. Had the third stone been
        // slot 1, pair (2, 1) would come first and be skipped as two resting stones.
        int aMoving = stones[a].moving;
        int bMoving = stones[b].moving;
        if (aMoving && bMoving) {
            CollideMoving(m, a, b, events);
        } else if (aMoving) {
            CollideResting(m, a, b, events);
        } else if (bMoving) {
            CollideResting(m, b, a, events);
        }
    }
}

// Splits the mover's damped velocity: the part along the line of centres goes entirely to the
// resting stone and the mover keeps the part across it, so the two results add up to the damped
// velocity.
void CollideResting(MatchStateRecord& m, int mi, int ri, RuleEvents* events) {
    Stone& mv = m.Stones[mi];
    Stone& r = m.Stones[ri];
    float dx = r.x - mv.x;
    float dy = r.y - mv.y;
    // The mover is damped in every sub-step of the overlap, also when it is leaving.
    mv.vx = mv.vx * kContactDamping;
    mv.vy = mv.vy * kContactDamping;
    float g = Distance(mv.vx, mv.vy);
    float h = Distance(dx, dy);
    float c;
    // Leaving here keeps the damping already applied, but the resting stone stays put and no hit
    // is reported.
    if (!Approaching(mv.vy * dy + dx * mv.vx, h, g, &c)) return;
    ReportEvent(events, EventStoneHit, mi, ri);
    // The offset (dx, dy) has length h, so the projected speed g * c is divided by h once more.
    // For a damped velocity (0, 0.97) and offset (6, 8), c is 0.8 and f is 0.0776: the resting
    // stone gets about (0.466, 0.621) and the mover keeps (-0.466, 0.349).
    float f = (g / h) * c;
    r.vx = f * dx;
    r.vy = f * dy;
    mv.vx = mv.vx - r.vx;
    mv.vy = mv.vy - r.vy;
    r.moving = 1;
}

// Each stone is judged by its own velocity against the line toward the other, not by their
// relative velocity. Unlike in CollideResting, only an approaching stone is damped.
void CollideMoving(MatchStateRecord& m, int ai, int bi, RuleEvents* events) {
    Stone& a = m.Stones[ai];
    Stone& b = m.Stones[bi];
    float abx = b.x - a.x, aby = b.y - a.y;
    float bax = a.x - b.x, bay = a.y - b.y;

    float gA = Distance(a.vx, a.vy);
    float hA = Distance(abx, aby);
    float cA;
    bool aApproaches = Approaching(a.vx * abx + a.vy * aby, hA, gA, &cA);
    if (aApproaches) {
        a.vx = a.vx * kContactDamping;
        a.vy = a.vy * kContactDamping;
        // The length must be taken again after damping because the share below uses it; the cosine
        // stays valid, since scaling a velocity does not turn it.
        gA = Distance(a.vx, a.vy);
    }
    float gB = Distance(b.vx, b.vy);
    float hB = Distance(bax, bay);
    float cB;
    bool bApproaches = Approaching(b.vx * bax + b.vy * bay, hB, gB, &cB);
    if (bApproaches) {
        b.vx = b.vx * kContactDamping;
        b.vy = b.vy * kContactDamping;
        gB = Distance(b.vx, b.vy);
    }
    if (!aApproaches && !bApproaches) return;
    if (aApproaches) {
        // When both approach, the first stone of the pair, which ResolveContacts makes the higher
        // slot, is reported as the hitter.
        ReportEvent(events, EventStoneHit, ai, bi);
    } else {
        ReportEvent(events, EventStoneHit, bi, ai);
    }
    // Each approaching stone's velocity component along the line of centres, as a vector.
    float pAx = 0.0f, pAy = 0.0f, pBx = 0.0f, pBy = 0.0f;
    if (aApproaches) {
        float share = (gA / hA) * cA;
        pAx = share * abx;
        pAy = share * aby;
    }
    if (bApproaches) {
        float share = (gB / hB) * cB;
        pBx = share * bax;
        pBy = share * bay;
    }
    // Head-on, 0.7 of the difference between the two components changes hands. Damped components
    // of 1 and -1 along the line become -0.4 and 0.4, and their sum is kept.
    if (aApproaches && bApproaches) {
        float ax = a.vx - kExchangeFactor * (pAx - pBx);
        float ay = a.vy - kExchangeFactor * (pAy - pBy);
        float bx = b.vx - kExchangeFactor * (pBx - pAx);
        float by = b.vy - kExchangeFactor * (pBy - pAy);
        a.vx = ax;
        a.vy = ay;
        b.vx = bx;
        b.vy = by;
    } else if (aApproaches) {
        // With one stone approaching, its whole component is handed over without the exchange
        // factor. A stone at 2 catching one at 1 on the same line is damped to 1.94, then stops
        // while the other leaves at 2.94.
        b.vx = b.vx + pAx;
        b.vy = b.vy + pAy;
        a.vx = a.vx - pAx;
        a.vy = a.vy - pAy;
    } else {
        a.vx = a.vx + pBx;
        a.vy = a.vy + pBy;
        b.vx = b.vx - pBx;
        b.vy = b.vy - pBy;
    }
}

void GuardCheck(MatchStateRecord& m, int s) {
    if (s < 0 || s > 2) return;
    const Stone& stone = m.Stones[s];
    GuardRecord& record = m.GuardRecords[s];
    if (s % 2 == m.DeliveryIndex % 2) return;  // the delivering side's own stone
    // The first record stands, so a later contact in the same delivery cannot replace the original
    // resting place.
    if (record.saved) return;
    if (stone.moving) return;
    if (!(stone.y < kButtonY)) return;
    // Together with the row test this covers stones in front of the button and strictly outside
    // the house: (119, 1650) is 92 away and qualifies, (119, 1660) is 82 away and does not.
    if (!(Distance(kButtonX - stone.x, kButtonY - stone.y) > kHouseRadius)) return;
    record.saved = 1;
    record.x = stone.x;
    record.y = stone.y;
}

// Besides counting, this leaves saved set only on guards that are out of play, which
// RestoreGuardsAtOnce relies on when it walks the records. A guard that was merely moved stays
// where it ended up.
int CountLostGuards(MatchStateRecord& m) {
    int lost = 0;
    for (int s = 0; s < 3; s++) {
        GuardRecord& record = m.GuardRecords[s];
        if (!record.saved) continue;
        if (m.Stones[s].inPlay) {
            record.saved = 0;
        } else {
            lost++;
        }
    }
    return lost;
}

void RemoveDeliveredStone(MatchStateRecord& m) {
    Stone& d = DeliveredStone(m);
    d.inPlay = 0;
    d.moving = 0;
}

void BeginGuardSlide(MatchStateRecord& m, int slot) {
    Stone& s = m.Stones[slot];
    s.inPlay = 1;
    s.x = 0.0f;
    s.y = m.GuardRecords[slot].y;
}

int SlideGuardStep(MatchStateRecord& m, int slot) {
    Stone& s = m.Stones[slot];
    GuardRecord& record = m.GuardRecords[slot];
    // Exact float equality is reached because the clamp below assigns record.x itself. For a
    // record at 7 the calls move x to 3, 6 and 7, and the fourth call reports home.
    if (s.x == record.x) {
        record.saved = 0;
        return 1;
    }
    s.x = s.x + kGuardSlideStep;
    if (s.x > record.x) s.x = record.x;
    return 0;
}

int RestoreGuardsAtOnce(MatchStateRecord& m, int restored[3], RuleEvents* events) {
    if (CountLostGuards(m) == 0) return 0;
    // The row is taken from the delivered stone with the same 162 offset that the running phase
    // uses to follow it.
    m.ViewY = DeliveredStone(m).y - 162.0f;
    ReportEvent(events, EventGuardRule, m.DeliveryIndex);
    RemoveDeliveredStone(m);
    int count = 0;
    for (int s = 0; s < 3; s++) {
        if (!m.GuardRecords[s].saved) continue;
        BeginGuardSlide(m, s);
        // The animated slide takes one step per 3 pixels; the cap only matters for a record
        // that no step can reach.
        for (int step = 0; step < 100000 && !SlideGuardStep(m, s); step++) {
        }
        ReportEvent(events, EventGuardRestored, s);
        restored[count++] = s;
    }
    return count;
}
