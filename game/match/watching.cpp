// The watched match: the log's reading, the turns thrown from it, the check after every delivery.
#include "match/watching.h"

#include <cstring>

#include "match/delivery.h"
#include "match/match_points.h"
#include "match/match_progress.h"
#include "match/panel_transitions.h"
#include "match/view.h"
#include "rules/match_progress.h"
#include "rules/sheet_math.h"
#include "stage/match_state.h"

// Plays a logged match again and compares its stones with the log after every delivery.
// LoadWatchedLog fills the shared Watching record and StartWatchedMatch lays out the match; the
// set-up, aim and power ticks of a turn then all take their values from the same logged delivery.
// Only CheckWatchedDelivery moves on to the next one, once the stones have been captured, which
// keeps the three phases on one record. When the log runs out EndOfLog decides how the watch
// finishes, and a mismatch ends it through StopWatch.
WatchingRecord Watching;

void ResetWatching() { std::memset(&Watching, 0, sizeof Watching); }

namespace {

// As long as the computer's panels stay open.
constexpr uint32_t kWatchPauseMs = 500;
constexpr int kMessageLength = 1400;

struct Message {
    WCHAR text[kMessageLength];
    int length;
};

// Text that does not fit is cut without notice. One place is kept for the closing zero, so length
// stays at most 1399 and the text is terminated even when full.
void Add(Message* m, const WCHAR* text) {
    while (*text != 0 && m->length < kMessageLength - 1) m->text[m->length++] = *text++;
    m->text[m->length] = 0;
}

// The cast through unsigned char keeps bytes from 0x80 up from being sign-extended into other
// characters.
void Add(Message* m, const char* text) {
    while (*text != 0 && m->length < kMessageLength - 1) m->text[m->length++] = (WCHAR)(unsigned char)*text++;
    m->text[m->length] = 0;
}

void AddHex16(Message* m, uint64_t v) {
    char hex[17];
    // The lowest four bits come out first, so the digits are filled from the right. Leading zeros
    // stay: 0x2f becomes fourteen zeros and "2f".
    for (int i = 15; i >= 0; i--) {
        hex[i] = "0123456789abcdef"[v & 15];
        v >>= 4;
    }
    hex[16] = 0;
    Add(m, hex);
}

void AddNumber(Message* m, int value) {
    WCHAR digits[16];
    swprintf16(digits, 16, u"%d", value);
    Add(m, digits);
}

void Show(const Message& m) { MessageBoxW(nullptr, m.text, u"Match log", MB_OK); }

// Looks without advancing, and gives null once the log is used up. The pointer leads into
// Watching.log, so it stays good when next is raised.
const MatchLogDelivery* NextLoggedDelivery() {
    WatchingRecord& w = Watching;
    return w.next < w.log.deliveryCount ? &w.log.deliveries[w.next] : nullptr;
}

// The watch cannot go on: the box, then the program ends with status 1. The watch stays active,
// so that no turn is played by anyone else before the end.
void StopWatch(const Message& m) {
    UseRecordedControls(nullptr);
    Show(m);
    PostQuitMessage(1);
}

// "line L: end E, delivery D: " of a logged delivery.
void AddWhere(Message* m, const MatchLogDelivery& d) {
    Add(m, "The watched match parted from its log at line ");
    AddNumber(m, d.line);
    Add(m, " (end ");
    // Ends count from 0 in the log and from 1 in messages; delivery numbers are shown as they are.
    AddNumber(m, d.end + 1);
    Add(m, ", delivery ");
    AddNumber(m, d.delivery);
    Add(m, "): ");
}

// The turn after the last logged delivery: the match-end key of the original, or the place it
// was left, where the watch ends.
void EndOfLog() {
    const MatchLogResult& r = Watching.log.result;
    MatchStateRecord& m = MatchState;
    if (r.ended == EndedMatchEndKey) {
        std::memcpy(m.EndScores, kMatchEndScores, sizeof m.EndScores);
        CloseShotPanel();
        EndMatchSequence();
        return;
    }
    if (r.ended == EndedLeft || r.ended == EndedAway) {
        PostQuitMessage(0);
        return;
    }
    Message message{};
    Add(&message, "The watched match goes on after the log's last delivery.");
    StopWatch(message);
}

}  // namespace

int LoadWatchedLog(const WCHAR* path) {
    WatchingRecord& w = Watching;
    Message message{};
    Add(&message, path);
    Add(&message, ": ");
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        Add(&message, "the match log cannot be read.");
        Show(message);
        return 0;
    }
    BeginMatchLogReading(&w.reader, &w.log);
    MatchLogError error{};
    char chunk[16384];
    // Two flags, because a failed read has no error text from the log reader, while bad content
    // does. Both are judged after the loop, so the file is closed on every path.
    bool readable = true, good = true;
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file, chunk, sizeof chunk, &got, nullptr)) {
            readable = false;
            break;
        }
        if (got == 0) break;
        if (!ReadMatchLogBytes(&w.reader, &w.log, chunk, got, &error)) {
            good = false;
            break;
        }
    }
    CloseHandle(file);
    if (!readable) {
        Add(&message, "the match log cannot be read.");
        Show(message);
        return 0;
    }
    // The closing check runs only if every chunk was accepted, so an earlier error text is not
    // replaced.
    if (!good || !FinishMatchLogReading(&w.reader, &w.log, &error)) {
        Add(&message, error.text);
        Show(message);
        return 0;
    }
    // Set only after the whole log has passed; a failed load leaves active as it was, though log
    // and reader may be partly filled.
    w.active = 1;
    w.next = 0;
    return 1;
}

void WatchSetUpTick() {
    MatchStateRecord& m = MatchState;
    const MatchLogDelivery* d = NextLoggedDelivery();
    if (!d) {
        EndOfLog();
        return;
    }
    // The record must belong to this very turn before its shot is used, or a shot meant for
    // another end, delivery or team would be thrown.
    if (d->end != m.CurrentEnd || d->delivery != m.DeliveryNumber || d->team != m.TeamToDeliver) {
        Message message{};
        AddWhere(&message, *d);
        Add(&message, "the match is at end ");
        AddNumber(&message, m.CurrentEnd + 1);
        Add(&message, ", delivery ");
        AddNumber(&message, m.DeliveryNumber);
        Add(&message, ".");
        StopWatch(message);
        return;
    }
    ZulSleep(kWatchPauseMs);
    m.SpinSetting = d->shot.spin;
    CloseShotPanel();
    EnterAimPhase();
}

void WatchAimTick() {
    MatchStateRecord& m = MatchState;
    const MatchLogDelivery* d = NextLoggedDelivery();
    // WatchSetUpTick has already dealt with an exhausted log, so there is nothing to report here.
    if (!d) return;
    m.LineEndY = kTargetLineY;
    m.LineEndX = LineEndXForAim(d->shot.aimX, d->shot.aimY);
    PanView(-70, -15);
    OpenPowerPanel();
}

void WatchPowerTick() {
    const MatchLogDelivery* d = NextLoggedDelivery();
    if (!d) return;
    ZulSleep(kWatchPauseMs);
    LoadShot(MatchState, d->shot);
    ClosePowerPanel();
    // The controls refer to the shot inside Watching.log, so the log must stay in place until
    // CheckWatchedDelivery lets go of them. They are set before DeliverStone so that the delivery
    // runs from the record.
    UseRecordedControls(&d->shot);
    DeliverStone(d->shot.presetSweep);
}

void CheckWatchedDelivery() {
    WatchingRecord& w = Watching;
    UseRecordedControls(nullptr);
    const MatchLogDelivery* d = NextLoggedDelivery();
    if (!d) return;
    // Advanced before the comparison; d still points at the delivery just thrown, so the message
    // names the right one.
    w.next++;
    uint64_t digest = StonesDigest(LiveMatch.DeliveryCapture.after);
    if (digest == d->digest) return;
    Message message{};
    AddWhere(&message, *d);
    Add(&message, "its stones are ");
    AddHex16(&message, digest);
    Add(&message, ", the log has ");
    AddHex16(&message, d->digest);
    Add(&message, ".");
    StopWatch(message);
}
