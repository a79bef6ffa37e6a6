// The SDL host's window: the 240 x 320 display scaled (whole scales where they fill the window
// well) and letterboxed, drawn only when it shows something new; the mouse's left button as the
// stylus; keys; modal message boxes.
#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "frame_change.h"
#include "host.h"
#include "sdl_host.h"
#include "stylus.h"

namespace {

SDL_Window* g_sdl = nullptr;
SDL_Renderer* g_renderer = nullptr;
SDL_Texture* g_texture = nullptr;
bool g_video = false;  // SDL's video subsystem is running (a window session)
FrameChange g_frames;
// The stylus is held by the mouse, or by the finger of its id.
Stylus g_pen;
constexpr SDL_FingerID kMouse = -1;
Uint64 g_lastPumpWall = ~(Uint64)0;
bool g_fastForwardHeld = false;  // Tab is down in this window

// The window's title, and a note in it for a moment after a screenshot (the screen is the game's).
struct TitleNotice {
    std::string title;
    Uint64 until = 0;  // wall ms at which the plain title comes back; 0 when it is shown
};
TitleNotice g_notice;
constexpr Uint64 kNoticeMs = 2500;

// When the X display goes away, Xlib's default handler calls exit(), whose handlers can wait for
// ever on a renderer thread that the lost connection stopped (and the process keeps the data
// folder's lock). The game's writes are safe against a sudden end, so the process ends at once.
int DisplayGone(void*) {
    static const char kMessage[] = "glissara: the display went away\n";
    ssize_t n = write(2, kMessage, sizeof kMessage - 1);
    (void)n;
    _exit(1);
}

// Xlib is SDL's, loaded by it: its handler is set through the loaded library, so the program
// links no X library of its own.
void EndAtOnceWhenTheDisplayGoes() {
    if (std::string(SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "") != "x11") return;
    void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (!xlib) return;
    typedef int (*IOErrorHandler)(void*);
    typedef IOErrorHandler (*SetIOErrorHandler)(IOErrorHandler);
    if (auto set = (SetIOErrorHandler)dlsym(xlib, "XSetIOErrorHandler")) set(DisplayGone);
    dlclose(xlib);
}

bool VideoInit(std::string* error) {
    if (g_video) return true;
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // Fingers are read as fingers, not also as the mouse they would otherwise imitate.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        *error = SDL_GetError();
        return false;
    }
    g_video = true;
    EndAtOnceWhenTheDisplayGoes();
    return true;
}

int StartScale(int asked) {
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return PlatformStartScale(asked, 0, 0);
    int scale = PlatformStartScale(asked, usable.w, usable.h);
    if (asked > 0 && scale != asked)
        fprintf(stderr, "glissara: a window at scale %d does not fit the display's %d x %d; scale %d\n", asked,
                usable.w, usable.h, scale);
    return scale;
}

// Whole or fractional scaling for the window's present size.
void FitScreen() {
    if (!g_sdl || !g_renderer) return;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(g_renderer, &w, &h);
    SDL_RenderSetIntegerScale(g_renderer, PlatformFitScreen(w, h).whole ? SDL_TRUE : SDL_FALSE);
}

// Virtual-key codes of the host keys; 0 for keys the handheld has no code for.
UINT KeyCode(SDL_Keycode k) {
    switch (k) {
        case SDLK_UP: return VK_UP;
        case SDLK_DOWN: return VK_DOWN;
        case SDLK_LEFT: return VK_LEFT;
        case SDLK_RIGHT: return VK_RIGHT;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return VK_RETURN;
        case SDLK_F1: return VK_APP1;
        case SDLK_F2: return VK_APP2;
        case SDLK_F3: return VK_APP3;
        case SDLK_TAB: return 0x09;  // fast-forward, taken by the platform
        case SDLK_SPACE: return 0x20;
        case SDLK_ESCAPE: return 0x1B;
        case SDLK_BACKSPACE: return 0x08;
        default: break;
    }
    if (k >= SDLK_a && k <= SDLK_z) return (UINT)('A' + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return (UINT)('0' + (k - SDLK_0));
    return 0;
}

void DestroyRenderer() {
    if (g_texture) SDL_DestroyTexture(g_texture);
    if (g_renderer) SDL_DestroyRenderer(g_renderer);
    g_texture = nullptr;
    g_renderer = nullptr;
}

// Draws the display memory when it changed since the frame last drawn, or when the window needs
// repainting; an unchanged frame costs one comparison.
void Draw(const uint16_t* pixels) {
    if (!g_sdl || !g_renderer || !FrameChangeNeedsDraw(&g_frames, pixels)) return;
    SDL_SetRenderDrawColor(g_renderer, 0, 0, 0, 255);
    SDL_RenderClear(g_renderer);
    if (pixels) {
        SDL_UpdateTexture(g_texture, nullptr, pixels, 240 * 2);
        SDL_RenderCopy(g_renderer, g_texture, nullptr, nullptr);
    }
    SDL_RenderPresent(g_renderer);
}

void Repaint() {
    FrameChangeRepaint(&g_frames);
    Draw(PlatformDisplayPixels());
}

// Finger events come as 0 to 1 of the window's width and height, and the renderer would map them
// onto the screen clamped to its edges, so that a touch in a letterbox border would land on the
// screen's edge. The filter sees them first: it maps them through the letterbox exactly as the
// mouse is mapped and passes them on as an event of our own, which the renderer leaves alone.
Uint32 g_fingerEvent = 0;

int SDLCALL FingerFilter(void*, SDL_Event* e) {
    if (e->type != SDL_FINGERDOWN && e->type != SDL_FINGERUP && e->type != SDL_FINGERMOTION) return 1;
    if (!g_sdl || !g_renderer || g_fingerEvent == 0) return 0;
    int w = 0, h = 0;
    SDL_GetWindowSize(g_sdl, &w, &h);
    float x = 0, y = 0;
    SDL_RenderWindowToLogical(g_renderer, (int)std::floor(e->tfinger.x * w), (int)std::floor(e->tfinger.y * h), &x,
                              &y);
    const int px = std::clamp((int)std::floor(x), -30000, 30000), py = std::clamp((int)std::floor(y), -30000, 30000);
    SDL_Event u{};
    u.type = g_fingerEvent;
    u.user.code = (Sint32)e->type;
    u.user.data1 = (void*)(intptr_t)e->tfinger.fingerId;
    u.user.data2 = (void*)(intptr_t)(((uint32_t)(uint16_t)py << 16) | (uint16_t)px);
    *e = u;
    return 1;
}

void KeyEvent(ScriptKind kind, UINT code) { PlatformInjectEvent(ScriptEvent{PlatformClockMs(), kind, (int)code, 0}); }

// The folder for F12 screenshots: the user's pictures folder, else the user data folder.
std::string PicturesFolder() {
    const char* home = getenv("HOME");
    std::string h = home ? home : "";
    const char* cfg = getenv("XDG_CONFIG_HOME");
    std::string dirs = (cfg && cfg[0] ? std::string(cfg) : h + "/.config") + "/user-dirs.dirs";
    if (FILE* f = fopen(dirs.c_str(), "r")) {
        char line[1024];
        while (fgets(line, sizeof line, f)) {
            std::string l(line);
            if (l.rfind("XDG_PICTURES_DIR=\"", 0) != 0) continue;
            std::string v = l.substr(18, l.find('"', 18) - 18);
            if (v.rfind("$HOME", 0) == 0) v = h + v.substr(5);
            fclose(f);
            if (!v.empty()) return v;
            break;
        }
        fclose(f);
    }
    std::string pictures = h + "/Pictures";
    struct stat st;
    if (stat(pictures.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return pictures;
    std::string data = PlatformUserDataFolder();
    for (size_t i = 1; i <= data.size(); i++)
        if (i == data.size() || data[i] == '/') mkdir(data.substr(0, i).c_str(), 0755);
    return data;
}

// Claims a file name that no screenshot has yet: the second's stamp, then -2, -3... for more
// presses within the same second, so that every press keeps its own file.
std::string ClaimScreenshotPath(const std::string& folder, const char* stamp) {
    for (int n = 1; n < 1000; n++) {
        std::string path = folder + "/glissara-" + stamp + (n > 1 ? "-" + std::to_string(n) : "") + ".png";
        int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd >= 0) {
            close(fd);
            return path;
        }
        if (errno != EEXIST) return path;  // the write reports why
    }
    return std::string();
}

void ShowTitleNotice(const std::string& note) {
    if (!g_sdl) return;
    SDL_SetWindowTitle(g_sdl, (g_notice.title + " - " + note).c_str());
    g_notice.until = SDL_GetTicks64() + kNoticeMs;
}

void EndTitleNoticeWhenDue() {
    if (g_notice.until == 0 || SDL_GetTicks64() < g_notice.until) return;
    g_notice.until = 0;
    if (g_sdl) SDL_SetWindowTitle(g_sdl, g_notice.title.c_str());
}

void SaveScreenshot() {
    time_t now = time(nullptr);
    struct tm t;
    localtime_r(&now, &t);
    char stamp[32];
    strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &t);
    std::string path = ClaimScreenshotPath(PicturesFolder(), stamp);
    std::string error = "no free name";
    static const std::vector<uint16_t> black(240 * 320, 0);
    const uint16_t* pixels = PlatformDisplayPixels();
    if (!path.empty() && PlatformWritePng(path, pixels ? pixels : black.data(), &error)) {
        fprintf(stderr, "glissara: screenshot written to %s\n", path.c_str());
        ShowTitleNotice("screenshot saved: " + path.substr(path.rfind('/') + 1));
    } else {
        if (!path.empty()) unlink(path.c_str());
        fprintf(stderr, "glissara: screenshot: %s\n", error.c_str());
        ShowTitleNotice("screenshot failed");
    }
}

void ToggleFullscreen() {
    if (!g_sdl) return;
    bool full = (SDL_GetWindowFlags(g_sdl) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(g_sdl, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    Repaint();
}

}  // namespace

bool SdlCreateWindow(const std::string& title, std::string* error) {
    const PlatformOptions& options = PlatformRunOptions();
    if (!VideoInit(error)) return false;
    int scale = StartScale(options.scale);
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    g_sdl = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 240 * scale, 320 * scale,
                             flags);
    if (!g_sdl) {
        *error = SDL_GetError();
        return false;
    }
    g_renderer = SDL_CreateRenderer(g_sdl, -1, SDL_RENDERER_ACCELERATED);
    if (!g_renderer) g_renderer = SDL_CreateRenderer(g_sdl, -1, SDL_RENDERER_SOFTWARE);
    // After the renderer: an accelerated one may make the window again, without the hints given
    // to the first.
    SDL_SetWindowMinimumSize(g_sdl, 240, 320);
    if (g_renderer) {
        SDL_RenderSetLogicalSize(g_renderer, 240, 320);
        FitScreen();
        g_texture = SDL_CreateTexture(g_renderer,
                                      options.display555 ? SDL_PIXELFORMAT_RGB555 : SDL_PIXELFORMAT_RGB565,
                                      SDL_TEXTUREACCESS_STREAMING, 240, 320);
    }
    if (!g_renderer || !g_texture) {
        *error = SDL_GetError();
        DestroyRenderer();
        SDL_DestroyWindow(g_sdl);
        g_sdl = nullptr;
        return false;
    }
    g_frames = FrameChange{};
    g_notice = TitleNotice{title, 0};
    if (g_fingerEvent == 0) {
        const Uint32 type = SDL_RegisterEvents(1);
        g_fingerEvent = type == (Uint32)-1 ? 0 : type;
    }
    SDL_SetEventFilter(FingerFilter, nullptr);
    return true;
}

void SdlShowWindow(bool show) {
    if (!g_sdl) return;
    if (show)
        SDL_ShowWindow(g_sdl);
    else
        SDL_HideWindow(g_sdl);
    Repaint();
}

void SdlDestroyWindow() {
    DestroyRenderer();
    if (g_sdl) SDL_DestroyWindow(g_sdl);
    g_sdl = nullptr;
    if (getenv("GLISSARA_PRESENT_STATS"))
        fprintf(stderr, "glissara: window frames: %llu presented, %llu drawn\n", (unsigned long long)g_frames.presents,
                (unsigned long long)g_frames.draws);
}

void SdlPresent(const uint16_t* pixels) { Draw(pixels); }

void SdlMessageBox(const std::string& caption, const std::string& text) {
    // Before the window opens (a refused start) the box stands alone.
    SDL_Window* parent = g_video && PlatformWindowAlive() ? g_sdl : nullptr;
    SDL_Window* stand = nullptr;
    if (parent && std::string(SDL_GetCurrentVideoDriver()) == "x11") {
        // SDL's X11 box counts the parent's position twice (its offset in the root, then the
        // translation from the parent to the root), which puts it off the window, or off the
        // screen. A hidden stand-in at the root's origin has no offset to count twice; sized
        // (2x + w) by (3y + h), it puts the box where the window itself should: centred across
        // the window, a third of the way down.
        int x = 0, y = 0, w = 0, h = 0;
        SDL_GetWindowPosition(parent, &x, &y);
        SDL_GetWindowSize(parent, &w, &h);
        stand = SDL_CreateWindow("", 0, 0, std::max(1, 2 * x + w), std::max(1, 3 * y + h), SDL_WINDOW_HIDDEN);
        if (stand) parent = stand;
    }
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, caption.c_str(), text.c_str(), parent);
    if (stand) SDL_DestroyWindow(stand);
}

void SdlPumpEvents() {
    if (!g_video) return;
    StylusReleaseDue(&g_pen);
    // The clock runs a few milliseconds ahead of the wall clock between wake-ups: within one
    // wall-clock millisecond the window system has nothing new to say.
    const Uint64 wall = SDL_GetTicks64();
    if (wall == g_lastPumpWall) return;
    g_lastPumpWall = wall;
    EndTitleNoticeWhenDue();
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        switch (ev.type) {
            case SDL_QUIT:
                StylusFlush(&g_pen);
                KeyEvent(ScriptKind::Quit, 0);
                break;
            case SDL_WINDOWEVENT:
                if (ev.window.event == SDL_WINDOWEVENT_CLOSE) {
                    StylusFlush(&g_pen);
                    KeyEvent(ScriptKind::Quit, 0);
                } else if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST && g_fastForwardHeld) {
                    // Tab's release goes to another window: fast-forward must not stick.
                    g_fastForwardHeld = false;
                    KeyEvent(ScriptKind::KeyUp, 0x09);
                } else if (ev.window.event == SDL_WINDOWEVENT_EXPOSED ||
                           ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) FitScreen();
                    Repaint();
                }
                break;
            case SDL_RENDER_TARGETS_RESET:
            case SDL_RENDER_DEVICE_RESET:
                Repaint();
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (ev.button.button == SDL_BUTTON_LEFT && ev.button.which != SDL_TOUCH_MOUSEID)
                    StylusPress(&g_pen, kMouse, ev.button.x, ev.button.y);
                break;
            case SDL_MOUSEBUTTONUP:
                if (ev.button.button == SDL_BUTTON_LEFT && ev.button.which != SDL_TOUCH_MOUSEID)
                    StylusLift(&g_pen, kMouse, ev.button.x, ev.button.y);
                break;
            case SDL_MOUSEMOTION:
                if (ev.motion.which != SDL_TOUCH_MOUSEID) StylusDrag(&g_pen, kMouse, ev.motion.x, ev.motion.y);
                break;
            default:
                // A finger is the stylus too (FingerFilter): the first finger down owns it until it
                // lifts; any other finger is ignored.
                if (ev.type == g_fingerEvent && g_fingerEvent != 0) {
                    const SDL_FingerID finger = (SDL_FingerID)(intptr_t)ev.user.data1;
                    const intptr_t at = (intptr_t)ev.user.data2;
                    const int x = (int16_t)(at & 0xFFFF), y = (int16_t)((at >> 16) & 0xFFFF);
                    if (ev.user.code == SDL_FINGERDOWN)
                        StylusPress(&g_pen, finger, x, y);
                    else if (ev.user.code == SDL_FINGERUP)
                        StylusLift(&g_pen, finger, x, y);
                    else
                        StylusDrag(&g_pen, finger, x, y);
                }
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                if (ev.key.repeat) break;
                // The window's own keys: they never reach the game.
                if (ev.key.keysym.sym == SDLK_F11 || ev.key.keysym.sym == SDLK_F12) {
                    if (ev.type == SDL_KEYDOWN) {
                        if (ev.key.keysym.sym == SDLK_F11)
                            ToggleFullscreen();
                        else
                            SaveScreenshot();
                    }
                    break;
                }
                UINT code = KeyCode(ev.key.keysym.sym);
                if (code == 0) break;
                if (code == 0x09)
                    g_fastForwardHeld = ev.type == SDL_KEYDOWN;
                else
                    StylusFlush(&g_pen);
                KeyEvent(ev.type == SDL_KEYDOWN ? ScriptKind::KeyDown : ScriptKind::KeyUp, code);
                break;
            }
        }
    }
    StylusFlush(&g_pen);
}

// The title stays ASCII: a window manager that reads only WM_NAME, which is not marked UTF-8,
// would show any other byte as Latin-1.
void SdlShowStatus(const std::string& text) {
    if (!g_sdl) return;
    std::string title = "GLISSARA";
    if (!text.empty()) title += " - ";
    for (unsigned char c : text) title += c >= 0x20 && c < 0x7f ? (char)c : '?';
    SDL_SetWindowTitle(g_sdl, title.c_str());
}
