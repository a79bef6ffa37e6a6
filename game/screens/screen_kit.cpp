// Presented regions and the frame-by-frame animations of the menu panels.
#include "screens/screen_kit.h"

#include "stage/animation_loop.h"

// Puts parts of the back buffer on the screen; AnimateFrames uses it after each frame it draws,
// packing its arguments into a FrameRun that AnimationLoop hands back to FrameRunStep.
void PresentRegion(const ScreenRegion& region) {
    uint16_t* screen = BeginRain();
    RainPartNoPal(screen, region.x, region.y, region.w, region.h);
    EndRain();
}

namespace {

struct FrameRun {
    const FrameImage* frames;
    int32_t x, y;
    int current, last;
    ScreenRegion region;
};

int FrameRunStep(void* context) {
    FrameRun* run = static_cast<FrameRun*>(context);
    DrawBackFrameImage(run->frames, run->x, run->y, (uint32_t)run->current);
    PresentRegion(run->region);
    // Tested after drawing, so the last frame is shown too: 7 down to 0 gives eight frames, and
    // equal ends give one.
    if (run->current == run->last) return 1;
    run->current += run->last > run->current ? 1 : -1;
    return 0;
}

}  // namespace

int AnimateFrames(const FrameImage* frames, int32_t x, int32_t y, int first, int last,
                  const ScreenRegion& region, int32_t intervalMs) {
    FrameRun run = {frames, x, y, first, last, region};
    return AnimationLoop(intervalMs, FrameRunStep, &run);
}
