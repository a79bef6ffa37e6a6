// The web host's page side: the display drawn into the canvas when it changed, the first pointer
// as the stylus and the keys (queued by web_page.js and read at each clock millisecond), the
// clock's waits as yields to the browser, and the saved files kept in IndexedDB.
#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "frame_change.h"
#include "host.h"
#include "web_host.h"

// clang-format off
EM_JS(void, JsShowScreen, (const uint8_t* rgba), { GlissaraPage.draw(rgba); });
EM_JS(void, JsShowMessage, (const char* caption, const char* text), {
    GlissaraPage.message(UTF8ToString(caption), UTF8ToString(text));
});
EM_JS(void, JsShowEnded, (), { GlissaraPage.ended(); });
// Takes the oldest page event: 1 pointer down, 2 move, 3 up, 4 key down, 5 key up; 0 when none.
EM_JS(int, JsNextEvent, (int* a, int* b), {
    var e = GlissaraPage.events.shift();
    if (!e) return 0;
    HEAP32[a >> 2] = e[1];
    HEAP32[b >> 2] = e[2] || 0;
    return e[0];
});
EM_JS(int, JsEventsWaiting, (), { return GlissaraPage.events.length; });
EM_ASYNC_JS(void, JsSleep, (double ms), { await new Promise(function(resume) { setTimeout(resume, ms); }); });
EM_ASYNC_JS(int, JsOpenStore, (const char* folder), {
    var path = UTF8ToString(folder);
    try {
        FS.mkdirTree(path);
        FS.mount(IDBFS, {}, path);
    } catch (e) {
        return 0;
    }
    return await new Promise(function(done) { FS.syncfs(true, function(err) { done(err ? 0 : 1); }); });
});
EM_ASYNC_JS(int, JsSaveStore, (), {
    return await new Promise(function(done) { FS.syncfs(false, function(err) { done(err ? 0 : 1); }); });
});
// clang-format on

namespace {

bool g_shown = false;
FrameChange g_frames;
std::vector<uint8_t> g_rgba(240 * 320 * 4);
bool g_penDown = false;

// A click can be shorter than a game tick, which would let a button miss its press: a lift that
// comes sooner than this after its press is held back until then (as on the desktop).
constexpr int64_t kShortestTouchMs = 60;
int64_t g_touchStart = 0;
bool g_liftPending = false;
int g_liftX = 0, g_liftY = 0;

int64_t MonotonicNs() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (int64_t)t.tv_sec * 1000000000LL + t.tv_nsec;
}

void Draw(const uint16_t* pixels) {
    if (!g_shown || !FrameChangeNeedsDraw(&g_frames, pixels)) return;
    const bool is555 = PlatformDisplay555();
    for (int i = 0; i < 240 * 320; i++) {
        unsigned c = pixels ? pixels[i] : 0, r, g, b;
        if (is555) {
            r = (c >> 10) & 31, g = (c >> 5) & 31, b = c & 31;
            g = (g << 1) | (g >> 4);
        } else {
            r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
        }
        uint8_t* p = &g_rgba[(size_t)i * 4];
        p[0] = (uint8_t)((r << 3) | (r >> 2));
        p[1] = (uint8_t)((g << 2) | (g >> 4));
        p[2] = (uint8_t)((b << 3) | (b >> 2));
        p[3] = 255;
    }
    JsShowScreen(g_rgba.data());
}

void PenEvent(ScriptKind kind, int x, int y) {
    PlatformInjectEvent(ScriptEvent{PlatformClockMs(), kind, std::clamp(x, 0, 239), std::clamp(y, 0, 319)});
}

void ReleaseHeldLift() {
    if (!g_liftPending) return;
    g_liftPending = false;
    PenEvent(ScriptKind::Up, g_liftX, g_liftY);
}

}  // namespace

bool WebCreateWindow(const std::string&, std::string*) {
    g_frames = FrameChange{};
    return true;
}

void WebShowWindow(bool show) {
    g_shown = show;
    FrameChangeRepaint(&g_frames);
    if (show) Draw(PlatformDisplayPixels());
}

void WebDestroyWindow() {
    g_shown = false;
    JsShowEnded();
}

void WebPresent(const uint16_t* pixels) { Draw(pixels); }

void WebMessageBox(const std::string& caption, const std::string& text) {
    JsShowMessage(caption.c_str(), text.c_str());
}

void WebPumpEvents() {
    const int64_t now = PlatformClockMs();
    if (g_liftPending && now >= g_touchStart + kShortestTouchMs) ReleaseHeldLift();
    if (!JsEventsWaiting()) return;
    // Pointer moves of one batch are folded into the last, as the handheld's queue folds them.
    bool haveMove = false;
    int moveX = 0, moveY = 0;
    auto flushMove = [&]() {
        if (haveMove) PenEvent(ScriptKind::Move, moveX, moveY);
        haveMove = false;
    };
    int a = 0, b = 0;
    while (int kind = JsNextEvent(&a, &b)) {
        switch (kind) {
            case 1:
                if (g_penDown) break;
                flushMove();
                ReleaseHeldLift();
                g_penDown = true;
                g_touchStart = now;
                PenEvent(ScriptKind::Down, a, b);
                break;
            case 2:
                if (!g_penDown) break;
                haveMove = true;
                moveX = a;
                moveY = b;
                break;
            case 3:
                if (!g_penDown) break;
                flushMove();
                g_penDown = false;
                if (now < g_touchStart + kShortestTouchMs) {
                    g_liftPending = true;
                    g_liftX = std::clamp(a, 0, 239);
                    g_liftY = std::clamp(b, 0, 319);
                } else {
                    PenEvent(ScriptKind::Up, a, b);
                }
                break;
            case 4:
            case 5:
                flushMove();
                PlatformInjectEvent(
                    ScriptEvent{now, kind == 4 ? ScriptKind::KeyDown : ScriptKind::KeyUp, a, 0});
                break;
            default:
                break;
        }
    }
    flushMove();
}

// The page gets its turn here: input, drawing and audio callbacks run while the program waits.
void WebWaitUntil(int64_t monotonicNs) {
    int64_t left;
    while ((left = monotonicNs - MonotonicNs()) > 0) JsSleep((double)left / 1e6);
}

bool WebOpenStore(const std::string& folder) { return !folder.empty() && JsOpenStore(folder.c_str()); }

bool WebFileReplaced(const std::string&) { return JsSaveStore() != 0; }

std::string WebGameFolder() { return "/glissara"; }
