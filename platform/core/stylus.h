// The stylus as a window host reads it from the mouse, a finger or a browser pointer: one owner at
// a time, a lift sooner than the shortest touch held back, and the moves of one batch of host
// events folded into the last, as the handheld's queue folds them. Posts through the harness.
#pragma once

#include <cstdint>

struct Stylus {
    bool down = false;
    int64_t owner = 0;       // what holds it down: the host's id for the mouse or a finger
    int64_t touchStart = 0;  // clock ms of the press
    bool liftPending = false;
    int liftX = 0, liftY = 0;
    bool haveMove = false;
    int moveX = 0, moveY = 0;
};

// A click can be shorter than a game tick, which would let a button miss its press: a lift that
// comes sooner than this after its press is held back until then.
constexpr int64_t kStylusShortestTouchMs = 60;

// At each clock millisecond, before the host's events: a held-back lift whose time has come.
void StylusReleaseDue(Stylus* s);
// A press at screen pixel (x, y); one off the screen (a letterbox border) or while down is none.
void StylusPress(Stylus* s, int64_t owner, int x, int y);
// A move or a lift by the owner of the press; any other owner's is ignored.
void StylusDrag(Stylus* s, int64_t owner, int x, int y);
void StylusLift(Stylus* s, int64_t owner, int x, int y);
// Posts the folded move: before any other input event and at the end of each batch.
void StylusFlush(Stylus* s);
