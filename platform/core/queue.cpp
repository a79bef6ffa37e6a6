// Window classes, the one window and the message queue. Input from the host or a script, and
// finished waveform buffers, enter the queue only when the clock advances, so a run depends on
// nothing but its events and their clock times.
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "internal.h"

namespace plat {

PlatformOptions g_options;
std::deque<MSG> g_queue;
PlatformWindow* g_window = nullptr;

struct RegisteredClass {
    std::u16string name;
    WNDCLASSW wc;
};
static std::vector<RegisteredClass> g_classes;

// Scripted input, in time order, and the next one to post.
std::vector<ScriptEvent> g_script;
size_t g_scriptNext = 0;
static bool g_exitDone = false;
volatile int g_terminateAsked = 0;
static bool g_terminateDone = false;

static void TerminationAsked(int) { g_terminateAsked = 1; }

void AskToEndOnTermination() {
    struct sigaction action {};
    action.sa_handler = TerminationAsked;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

void Post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    MSG m{};
    m.hwnd = hwnd;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = (DWORD)g_clockMs;
    g_queue.push_back(m);
}

void DestroyTheWindow() {
    if (!g_window || g_window->destroyed) return;
    g_window->destroyed = true;
    Post(g_window, WM_DESTROY, 0, 0);
}

static LPARAM PenPosition(int x, int y) { return (LPARAM)(((uint32_t)(uint16_t)y << 16) | (uint16_t)x); }

static void PostInput(const ScriptEvent& e) {
    if (e.kind == ScriptKind::Quit) {
        RecordEvent(e);
        DestroyTheWindow();
        return;
    }
    // Without a window there is nobody to receive input.
    if (!g_window || g_window->destroyed) return;
    RecordEvent(e);
    if ((e.kind == ScriptKind::KeyDown || e.kind == ScriptKind::KeyUp) && e.a == kFastForwardKey) {
        // The pacing's key, not the game's: no message, so the run is the same held or not.
        ClockFastForward(e.kind == ScriptKind::KeyDown);
        return;
    }
    switch (e.kind) {
        case ScriptKind::Down:
            Post(g_window, WM_LBUTTONDOWN, 1, PenPosition(e.a, e.b));
            break;
        case ScriptKind::Move:
            Post(g_window, WM_MOUSEMOVE, 1, PenPosition(e.a, e.b));
            break;
        case ScriptKind::Up:
            Post(g_window, WM_LBUTTONUP, 0, PenPosition(e.a, e.b));
            break;
        case ScriptKind::KeyDown:
            Post(g_window, WM_KEYDOWN, (WPARAM)e.a, 0);
            break;
        case ScriptKind::KeyUp:
            Post(g_window, WM_KEYUP, (WPARAM)e.a, 0);
            break;
        case ScriptKind::Quit:
            break;
    }
}

void InjectInput(const ScriptEvent& e) { PostInput(e); }

void QueueReset() {
    g_classes.clear();
    delete g_window;
    g_window = nullptr;
    g_queue.clear();
    g_script.clear();
    g_scriptNext = 0;
    g_exitDone = false;
    g_terminateDone = false;
}

void OnClockTick() {
    TakeDueScreenshots();
    if (g_terminateAsked && !g_terminateDone) {
        g_terminateDone = true;
        PostInput(ScriptEvent{g_clockMs, ScriptKind::Quit, 0, 0});
    }
    if (g_options.exitAfter >= 0 && g_clockMs >= g_options.exitAfter && !g_exitDone) {
        g_exitDone = true;
        DestroyTheWindow();
    }
    while (g_scriptNext < g_script.size() && g_script[g_scriptNext].ms <= g_clockMs) {
        ScriptEvent e = g_script[g_scriptNext++];
        e.ms = g_clockMs;
        PostInput(e);
    }
    if (g_host->pumpEvents) g_host->pumpEvents();
    WaveOnClock();
}

}  // namespace plat

using namespace plat;

void PlatformInjectEvent(const ScriptEvent& e) { PostInput(e); }
bool PlatformWindowAlive() { return g_window && !g_window->destroyed; }

static bool SameName(const WCHAR* a, const std::u16string& b) {
    if (!a) return false;
    size_t i = 0;
    for (; a[i] != 0; i++)
        if (i >= b.size() || a[i] != b[i]) return false;
    return i == b.size();
}

UINT RegisterClassW(const WNDCLASSW* wc) {
    if (!wc || !wc->lpszClassName || !wc->lpfnWndProc) return 0;
    for (auto& c : g_classes)
        if (SameName(wc->lpszClassName, c.name)) return 0;  // already registered
    g_classes.push_back({std::u16string(wc->lpszClassName), *wc});
    return (UINT)g_classes.size();
}

HWND CreateWindowExW(DWORD, const WCHAR* className, const WCHAR* title, DWORD style, int, int, int, int, HWND,
                     HMENU, HINSTANCE, void*) {
    const RegisteredClass* cls = nullptr;
    for (auto& c : g_classes)
        if (SameName(className, c.name)) cls = &c;
    if (!cls || g_window) return nullptr;  // the handheld program has one window
    PlatformWindow* w = new PlatformWindow();
    w->proc = cls->wc.lpfnWndProc;
    if (title) w->title = title;
    if (!g_options.headless && g_host->createWindow) {
        std::string error;
        if (!g_host->createWindow(PlatformToUtf8(w->title.c_str()), &error)) {
            fprintf(stderr, "glissara: cannot open a window: %s (run with --headless to play without one)\n",
                    error.c_str());
            delete w;
            return nullptr;
        }
        w->hosted = true;
    }
    g_window = w;
    if (w->hosted && (style & WS_VISIBLE) && g_host->showWindow) g_host->showWindow(true);
    w->proc(w, WM_CREATE, 0, 0);
    return w;
}

BOOL ShowWindow(HWND hwnd, int cmd) {
    if (!hwnd) return FALSE;
    if (hwnd->hosted && g_host->showWindow) g_host->showWindow(cmd != SW_HIDE);
    return TRUE;
}

BOOL UpdateWindow(HWND hwnd) {
    if (!hwnd) return FALSE;
    PresentDisplay();
    return TRUE;
}

BOOL MoveWindow(HWND hwnd, int, int, int, int, BOOL) {
    // The window always shows the whole 240 x 320 screen, scaled to the host window.
    return hwnd != nullptr;
}

BOOL DestroyWindow(HWND hwnd) {
    if (!hwnd || hwnd != g_window || hwnd->destroyed) return FALSE;
    DestroyTheWindow();
    return TRUE;
}

BOOL PeekMessageW(MSG* msg, HWND, UINT, UINT, UINT remove) {
    if (g_queue.empty()) {
        // The queue was found empty: this is the moment the clock moves on, and what happens
        // at the new millisecond (input, finished buffers) is already seen by this poll. A
        // stream of input thus keeps the queue busy and holds the game's tick back.
        ClockAdvance();
        OnClockTick();
        if (g_queue.empty()) return FALSE;
    }
    if (msg) *msg = g_queue.front();
    if (remove & PM_REMOVE) g_queue.pop_front();
    return TRUE;
}

BOOL GetMessageW(MSG* msg, HWND, UINT, UINT) {
    while (g_queue.empty()) {
        ClockAdvance();
        OnClockTick();
    }
    MSG m = g_queue.front();
    g_queue.pop_front();
    if (msg) *msg = m;
    return m.message != WM_QUIT;
}

BOOL TranslateMessage(const MSG*) { return FALSE; }

LRESULT DispatchMessageW(const MSG* msg) {
    if (!msg || !msg->hwnd || !msg->hwnd->proc) return 0;
    LRESULT r = msg->hwnd->proc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
    if (msg->message == WM_DESTROY && msg->hwnd->hosted) {
        msg->hwnd->hosted = false;
        if (g_host->destroyWindow) g_host->destroyWindow();
    }
    return r;
}

LRESULT DefWindowProcW(HWND, UINT, WPARAM, LPARAM) { return 0; }

BOOL PostMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Post(hwnd, message, wParam, lParam);
    return TRUE;
}

void PostQuitMessage(int exitCode) { Post(nullptr, WM_QUIT, (WPARAM)(intptr_t)exitCode, 0); }

HICON LoadIconW(HINSTANCE, const WCHAR*) {
    static int icon;
    return &icon;
}

HGDIOBJ GetStockObject(int) {
    static int brush;
    return &brush;
}

int MessageBoxW(HWND, const WCHAR* text, const WCHAR* caption, UINT) {
    std::string c = PlatformToUtf8(caption), t = PlatformToUtf8(text);
    fprintf(stderr, "%s: %s\n", c.c_str(), t.c_str());
    fflush(stderr);
    if (g_host->messageBox) g_host->messageBox(c, t);
    return IDOK;
}

void PlatformShowStatus(const char* text) {
    std::printf("glissara: %s\n", text);
    std::fflush(stdout);
    if (g_host->showStatus) g_host->showStatus(text);
}
