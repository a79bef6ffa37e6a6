// Shared set-up of the shot-control and training tests: a headless platform, a fresh match in
// the set-up phase, and the stylus and keys driven straight through the library's recorders.
#pragma once

#include <gtest/gtest.h>

#include "ravlib.h"
#include "stage/match_state.h"
#include "test_support.h"

namespace shottest {

inline uint32_t PenPosition(int x, int y) { return (uint32_t)x | ((uint32_t)y << 16); }
inline void PenDown(int x, int y) { MouseManage(WM_LBUTTONDOWN, PenPosition(x, y)); }
inline void PenMove(int x, int y) { MouseManage(WM_MOUSEMOVE, PenPosition(x, y)); }
inline void PenUp(int x, int y) { MouseManage(WM_LBUTTONUP, PenPosition(x, y)); }

inline void FreshSetUpPhase() {
    MatchState = MatchStateRecord{};
    MatchStateRecord& m = MatchState;
    m.GameMode = TwoPlayer;
    m.ShotPhase = SetUpPhase;
    m.SpinSetting = 14.0f;
    m.AimX = 119.0f;
    m.AimY = 1742.0f;
    m.LineEndX = 119.0f;
    m.LineEndY = 1976.0f;
    m.ViewY = 1655.0f;
    m.ThrowerY = 60.0f;
    m.ThrowerSpeed = 12.0f;
    m.DeliveryNumber = 1;
    PenUp(0, 320);
    SetUpMouse();
}

struct ShotTest : ::testing::Test {
    test::ScratchDir dir;
    void SetUp() override {
        test::StartHeadless(dir.path.string());
        ASSERT_EQ(OpenRegFile(nullptr, u"\\SOFTWARE\\Apps\\GLISSARA"), 1);  // data files live under it
        TimerControl();
        FreshSetUpPhase();
    }
};

}  // namespace shottest
