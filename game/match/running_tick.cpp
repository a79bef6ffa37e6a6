// The running phase on screen: each tick's motion and frame, and the close of the delivery.
#include "match/contacts.h"
#include "match/delivery.h"
#include "match/match_drawing.h"
#include "match/match_progress.h"
#include "match/match_state.h"
#include "match/panel_transitions.h"
#include "match/running_phase.h"
#include "match/stone_motion.h"
#include "match/sweeping.h"
#include "match/view.h"
#include "ravlib.h"
#include "shell/assets.h"
#include "shell/main_loop.h"
#include "training/lesson.h"

static void DrawSheetAndStones() {
    DrawSheetWindow(MatchState.ViewY);
    DrawStonesInPlay(MatchState.ViewY);
}

static int GuardBannerFrame(void* context) {
    int* shown = (int*)context;
    DrawSheetAndStones();
    DrawFrameImage(&SweepFrames, 119, 162, 29);
    PresentFullScreen();
    *shown += 1;
    if (*shown > kGuardBannerTicks - 1) {
        RemoveDeliveredStone();
        return 1;
    }
    return 0;
}

static int GuardSlideFrame(void* context) {
    int slot = *(const int*)context;
    DrawSheetAndStones();
    PresentFullScreen();
    return SlideGuardStep(slot);
}

void RestoreGuards() {
    if (CountLostGuards() == 0) return;
    MatchState.ViewY = DeliveredStone().y - 162.0f;
    int shown = 0;
    AnimationLoop(40, GuardBannerFrame, &shown);
    for (int slot = 0; slot < 3; slot++) {
        if (!MatchState.GuardRecords[slot].saved) continue;
        BeginGuardSlide(slot);
        AnimationLoop(40, GuardSlideFrame, &slot);
    }
}

static void EndDelivery() {
    MatchStateRecord& m = MatchState;
    StopBGSound();
    if (m.DeliveryIndex < 4) RestoreGuards();
    m.HumanTurn = (uint8_t)(1 - m.HumanTurn);
    if (m.DemoDone == 1) {
        ZulSleep(1000);
        if (!NextDelivery()) return;
        PanView(30, 10);
        OpenShotPanel();
        SetUpLesson(m.CurrentLesson);
        DrawSheetAndStones();
        PresentFullScreen();
        return;
    }
    if (!NextDelivery()) return;
    PanView(70, 15);
    OpenShotPanel();
}

void RunningTick() {
    SweepInput input = ReadSweepInput();
    int over = AdvanceRunningTick(&input);
    ApplySweepLatch();
    DrawRunningScene();
    if (over) {
        EndDelivery();
        return;
    }
    PresentFullScreen();
}
