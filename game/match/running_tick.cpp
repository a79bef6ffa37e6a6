// The running phase on screen: each tick's motion and frame, and the close of the delivery.
#include "match/delivery.h"
#include "match/match_drawing.h"
#include "match/match_logging.h"
#include "match/match_progress.h"
#include "match/panel_transitions.h"
#include "match/sweeping.h"
#include "match/view.h"
#include "match/watching.h"
#include "ravlib.h"
#include "rules/contacts.h"
#include "stage/animation_loop.h"
#include "stage/assets.h"
#include "stage/match_state.h"
#include "stage/online_links.h"
#include "training/lesson.h"

// Runs the running phase on screen: RunningTick takes the tick's sweep input, advances the rules
// and draws the recorded scene. When the delivery is over, EndDelivery puts lost guards back,
// completes the capture, passes it to the log and the online and watching checks, and only then
// moves the match on. Guard restoring runs its own modal animations, which draw from MatchState
// and not from the recorded scene.
static void DrawSheetAndStones() {
    DrawSheetWindow(MatchState.ViewY);
    DrawStonesInPlay(MatchState.ViewY);
}

static int GuardBannerFrame(void* context) {
    int* shown = (int*)context;
    DrawSheetAndStones();
    DrawFrameImage(&Assets.SweepFrames, 119, 162, 29);
    PresentFullScreen();
    *shown += 1;
    // Exactly kGuardBannerTicks frames are shown, and the delivered stone stays visible until the
    // last of them has been presented.
    if (*shown > kGuardBannerTicks - 1) {
        RemoveDeliveredStone(MatchState);
        return 1;
    }
    return 0;
}

static int GuardSlideFrame(void* context) {
    int slot = *(const int*)context;
    DrawSheetAndStones();
    PresentFullScreen();
    // The step follows the drawing, so the first frame shows the guard where its slide begins.
    return SlideGuardStep(MatchState, slot);
}

void RestoreGuards() {
    MatchStateRecord& m = MatchState;
    if (CountLostGuards(m) == 0) return;
    m.ViewY = DeliveredStone(m).y - 162.0f;
    ReportEvent(&LiveMatch.TickEvents, EventGuardRule, m.DeliveryIndex);
    PlayTickEvents();
    int shown = 0;
    AnimationLoop(40, GuardBannerFrame, &shown);
    // Guards slide back one after another, each with its own event once its slide has ended; slots
    // without a saved guard are passed over.
    for (int slot = 0; slot < 3; slot++) {
        if (!m.GuardRecords[slot].saved) continue;
        BeginGuardSlide(m, slot);
        AnimationLoop(40, GuardSlideFrame, &slot);
        ReportEvent(&LiveMatch.TickEvents, EventGuardRestored, slot);
        PlayTickEvents();
    }
}

// The delivery at rest: its record complete, for the match log.
static void CloseDeliveryCapture() {
    DeliveryCaptureRecord& c = LiveMatch.DeliveryCapture;
    // Without a capture under way nothing changes, so a repeated call cannot overwrite the
    // finished record.
    if (!c.active) return;
    c.after = MatchState;
    c.active = 0;
    c.done = 1;
}

static void EndDelivery() {
    MatchStateRecord& m = MatchState;
    StopBGSound();
    if (m.DeliveryIndex < 4) RestoreGuards();
    CloseDeliveryCapture();
    LogDelivery();
    OnlineLinkDeliveryAtRest();
    if (Watching.active) CheckWatchedDelivery();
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
    if (!OnlineLinkTickKnown(LiveMatch.RecordedControls.tick)) return;
    SweepInput input = TickSweepInput();
    int over = AdvanceRunningTick(&input);
    ApplySweepLatch();
    DrawRunningScene();
    if (over) {
        EndDelivery();
        return;
    }
    PresentFullScreen();
}
