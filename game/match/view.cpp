// View pan: the step rule and its modal loop.
#include "match/view.h"

#include "match/match_drawing.h"
#include "stage/animation_loop.h"
#include "stage/match_state.h"

// Pans the view along the sheet, one step a frame, until it is clamped at an end. PanFrame draws
// first and steps afterwards, so PanView draws once more after the loop to show the final
// position. The sign of farStep picks the direction, and nearStep needs the same sign because it
// replaces farStep close to the end.
int PanViewStep(int16_t farStep, int16_t nearStep) {
    MatchStateRecord& m = MatchState;
    if (farStep > 0) {
        int16_t step = m.ViewY > 1555.0f ? nearStep : farStep;
        m.ViewY += (float)step;
        if (m.ViewY > kViewYMax) {
            m.ViewY = kViewYMax;
            return 1;
        }
    } else {
        // With steps -70 and -15, a view at 110 goes to 40, 25 and 10, then clamps to 0.
        int16_t step = m.ViewY < 100.0f ? nearStep : farStep;
        m.ViewY += (float)step;
        if (m.ViewY < 0.0f) {
            m.ViewY = 0.0f;
            return 1;
        }
    }
    return 0;
}

static void DrawPanScene() {
    const MatchStateRecord& m = MatchState;
    DrawSheetWindow(m.ViewY);
    DrawStonesInPlay(m.ViewY);
    DrawAimMarker(m.ViewY);
    DrawThrower((uint32_t)(m.TeamToDeliver * 21), m.ThrowerY, m.ViewY);
    PresentFullScreen();
}

struct PanSteps {
    int16_t farStep;
    int16_t nearStep;
};

static int PanFrame(void* context) {
    const PanSteps* steps = (const PanSteps*)context;
    DrawPanScene();
    return PanViewStep(steps->farStep, steps->nearStep);
}

void PanView(int16_t farStep, int16_t nearStep, uint32_t frameMs) {
    PanSteps steps = {farStep, nearStep};
    AnimationLoop(frameMs, PanFrame, &steps);
    DrawPanScene();
}
