// Contact test, the two velocity responses, the undefined-direction rule and the free-guard-zone
// records and restoration.
#include <vector>

#include "match/headless_delivery.h"
#include "match_fixture.h"
#include "rules/contacts.h"
#include "rules/running_phase.h"
#include "rules/stone_motion.h"

using namespace matchtest;

using MatchContacts = MatchTest;

TEST_F(MatchContacts, ContactBoxIsStrictlyBelow16InBothCoordinates) {
    struct Case {
        float dx, dy;
        int touch;
    } cases[] = {
        {15.9f, 15.9f, 1}, {16.0f, 0.0f, 0}, {0.0f, 16.0f, 0}, {-15.9f, 15.9f, 1}, {15.9f, -16.0f, 0}};
    for (const Case& c : cases) {
        ResetMatch();
        MatchState.DeliveryIndex = 5;
        PlaceStone(0, 0, 100.0f, 1600.0f);
        PlaceStone(1, 1, 100.0f + c.dx, 1600.0f + c.dy);
        ResolveContacts(MatchState, nullptr);
        EXPECT_EQ(MatchState.HitOccurred, c.touch) << c.dx << " " << c.dy;
    }
}

TEST_F(MatchContacts, StonesOutOfPlayNeverTouch) {
    PlaceStone(0, 0, 100.0f, 1600.0f);
    PlaceStone(1, 1, 100.0f, 1605.0f);
    MatchState.Stones[1].inPlay = 0;
    ResolveContacts(MatchState, nullptr);
    EXPECT_EQ(MatchState.HitOccurred, 0);
}

TEST_F(MatchContacts, StraightHitPassesTheDampedVelocityOn) {
    float v = 1.5f;
    PlaceStone(0, 0, 119.0f, 1600.0f);
    PlaceStone(1, 1, 119.0f, 1615.0f);
    SetMoving(0, 0.0f, v);
    CollideResting(MatchState, 0, 1, nullptr);
    EXPECT_EQ(MatchState.Stones[1].vx, 0.0f);
    EXPECT_EQ(MatchState.Stones[1].vy, v * 0.97f);
    EXPECT_EQ(MatchState.Stones[1].moving, 1);
    EXPECT_EQ(MatchState.Stones[0].vx, 0.0f);
    EXPECT_EQ(MatchState.Stones[0].vy, 0.0f);
}

TEST_F(MatchContacts, LeavingStoneIsDampedWithoutImpulse) {
    PlaceStone(0, 0, 119.0f, 1600.0f);
    PlaceStone(1, 1, 110.0f, 1590.0f);  // behind and to the left of a stone moving forward
    SetMoving(0, 0.2f, 1.0f);
    CollideResting(MatchState, 0, 1, nullptr);
    EXPECT_EQ(MatchState.Stones[0].vx, 0.2f * 0.97f);
    EXPECT_EQ(MatchState.Stones[0].vy, 1.0f * 0.97f);
    EXPECT_EQ(MatchState.Stones[1].moving, 0);
    EXPECT_EQ(MatchState.Stones[1].vy, 0.0f);
}

// A velocity at right angles to the line of centres (a cosine of exactly 0) is not approaching:
// the resting stone stays at rest, and two moving stones pass without damping.
TEST_F(MatchContacts, AStoneMovingAtRightAnglesToTheLineOfCentresIsNotApproaching) {
    PlaceStone(0, 0, 119.0f, 1600.0f);
    PlaceStone(1, 1, 129.0f, 1600.0f);
    SetMoving(0, 0.0f, 1.0f);
    CollideResting(MatchState, 0, 1, nullptr);
    EXPECT_EQ(MatchState.Stones[0].vy, 0.97f);  // the mover is damped all the same
    EXPECT_EQ(MatchState.Stones[1].moving, 0);
    EXPECT_EQ(MatchState.Stones[1].vx, 0.0f);
    EXPECT_EQ(MatchState.Stones[1].vy, 0.0f);

    SetMoving(0, 0.0f, 1.0f);
    SetMoving(1, 0.0f, -1.0f);
    CollideMoving(MatchState, 0, 1, nullptr);
    EXPECT_EQ(MatchState.Stones[0].vx, 0.0f);
    EXPECT_EQ(MatchState.Stones[0].vy, 1.0f);
    EXPECT_EQ(MatchState.Stones[1].vx, 0.0f);
    EXPECT_EQ(MatchState.Stones[1].vy, -1.0f);
}

TEST_F(MatchContacts, HeadOnStonesEachEndWith0388InTheOppositeDirection) {
    float v = 2.0f;
    PlaceStone(0, 0, 119.0f, 1600.0f);
    PlaceStone(1, 1, 119.0f, 1612.0f);
    SetMoving(0, 0.0f, v);
    SetMoving(1, 0.0f, -v);
    CollideMoving(MatchState, 0, 1, nullptr);
    EXPECT_NEAR(MatchState.Stones[0].vy, -0.388f * v, 1e-6);
    EXPECT_NEAR(MatchState.Stones[1].vy, 0.388f * v, 1e-6);
    EXPECT_EQ(MatchState.Stones[0].vx, 0.0f);
}

TEST_F(MatchContacts, OnlyTheApproachingStoneGivesItsComponent) {
    PlaceStone(0, 0, 60.0f, 1500.0f);
    PlaceStone(1, 1, 60.0f, 1515.0f);
    SetMoving(0, 0.0f, 2.0f);
    SetMoving(1, 0.0f, 1.0f);
    CollideMoving(MatchState, 0, 1, nullptr);
    EXPECT_NEAR(MatchState.Stones[0].vy, 0.0f, 1e-6);
    EXPECT_NEAR(MatchState.Stones[1].vy, 2.94f, 1e-6);
    EXPECT_EQ(MatchState.Stones[0].vx, 0.0f);
    EXPECT_EQ(MatchState.Stones[1].vx, 0.0f);
}

// Two centres on one spot, or a stone without velocity: no direction, no impulse, no NaN.
TEST_F(MatchContacts, UndefinedDirectionCountsAsNotApproaching) {
    // Resting contact with centres on one spot: still damped, nothing passed on.
    PlaceStone(0, 0, 100.0f, 1600.0f);
    PlaceStone(1, 1, 100.0f, 1600.0f);
    SetMoving(0, 0.5f, 1.0f);
    CollideResting(MatchState, 0, 1, nullptr);
    EXPECT_EQ(MatchState.Stones[0].vx, 0.5f * 0.97f);
    EXPECT_EQ(MatchState.Stones[0].vy, 0.97f);
    EXPECT_EQ(MatchState.Stones[1].moving, 0);

    // Moving pair, b without velocity: a alone approaches and hands over its component.
    ResetMatch();
    PlaceStone(0, 0, 100.0f, 1600.0f);
    PlaceStone(1, 1, 100.0f, 1610.0f);
    SetMoving(0, 0.0f, 1.0f);
    SetMoving(1, 0.0f, 0.0f);
    CollideMoving(MatchState, 0, 1, nullptr);
    EXPECT_NEAR(MatchState.Stones[1].vy, 0.97f, 1e-6);
    EXPECT_NEAR(MatchState.Stones[0].vy, 0.0f, 1e-6);

    // Moving pair on one spot: neither damped nor pushed.
    ResetMatch();
    PlaceStone(0, 0, 100.0f, 1600.0f);
    PlaceStone(1, 1, 100.0f, 1600.0f);
    SetMoving(0, 0.3f, 1.0f);
    SetMoving(1, -0.2f, 0.5f);
    CollideMoving(MatchState, 0, 1, nullptr);
    EXPECT_EQ(MatchState.Stones[0].vx, 0.3f);
    EXPECT_EQ(MatchState.Stones[0].vy, 1.0f);
    EXPECT_EQ(MatchState.Stones[1].vx, -0.2f);
    EXPECT_EQ(MatchState.Stones[1].vy, 0.5f);

    // A mover with a velocity too small for the product of the lengths: still no NaN.
    ResetMatch();
    PlaceStone(0, 0, 100.0f, 1600.0f);
    PlaceStone(1, 1, 100.0f, 1600.000001f);
    SetMoving(0, 0.0f, 1e-38f);
    CollideResting(MatchState, 0, 1, nullptr);
    EXPECT_TRUE(AllFinite());
}

TEST_F(MatchContacts, PairsAreResolvedInOrderWithTheFlagsOfThatMoment) {
    // 1 moving strikes resting 0, which then moves when the pair (2, 0) is handled.
    MatchState.DeliveryIndex = 5;
    PlaceStone(0, 0, 100.0f, 1600.0f);
    PlaceStone(1, 1, 100.0f, 1588.0f);
    PlaceStone(2, 0, 100.0f, 1612.0f);
    SetMoving(1, 0.0f, 1.0f);
    ResolveContacts(MatchState, nullptr);
    EXPECT_EQ(MatchState.Stones[0].moving, 1);
    // (2, 0): 0 now moves toward resting 2 and passes its component on.
    EXPECT_EQ(MatchState.Stones[2].moving, 1);
    EXPECT_GT(MatchState.Stones[2].vy, 0.0f);
}

struct GuardCase {
    const char* what;
    int deliveryIndex;
    int slot;
    float x, y;
    int moving;
    int recorded;
};

TEST_F(MatchContacts, GuardRecordsOnlyProtectedOpposingGuardsAtRest) {
    const GuardCase cases[] = {
        {"opposing guard in front of the house", 2, 1, 60.0f, 1600.0f, 0, 1},
        {"delivering side's own stone", 2, 0, 60.0f, 1600.0f, 0, 0},
        {"in the house", 2, 1, 119.0f, 1700.0f, 0, 0},
        {"behind the button", 2, 1, 20.0f, 1742.0f, 0, 0},
        {"moving at the check", 2, 1, 60.0f, 1600.0f, 1, 0},
        {"exactly on the house edge", 3, 0, 119.0f, 1654.0f, 0, 0},
        {"fourth delivery, guard well in front of the house", 3, 0, 60.0f, 1600.0f, 0, 1},
        {"fourth delivery, the other opposing slot", 3, 2, 150.0f, 1560.0f, 0, 1},
        {"fourth delivery, own stone", 3, 1, 60.0f, 1600.0f, 0, 0},
        {"fifth delivery", 4, 1, 60.0f, 1600.0f, 0, 0},
    };
    for (const GuardCase& c : cases) {
        ResetMatch();
        MatchState.DeliveryIndex = (uint8_t)c.deliveryIndex;
        PlaceStone(c.slot, 1, c.x, c.y);
        MatchState.Stones[c.slot].moving = c.moving;
        PlaceStone(c.deliveryIndex, 0, c.x + 5.0f, c.y - 10.0f);
        SetMoving(c.deliveryIndex, 0.0f, 1.0f);
        ResolveContacts(MatchState, nullptr);
        EXPECT_EQ(MatchState.HitOccurred, 1) << c.what;
        EXPECT_EQ(MatchState.GuardRecords[c.slot].saved, c.recorded) << c.what;
        if (c.recorded) {
            EXPECT_EQ(MatchState.GuardRecords[c.slot].x, c.x);
            EXPECT_EQ(MatchState.GuardRecords[c.slot].y, c.y);
        }
    }
}

TEST_F(MatchContacts, RecordIsNotOverwrittenWhileSaved) {
    MatchState.DeliveryIndex = 2;
    MatchState.GuardRecords[1] = GuardRecord{1, 50.0f, 1590.0f};
    PlaceStone(1, 1, 60.0f, 1600.0f);
    GuardCheck(MatchState, 1);
    EXPECT_EQ(MatchState.GuardRecords[1].x, 50.0f);
}

// Third delivery: the opposing guard in slot 1 is knocked over the side line; the delivered
// stone is removed and the guard slides back along y 1600 from x 0, reaching x 60 in 20 steps.
TEST_F(MatchContacts, KnockedOutGuardIsRestoredAndTheDeliveredStoneRemoved) {
    MatchState.DeliveryIndex = 2;
    PlaceStone(1, 1, 60.0f, 1600.0f);
    MatchState.Stones[1].spinFrame = 12.0f;
    PlaceStone(2, 0, 70.0f, 1588.0f);
    SetMoving(2, -0.1f, 1.2f);
    ResolveContacts(MatchState, nullptr);
    ASSERT_EQ(MatchState.GuardRecords[1].saved, 1);
    MatchState.Stones[1].inPlay = 0;  // gone over the side line
    MatchState.Stones[1].moving = 0;
    MatchState.Stones[1].x = 10.0f;

    ASSERT_EQ(CountLostGuards(MatchState), 1);
    RemoveDeliveredStone(MatchState);
    BeginGuardSlide(MatchState, 1);
    EXPECT_EQ(MatchState.Stones[1].x, 0.0f);
    EXPECT_EQ(MatchState.Stones[1].y, 1600.0f);
    int steps = 0;
    while (!SlideGuardStep(MatchState, 1)) steps++;
    EXPECT_EQ(steps, 20);
    EXPECT_EQ(MatchState.Stones[1].x, 60.0f);
    EXPECT_EQ(MatchState.Stones[1].inPlay, 1);
    EXPECT_EQ(MatchState.Stones[1].team, 1);
    EXPECT_EQ(MatchState.Stones[1].spinFrame, 12.0f);
    EXPECT_EQ(MatchState.Stones[2].inPlay, 0);
    EXPECT_EQ(MatchState.GuardRecords[1].saved, 0);
}

// Each of the three guard slots is put back where it was recorded, the delivered stone removed;
// two lost guards come back in slot order.
TEST_F(MatchContacts, EveryLostGuardSlotIsRestoredAtOnce) {
    struct Case {
        int deliveryIndex;
        std::vector<int> lost;
    } cases[] = {{3, {0}}, {2, {1}}, {3, {2}}, {3, {0, 2}}};
    for (const Case& c : cases) {
        ResetMatch();
        MatchState.DeliveryIndex = (uint8_t)c.deliveryIndex;
        PlaceStone(c.deliveryIndex, (uint8_t)(c.deliveryIndex % 2), 119.0f, 1700.0f);
        for (int slot : c.lost) {
            MatchState.GuardRecords[slot] = GuardRecord{1, 70.0f + 10.0f * slot, 1590.0f + slot};
            PlaceStone(slot, (uint8_t)(slot % 2), 5.0f, 1500.0f);
            MatchState.Stones[slot].inPlay = 0;  // knocked out of play
        }
        int restored[3] = {-1, -1, -1};
        ASSERT_EQ(RestoreGuardsAtOnce(MatchState, restored, nullptr), (int)c.lost.size()) << c.lost[0];
        EXPECT_EQ(MatchState.Stones[c.deliveryIndex].inPlay, 0);
        for (size_t i = 0; i < c.lost.size(); i++) {
            const int slot = c.lost[i];
            EXPECT_EQ(restored[i], slot);
            EXPECT_EQ(MatchState.Stones[slot].inPlay, 1) << "slot " << slot;
            EXPECT_EQ(MatchState.Stones[slot].x, 70.0f + 10.0f * slot) << "slot " << slot;
            EXPECT_EQ(MatchState.Stones[slot].y, 1590.0f + slot) << "slot " << slot;
            EXPECT_EQ(MatchState.GuardRecords[slot].saved, 0) << "slot " << slot;
        }
    }
}

TEST_F(MatchContacts, GuardStillInPlayIsNotRestored) {
    MatchState.DeliveryIndex = 2;
    MatchState.GuardRecords[1] = GuardRecord{1, 60.0f, 1600.0f};
    PlaceStone(1, 1, 80.0f, 1650.0f);
    PlaceStone(2, 0, 70.0f, 1640.0f);
    int restored[3];
    EXPECT_EQ(RestoreGuardsAtOnce(MatchState, restored, nullptr), 0);
    EXPECT_EQ(MatchState.GuardRecords[1].saved, 0);
    EXPECT_EQ(MatchState.Stones[1].x, 80.0f);
    EXPECT_EQ(MatchState.Stones[2].inPlay, 1);
}

// The whole third delivery through the real release and running phase: a fast stone aimed just
// inside the guard drives it over the left side line, and the restoration puts it back.
TEST_F(MatchContacts, ThirdDeliveryRestorationEndToEnd) {
    PrepareShot(3, 0, 18.9f, 14.0f, 64.0f, 1600.0f);
    PlaceStone(1, 1, 60.0f, 1600.0f);
    HeadlessDeliveryResult result;
    RunDeliveryHeadless(0, 0, &result);
    ASSERT_EQ(result.completed, 1);
    ASSERT_EQ(result.guardCount, 1);
    EXPECT_EQ(result.guards[0], 1);
    EXPECT_EQ(MatchState.Stones[1].inPlay, 1);
    EXPECT_EQ(MatchState.Stones[1].x, 60.0f);
    EXPECT_EQ(MatchState.Stones[1].y, 1600.0f);
    EXPECT_EQ(MatchState.Stones[2].inPlay, 0);
}
