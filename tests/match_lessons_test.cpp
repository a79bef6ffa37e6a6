// Every shipped training lesson's demonstration shot, with the aim, spin and power that the
// scripted demonstration really produces, ends as the lesson intends.
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "match/headless_delivery.h"
#include "match_fixture.h"

using namespace matchtest;

namespace {

struct LessonRecord {
    uint8_t first, second, team;
    float x1, y1, x2, y2, aimX, aimY, spin, power;
};

LessonRecord Decode(const unsigned char* bytes) {
    LessonRecord r;
    r.first = bytes[0];
    r.second = bytes[1];
    r.team = bytes[2];
    float f[8];
    std::memcpy(f, bytes + 4, sizeof f);
    r.x1 = f[0], r.y1 = f[1], r.x2 = f[2], r.y2 = f[3], r.aimX = f[4], r.aimY = f[5], r.spin = f[6], r.power = f[7];
    return r;
}

// The demonstration's drag of the aim marker from the button, 10 rows a tick toward the thrower.
void DemonstratedAim(const LessonRecord& r, float* aimX, float* aimY) {
    float viewY = 1655.0f, handX = 119.0f, handY = 87.0f;
    float across = (r.aimX - handX) * 7.7f;
    float rows = (float)std::fabs((double)(r.aimY - handY - viewY));
    float handStep = across / rows;
    for (int tick = 0; tick < 1000; tick++) {
        viewY -= 7.0f;
        handY -= 3.0f;
        handX += handStep;
        *aimX = handX;
        *aimY = handY + viewY;
        if (handY + viewY < r.aimY) return;
    }
}

// The spin buttons pressed one step a tick toward 14 + 10 v, stopping short of passing it.
float DemonstratedSpin(float v) {
    float setting = 14.0f, target = 14.0f + 10.0f * v;
    if (v > 0.0f) {
        for (int i = 0; i < 20; i++) {
            setting += 1.0f;
            if (setting > target) return setting - 1.0f;
        }
    } else if (v < 0.0f) {
        for (int i = 0; i < 20; i++) {
            setting -= 1.0f;
            if (setting < target) return setting + 1.0f;
        }
    }
    return setting;
}

// The gauge swinging from 23.0 until its third pass within 0.01 of the lesson's reading.
bool DemonstratedPower(float power, float* released) {
    float reading = 23.0f, step = -0.1f, target = power + 5.0f;
    int hits = 0;
    for (int sub = 0; sub < 100000; sub++) {
        if (std::fabs((double)(target - reading)) < 0.01) {
            if (++hits > 2) {
                *released = reading - 5.0f;
                return true;
            }
        }
        reading += step;
        if (reading < 5.1f) step = step * -1.0f;
        if (reading > 23.9f) step = step * -1.0f;
    }
    return false;
}

float ButtonDistance(const Stone& s) { return Distance(kButtonX - s.x, kButtonY - s.y); }
bool InHouse(const Stone& s) { return s.inPlay && ButtonDistance(s) < kHouseRadius; }
bool Unmoved(const Stone& s, float x, float y) { return s.inPlay && s.x == x && s.y == y; }

}  // namespace

TEST(MatchLessons, EachDemonstrationEndsAsItsLessonIntends) {
    std::string path = std::string(GLISSARA_GAMEDIR) + "/data/cl_trai.ctd";
    std::ifstream file(path, std::ios::binary);
    ASSERT_TRUE(file) << "no generated lesson file at " << path << " (the gamedata target makes it)";
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_GE(bytes.size(), 360u);

    for (int lesson = 0; lesson < 10; lesson++) {
        LessonRecord r = Decode(&bytes[lesson * 36]);
        ResetMatch();
        int firstSlot = r.first ? 1 : 0, secondSlot = r.second ? 3 : 2;
        int delivery = r.team ? 6 : 5;
        float aimX = 0, aimY = 0, power = 0;
        DemonstratedAim(r, &aimX, &aimY);
        ASSERT_TRUE(DemonstratedPower(r.power, &power)) << "lesson " << lesson << ": the gauge never stops";
        PrepareShot(delivery, 0, power, DemonstratedSpin(r.spin), aimX, aimY);
        ASSERT_EQ(MatchState.TeamToDeliver, r.team);
        PlaceStone(firstSlot, r.first ? 1 : 0, r.x1, r.y1);
        if (r.x2 != 0.0f) PlaceStone(secondSlot, r.second ? 1 : 0, r.x2, r.y2);
        HeadlessDeliveryResult result;
        RunDeliveryHeadless(0, 100000, &result);
        ASSERT_EQ(result.completed, 1) << lesson;

        const Stone& shot = MatchState.Stones[delivery - 1];
        const Stone& first = MatchState.Stones[firstSlot];
        const Stone& second = MatchState.Stones[secondSlot];
        SCOPED_TRACE("lesson " + std::to_string(lesson) + ", aim " + std::to_string(aimX) + ", " +
                     std::to_string(aimY) + ", shot at " + std::to_string(shot.x) + ", " + std::to_string(shot.y));
        switch (lesson) {
            case 0:  // draw shot
                EXPECT_TRUE(InHouse(shot));
                break;
            case 1:  // take-out
                EXPECT_FALSE(first.inPlay);
                break;
            case 2:  // draw around a guard
                EXPECT_TRUE(InHouse(shot));
                EXPECT_TRUE(Unmoved(first, r.x1, r.y1));
                break;
            case 3:  // take-out with curl: the target goes, the guard stays
                EXPECT_FALSE(first.inPlay);
                EXPECT_TRUE(Unmoved(second, r.x2, r.y2));
                break;
            case 4:  // guard shot: in play in front of the house
                EXPECT_TRUE(shot.inPlay);
                EXPECT_LT(shot.y, kButtonY);
                EXPECT_GT(ButtonDistance(shot), kHouseRadius);
                break;
            case 5:  // freeze: rests in the house against the stone
                EXPECT_TRUE(InHouse(shot));
                EXPECT_LT(std::fabs(shot.y - first.y), 20.0f);
                EXPECT_LT(std::fabs(shot.x - first.x), 16.0f);
                break;
            case 6:  // raise: the front stone goes into the house
                EXPECT_TRUE(InHouse(first));
                break;
            case 7:  // peel: the guard goes
                EXPECT_FALSE(first.inPlay);
                break;
            case 8:  // curl into the house
                EXPECT_TRUE(InHouse(shot));
                break;
            case 9:  // double take-out
                EXPECT_FALSE(first.inPlay);
                EXPECT_FALSE(second.inPlay);
                break;
        }
    }
}
