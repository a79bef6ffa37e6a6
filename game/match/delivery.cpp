// The release loop on screen.
#include "match/delivery.h"

#include "match/match_drawing.h"
#include "match/stone_motion.h"
#include "match/sweeping.h"
#include "ravlib.h"
#include "shell/main_loop.h"

static int ReleaseFrame(void* context) {
    ReleaseLoopState* state = (ReleaseLoopState*)context;
    SweepInput input = ReadSweepInput();
    int last = AdvanceReleaseTick(state, &input);
    ApplySweepLatch();
    DrawReleaseScene();
    PresentFullScreen();
    return last;
}

void DeliverStone(uint8_t byComputer) {
    StopBGSound();
    ReleaseLoopState state;
    BeginRelease(byComputer, &state);
    AnimationLoop(50, ReleaseFrame, &state);
}
