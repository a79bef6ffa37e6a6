// The web host's page side: the display drawn into the canvas when it changed, the first pointer
// as the stylus and the keys (queued by web_page.js and read at each clock millisecond), the
// clock's waits as yields to the browser, the saved files kept in IndexedDB, and the generator's
// values for the page's tests.
#include <emscripten.h>

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "frame_change.h"
#include "host.h"
#include "pixels.h"
#include "stylus.h"
#include "web_host.h"

// clang-format off
EM_JS(void, JsShowScreen, (const uint8_t* rgba), { GlissaraPage.draw(rgba); });
EM_JS(void, JsShowMessage, (const char* caption, const char* text), {
    GlissaraPage.message(UTF8ToString(caption), UTF8ToString(text));
});
EM_JS(void, JsShowEnded, (), { GlissaraPage.ended(); });
EM_JS(void, JsShowStatus, (const char* text), { GlissaraPage.onlineStatus(UTF8ToString(text)); });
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

void WebShowStatus(const std::string& text) { JsShowStatus(text.c_str()); }

namespace {

bool g_shown = false;
FrameChange g_frames;
std::vector<uint8_t> g_rgba(240 * 320 * 4);
// The first pointer down is the stylus (the page keeps the others out).
Stylus g_pen;

int64_t MonotonicNs() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (int64_t)t.tv_sec * 1000000000LL + t.tv_nsec;
}

void Draw(const uint16_t* pixels) {
    if (!g_shown || !FrameChangeNeedsDraw(&g_frames, pixels)) return;
    const bool is555 = PlatformDisplay555();
    for (int i = 0; i < 240 * 320; i++) {
        uint8_t* p = &g_rgba[(size_t)i * 4];
        PlatformPixelToRgb(pixels ? pixels[i] : 0, is555, p);
        p[3] = 255;
    }
    JsShowScreen(g_rgba.data());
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

void WebGameEnded() {
    g_shown = false;
    JsShowEnded();
}

void WebMessageBox(const std::string& caption, const std::string& text) {
    JsShowMessage(caption.c_str(), text.c_str());
}

void WebPumpEvents() {
    StylusReleaseDue(&g_pen);
    if (!JsEventsWaiting()) return;
    int a = 0, b = 0;
    while (int kind = JsNextEvent(&a, &b)) {
        switch (kind) {
            case 1: StylusPress(&g_pen, 0, a, b); break;
            case 2: StylusDrag(&g_pen, 0, a, b); break;
            case 3: StylusLift(&g_pen, 0, a, b); break;
            case 4:
            case 5:
                if (a != 0x09) StylusFlush(&g_pen);  // Tab, fast-forward, posts no message
                PlatformInjectEvent(
                    ScriptEvent{PlatformClockMs(), kind == 4 ? ScriptKind::KeyDown : ScriptKind::KeyUp, a, 0});
                break;
            default:
                break;
        }
    }
    StylusFlush(&g_pen);
}

// The page gets its turn here: input, drawing and audio callbacks run while the program waits.
// A browser timer may end a few tenths of a millisecond before the page's clock reads the time
// asked for, and a second, short timer in a chain of timers costs at least 4 ms (the browser
// clamps nested timers). So each wait asks for whole milliseconds, rounded up, and a wake within
// half a millisecond of the mark has reached it.
void WebWaitUntil(int64_t monotonicNs) {
    int64_t left;
    while ((left = monotonicNs - MonotonicNs()) > 500000) JsSleep((double)((left + 999999) / 1000000));
}

bool WebOpenStore(const std::string& folder) { return !folder.empty() && JsOpenStore(folder.c_str()); }

bool WebFileReplaced(const std::string&) { return JsSaveStore() != 0; }

std::string WebGameFolder() { return "/glissara"; }

// For the page's tests (GlissaraPage.randomDraws): the first count values of the runtime's
// generator seeded with seed, so that they can be held against the desktop's.
extern "C" EMSCRIPTEN_KEEPALIVE const int32_t* WebRandomDraws(UINT seed, int count) {
    static std::vector<int32_t> draws;
    draws.assign(count > 0 ? (size_t)count : 0, 0);
    RandomState random;
    RandomSeed(&random, seed);
    for (int32_t& value : draws) value = RandomNext(&random);
    return draws.data();
}
