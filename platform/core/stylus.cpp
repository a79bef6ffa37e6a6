// The window hosts' stylus: presses, folded moves and held-back lifts, posted as input events.
#include "stylus.h"

#include <algorithm>

#include "harness.h"

namespace {

// Turns the host's presses, drags and lifts into clock-stamped events clamped to the screen. A
// drag only records its position; the flush posts it, and a lift flushes first so that the last
// move precedes the Up. A press posts any held lift before its own Down, so two quick clicks still
// arrive as Down, Up, Down, Up.
void Post(ScriptKind kind, int x, int y) {
    PlatformInjectEvent(ScriptEvent{PlatformClockMs(), kind, std::clamp(x, 0, 239), std::clamp(y, 0, 319)});
}

void ReleaseHeld(Stylus* s) {
    if (!s->liftPending) return;
    s->liftPending = false;
    Post(ScriptKind::Up, s->liftX, s->liftY);
}

}  // namespace

void StylusReleaseDue(Stylus* s) {
    if (s->liftPending && PlatformClockMs() >= s->touchStart + kStylusShortestTouchMs) ReleaseHeld(s);
}

void StylusPress(Stylus* s, int64_t owner, int x, int y) {
    if (s->down || x < 0 || x >= 240 || y < 0 || y >= 320) return;
    StylusFlush(s);
    ReleaseHeld(s);
    s->down = true;
    s->owner = owner;
    s->touchStart = PlatformClockMs();
    Post(ScriptKind::Down, x, y);
}

void StylusDrag(Stylus* s, int64_t owner, int x, int y) {
    if (!s->down || owner != s->owner) return;
    s->haveMove = true;
    s->moveX = x;
    s->moveY = y;
}

void StylusLift(Stylus* s, int64_t owner, int x, int y) {
    if (!s->down || owner != s->owner) return;
    StylusFlush(s);
    s->down = false;
    // Pressed at 1000 and lifted at 1020, the Up waits for the first StylusReleaseDue call at 1060
    // or later, or for the next press.
    if (PlatformClockMs() < s->touchStart + kStylusShortestTouchMs) {
        s->liftPending = true;
        s->liftX = std::clamp(x, 0, 239);
        s->liftY = std::clamp(y, 0, 319);
    } else {
        Post(ScriptKind::Up, x, y);
    }
}

void StylusFlush(Stylus* s) {
    if (s->haveMove) Post(ScriptKind::Move, s->moveX, s->moveY);
    s->haveMove = false;
}
