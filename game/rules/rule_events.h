// What the rules report: the things that happened in a tick or a delivery, in the order they
// happened, for the screens to turn into sounds and pictures and for logs and tests to read.
#pragma once

#include <cstdint>

enum RuleEventKind : uint8_t {
    EventStoneReleased = 1,   // stone: put in play at the thrower's hand
    EventStoneSliding = 2,    // stone: left the hand and slides on its own
    EventStoneHit = 3,        // stone hit other (the mover first), an approaching contact
    EventBrushPress = 4,      // the brushes come down (brush phase back at 0)
    EventBrushStroke = 5,     // the brushes pass the middle of their stroke
    EventStoneAtRest = 6,     // stone: came to rest
    EventStoneOut = 7,        // stone: out of play, detail the banner (an OutReason), banner starts
    EventStoneRemoved = 8,    // stone: left the sheet
    EventGuardRule = 9,       // the free-guard-zone rule: the delivered stone is taken off
    EventGuardRestored = 10,  // stone: a protected guard put back where it lay
};

enum OutReason : uint8_t { OutShortOfHog = 1, OutSideLimit = 2, OutBackLine = 3 };

struct RuleEvent {
    uint8_t kind;
    uint8_t stone;
    uint8_t other;
    uint8_t detail;
};

// A bounded list: what does not fit is counted, never written past the end.
constexpr int kMaxRuleEvents = 4096;
struct RuleEvents {
    int32_t count;
    int32_t dropped;
    RuleEvent list[kMaxRuleEvents];
};

inline void ClearRuleEvents(RuleEvents* events) {
    events->count = 0;
    events->dropped = 0;
}

inline void ReportEvent(RuleEvents* events, uint8_t kind, int stone, int other = 0, uint8_t detail = 0) {
    if (events == nullptr) return;
    if (events->count >= kMaxRuleEvents) {
        events->dropped++;
        return;
    }
    events->list[events->count++] = RuleEvent{kind, (uint8_t)stone, (uint8_t)other, detail};
}
