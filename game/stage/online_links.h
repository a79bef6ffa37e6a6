// What the match screens ask of an online session and tell it, without standing on it: the
// session's functions, linked in by the shell at start-up (RegisterOnlineLinks). With no links the
// match is played on this device alone, as with a session that is not running.
#pragma once

#include <cstdint>

struct OnlineLinksRecord {
    bool (*active)();                 // a session is in its lobby or playing
    bool (*autoPlayed)();             // ... and this device's side is thrown from a script
    bool (*promptsPass)();            // ... and the match's prompts pass by themselves
    void (*endCounting)();            // the end's points are being counted
    bool (*tickKnown)(int32_t tick);  // the other device's controls up to tick have come
    void (*afterLocalTick)();         // a tick of this device's delivery was thrown
    void (*deliveryAtRest)();         // the delivery under way has come to rest
    void (*matchTick)();              // the session's own tick of the match screen
    void (*end)();                    // the match is over: the session closes
};
extern OnlineLinksRecord OnlineLinks;
// No links, as at program start.
void ResetOnlineLinks();

inline bool OnlineLinkActive() { return OnlineLinks.active && OnlineLinks.active(); }
inline bool OnlineLinkAutoPlayed() { return OnlineLinks.autoPlayed && OnlineLinks.autoPlayed(); }
inline bool OnlineLinkPromptsPass() { return OnlineLinks.promptsPass && OnlineLinks.promptsPass(); }
inline void OnlineLinkEndCounting() {
    if (OnlineLinks.endCounting) OnlineLinks.endCounting();
}
inline bool OnlineLinkTickKnown(int32_t tick) {
    return !OnlineLinks.tickKnown || OnlineLinks.tickKnown(tick);
}
inline void OnlineLinkAfterLocalTick() {
    if (OnlineLinks.afterLocalTick) OnlineLinks.afterLocalTick();
}
inline void OnlineLinkDeliveryAtRest() {
    if (OnlineLinks.deliveryAtRest) OnlineLinks.deliveryAtRest();
}
inline void OnlineLinkMatchTick() {
    if (OnlineLinks.matchTick) OnlineLinks.matchTick();
}
inline void OnlineLinkEnd() {
    if (OnlineLinks.end) OnlineLinks.end();
}
