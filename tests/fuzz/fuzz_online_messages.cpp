// A libFuzzer target for what a device reads from the relay in an online match: each line of the
// input is one of the relay's lines, and every message body in them is read as a device's message
// and taken both into a delivery under way and into a match rebuilt from the room's history.
// Nothing may crash, and every message read must read back the same from its own text. A rest
// whose digest is all zeros is given its stones' true digest, so that the match gets past its
// deliveries.
#include <cstdlib>
#include <cstring>
#include <memory>

#include "codec/online_messages.h"
#include "online/online_rebuild.h"
#include "online/relay_client.h"
#include "rules/play_shot.h"
#include "rules/rules_data.h"
#include "rules/shot_record.h"

namespace {

struct FuzzState {
    JsonLineRecord json;
    JsonLineRecord again;
    OnlineRebuildRecord rebuild;
    OnlineIncoming incoming;
    OnlineMessage message;
    OnlineMessage reread;
    OnlineIncoming trial;
    MatchStateRecord played;
    char text[kOnlineMessageText];
};

// The digest the rest's delivery gives, when the rest completes the rebuild's delivery under way.
void TrueDigest(FuzzState* f, int8_t seat, const RulesData& data) {
    OnlineRebuildRecord& r = f->rebuild;
    if (r.pendingSeat != seat || !r.pending.active) return;
    f->trial = r.pending;
    char fault[160];
    if (!TakeOnlineDelivery(&f->trial, f->message, r.state, SeatTeam(seat), fault, sizeof fault)) return;
    f->played = r.state;
    HeadlessDeliveryResult result;
    PlayShot(f->played, data, f->trial.shot, 1000000, &result, nullptr);
    f->message.digest = StonesDigest(f->played);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::unique_ptr<FuzzState> state(new FuzzState);
    FuzzState* f = state.get();
    const RulesData rules = BuiltInRulesData();
    BeginOnlineRebuild(&f->rebuild, 1);
    ClearOnlineIncoming(&f->incoming);
    const char* text = reinterpret_cast<const char*>(data);
    size_t start = 0;
    for (int line = 0; start <= size && line < 256; ++line) {
        const void* newline = std::memchr(text + start, '\n', size - start);
        size_t end = newline ? (size_t)(static_cast<const char*>(newline) - text) : size;
        RelayEvent e;
        char error[200];
        int read = ReadRelayEvent(text + start, end - start, &f->json, &e, error, sizeof error);
        start = end + 1;
        if (!read || e.kind != RelayMessage) continue;
        if (!ReadOnlineMessageValue(f->json, *e.body, &f->message, error, sizeof error)) continue;
        size_t n = FormatOnlineMessage(f->message, f->text, sizeof f->text);
        if (n && (!ReadOnlineMessage(f->text, n, &f->again, &f->reread, error, sizeof error) ||
                  f->reread.kind != f->message.kind || f->reread.end != f->message.end ||
                  f->reread.delivery != f->message.delivery || f->reread.digest != f->message.digest ||
                  f->reread.through != f->message.through ||
                  f->reread.shot.controlCount != f->message.shot.controlCount))
            std::abort();
        for (int32_t i = 0; n && i < f->message.shot.controlCount; i++)
            if (f->reread.shot.controls[i].tick != f->message.shot.controls[i].tick ||
                f->reread.shot.controls[i].control.kind != f->message.shot.controls[i].control.kind ||
                f->reread.shot.controls[i].control.value != f->message.shot.controls[i].control.value)
                std::abort();
        if (f->message.kind == OnlineRest && f->message.digest == 0) TrueDigest(f, e.seat, rules);
        TakeOnlineDelivery(&f->incoming, f->message, f->rebuild.state, SeatTeam(e.seat), error, sizeof error);
        if (f->incoming.complete) ClearOnlineIncoming(&f->incoming);
        RebuildFromMessage(&f->rebuild, f->message, e.seat, rules, error, sizeof error);
    }
    OnlineMessage rest;
    FinishOwnDelivery(&f->rebuild, rules, &rest);
    return 0;
}
