// Shared set-up of the match tests: a fresh match record, a fixed clock, and helpers that lay
// stones out and prepare a delivery as the shot phases hand it to the release.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "match/delivery.h"
#include "match/sweeping.h"
#include "ravlib.h"
#include "rules/sheet_math.h"
#include "shell/main_loop.h"
#include "shell/startup.h"
#include "stage/match_state.h"
#include "test_support.h"

namespace matchtest {

inline int64_t FixedClock() { return 50000; }

inline void ResetMatch() {
    MatchState = MatchStateRecord{};
    LiveMatch.SweepScene = SweepPanelSceneRecord{};
    LiveMatch.Clock = FixedClock;
}

// Copies the generated game folder into dir and starts the game on it, headless: its window,
// the whole start-up, the match palette, and a fresh match on the library's clock. False when
// the build has no game folder (the caller skips); a failed step fails the test.
inline bool StartOnGameFolder(const test::ScratchDir& dir) {
    std::filesystem::path folder(GLISSARA_GAMEDIR);
    if (!std::filesystem::exists(folder / "picture" / "cl_rk_mn.msf")) return false;
    std::filesystem::copy(folder, dir.path, std::filesystem::copy_options::recursive);
    test::StartHeadless(dir.path.string());
    TimerControl();
    WNDCLASSW wc{};
    wc.lpfnWndProc = WindowProc;
    wc.lpszClassName = u"Glissara";
    EXPECT_NE(RegisterClassW(&wc), 0u);
    HWND window = CreateWindowExW(0, u"Glissara", u"GLISSARA", WS_VISIBLE, 0, 0, 240, 320, nullptr, nullptr,
                                  nullptr, nullptr);
    EXPECT_NE(window, nullptr);
    EXPECT_EQ(StartUp(window), 1);
    EXPECT_EQ(ChangePalette(u"cl_rk.mpf"), 1);
    ResetMatch();
    LiveMatch.Clock = GetZulTime;
    return true;
}

inline void PlaceStone(int slot, uint8_t team, float x, float y) {
    Stone& s = MatchState.Stones[slot];
    s = Stone{};
    s.inPlay = 1;
    s.team = team;
    s.x = x;
    s.y = y;
}

inline void SetMoving(int slot, float vx, float vy) {
    Stone& s = MatchState.Stones[slot];
    s.moving = 1;
    s.vx = vx;
    s.vy = vy;
}

// The state the shot phases leave for the release of delivery n.
inline void PrepareShot(int deliveryNumber, uint8_t firstTeam, float power, float spinSetting, float aimX,
                        float aimY) {
    MatchStateRecord& m = MatchState;
    m.FirstTeam = firstTeam;
    m.DeliveryNumber = (uint8_t)deliveryNumber;
    m.DeliveryIndex = (uint8_t)(deliveryNumber - 1);
    m.TeamToDeliver = TeamForDelivery(deliveryNumber, firstTeam);
    m.ShotPower = power;
    m.SpinSetting = spinSetting;
    m.AimX = aimX;
    m.AimY = aimY;
    m.LineEndY = kTargetLineY;
    m.LineEndX = LineEndXForAim(aimX, aimY);
    m.ThrowerY = kThrowerStartY;
    m.ThrowerSpeed = kThrowerStartSpeed;
    m.Stones[m.DeliveryIndex] = Stone{};
}

inline bool AllFinite() {
    for (const Stone& s : MatchState.Stones) {
        if (!std::isfinite(s.x) || !std::isfinite(s.y) || !std::isfinite(s.vx) || !std::isfinite(s.vy) ||
            !std::isfinite(s.speed))
            return false;
    }
    return std::isfinite(MatchState.LineEndX);
}

struct MatchTest : ::testing::Test {
    void SetUp() override { ResetMatch(); }
};

}  // namespace matchtest
