// The state of a match as the rules see it: the sixteen stones of the end, the end and delivery
// bookkeeping, the shot parameters, the sweeping state and the view row that chooses the motion
// zone, in one plain record that every rule function is handed by reference.
#pragma once

#include <cstdint>

// ---- Sheet landmarks (sheet pixels; x across from the left edge, y along from the delivery end)
constexpr float kButtonX = 119.0f;
constexpr float kButtonY = 1742.0f;
constexpr float kHouseRadius = 88.0f;
constexpr float kHogLineY = 1473.0f;
constexpr float kBackLineY = 1832.9f;
constexpr float kSideLeft = 24.0f;    // a moving stone with x below this is out
constexpr float kSideRight = 216.9f;  // a moving stone with x above this is out
constexpr float kContactBox = 16.0f;  // two stones touch when both x and y differ by less
constexpr float kTargetLineY = 1976.0f;
constexpr float kThrowerX = 134.0f;
constexpr float kThrowerStartY = 60.0f;
constexpr float kThrowerStartSpeed = 12.0f;
constexpr float kSweepLimitY = 1702.0f;
constexpr float kFarSweeperLimitY = 1687.0f;
constexpr float kViewYMax = 1655.0f;  // the whole house in view
constexpr float kScoringViewY = 1582.0f;
constexpr float kNoSpin = 14.0f;
constexpr float kMetresPerPixel = 0.0219f;  // only for the DISTANCE readout
constexpr int kSheetWidth = 240;
constexpr int kSheetHeight = 1975;
constexpr int kStoneCount = 16;
constexpr int kMaxEnds = 10;

enum GameModeValue : uint8_t { VersusComputer = 0, Training = 1, TwoPlayer = 2 };

enum ShotPhaseValue : uint8_t {
    RunningPhase = 0,
    SetUpPhase = 1,
    AimPhase = 2,
    PowerPhase = 3,
    ResultsPhase = 4
};

enum SweepModeValue : uint8_t { SweepNone = 0, SweepLeft = 1, SweepStraight = 2, SweepRight = 3 };

struct Stone {
    int32_t inPlay;  // on the sheet: drawn, in contacts, counted by scoring
    int32_t moving;  // advanced by the motion steps
    float x;
    float y;
    float speed;            // forward speed per tick, for the stone being delivered
    float vx;               // across the sheet per sub-step
    float vy;               // along the sheet per sub-step; below 0.05 the stone comes to rest
    float glide;            // per-tick factor on the delivered stone's speed
    float spinFrame;        // rotation picture, 0 to 59.9
    uint8_t team;           // 0 blue, 1 red
    uint16_t removalTimer;  // 0, or the countdown of the out-of-play banner
};

struct GuardRecord {
    uint8_t saved;
    float x;
    float y;
};

struct MatchStateRecord {
    // Mode and turn
    uint8_t GameMode;
    uint8_t ShotPhase;
    uint8_t HumanTurn;
    uint8_t DemoDone;
    uint8_t CurrentLesson;

    // Ends and score
    uint8_t EndCount;
    uint8_t CurrentEnd;
    uint8_t FirstTeam;
    uint8_t HumanTeam;
    uint8_t EndScores[kMaxEnds][2];

    // Current delivery
    uint8_t DeliveryNumber;
    uint8_t DeliveryIndex;
    uint8_t TeamToDeliver;
    float ShotPower;
    float GaugeStep;
    float SpinSetting;
    float AimX, AimY;
    float LineEndX, LineEndY;
    float CurlDrift;
    uint8_t LaunchPending;
    uint8_t HitOccurred;
    float ThrowerY;
    float ThrowerSpeed;
    int32_t ReleaseTime;

    // Sweeping
    uint8_t SweepMode;
    uint8_t SweeperOneOn;
    uint8_t SweeperTwoOn;
    int32_t SweepStrength;
    float BrushPhase;
    float SweepBoost;
    float SweepDrift;

    // View and presentation
    float ViewY;
    uint8_t MarkerFrame;
    uint8_t ScoreBoardState;

    // Working storage of the simulation
    uint8_t HitPairs[120][2];
    GuardRecord GuardRecords[3];
    Stone Stones[kStoneCount];
};

// The side of delivery n (1 to 16): the first team delivers the odd deliveries.
inline uint8_t TeamForDelivery(int deliveryNumber, uint8_t firstTeam) {
    uint8_t odd = (uint8_t)(deliveryNumber % 2);
    return firstTeam == 1 ? odd : (uint8_t)(1 - odd);
}

// The side limits: exactly on a limit is still inside.
inline bool OutsideSideLimits(float x) { return x < kSideLeft || x > kSideRight; }
inline bool BeyondBackLine(float y) { return y > kBackLineY; }

// The start of every delivery: the aim marker on the button, the line end straight down the
// centre line, the thrower at the hack with his starting speed.
void ResetAimAndThrower(MatchStateRecord& m);

// The delivered stone (slot DeliveryIndex; slot 15 for the transient index 16 of a closing end).
Stone& DeliveredStone(MatchStateRecord& m);
