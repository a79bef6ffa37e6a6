// The window session over SDL2: the host window that shows the 240 x 320 display, integer
// scaled and letterboxed; the mouse's left button as the stylus; keys; modal message boxes.
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "internal.h"

namespace plat {

// Carries the 16-bit display out to an SDL window and the host's input back in. VideoInit has to
// succeed before a window is created; the window, renderer and texture then live in the
// PlatformWindow, and PresentDisplay copies g_display through the texture whenever the picture
// must be redrawn. PumpHostEvents drains SDL's queue and passes input on as events stamped with
// g_clockMs. The pen's state stays in statics between pumps, because a touch can span many of
// them.
bool g_sdlVideo = false;
static bool g_penDown = false;

// A mouse click can be shorter than a game tick, which would let a button miss its press: a
// release that comes sooner than this after its press is held back until then.
constexpr int64_t kShortestTouchMs = 60;
static int64_t g_touchStart = 0;
// While this is set the game is still owed an Up, although g_penDown is already false. The
// position beside it is clamped when it is stored.
static bool g_liftPending = false;
static int g_liftX = 0, g_liftY = 0;

// Repeated calls return at once. The flag is set only after SDL has started, so a failed call can
// be tried again.
bool VideoInit(std::string* error) {
    if (g_sdlVideo) return true;
    // SDL reads this hint when a texture is created, so it must be set before HostCreateWindow;
    // the next one must precede the video start, as SDL otherwise holds the screensaver off.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        *error = SDL_GetError();
        return false;
    }
    g_sdlVideo = true;
    return true;
}

// The largest whole scale that fits, but at least 2: a usable area of 1920 x 1040 allows 7 across
// and 3 down, so the result is 3.
static int DefaultScale() {
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 2;
    // Leave room for the window's own frame.
    int s = std::min((usable.w - 16) / 240, (usable.h - 64) / 320);
    return std::max(s, 2);
}

// Virtual-key codes of the host keys; 0 for keys the handheld has no code for.
static UINT KeyCode(SDL_Keycode k) {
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
        case SDLK_SPACE: return 0x20;
        case SDLK_ESCAPE: return 0x1B;
        case SDLK_BACKSPACE: return 0x08;
        default: break;
    }
    // SDL's letter codes are the lowercase ASCII values, while virtual keys use the uppercase
    // ones, so the offset from 'a' is moved onto 'A'.
    if (k >= SDLK_a && k <= SDLK_z) return (UINT)('A' + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return (UINT)('0' + (k - SDLK_0));
    return 0;
}

// The window starts hidden and appears through HostShowWindow. On failure whatever was already
// made is destroyed and its pointers are set back to null, so the other functions here treat the
// window as absent.
bool HostCreateWindow(PlatformWindow* w, std::string* error) {
    int scale = g_options.scale > 0 ? g_options.scale : DefaultScale();
    std::string title = PlatformToUtf8(w->title.c_str());
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN;
    if (g_options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    w->sdl = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 240 * scale, 320 * scale,
                              flags);
    if (!w->sdl) {
        *error = SDL_GetError();
        return false;
    }
    // Scale 1 is the smallest whole scale, so a smaller window could not hold the picture.
    SDL_SetWindowMinimumSize(w->sdl, 240, 320);
    w->renderer = SDL_CreateRenderer(w->sdl, -1, SDL_RENDERER_ACCELERATED);
    if (!w->renderer) w->renderer = SDL_CreateRenderer(w->sdl, -1, SDL_RENDERER_SOFTWARE);
    if (!w->renderer) {
        *error = SDL_GetError();
        SDL_DestroyWindow(w->sdl);
        w->sdl = nullptr;
        return false;
    }
    // The logical size also makes SDL report mouse positions in display pixels. That is why the
    // event code can compare them with 240 and 320 directly, and why a press on a border falls
    // outside that range.
    SDL_RenderSetLogicalSize(w->renderer, 240, 320);
    SDL_RenderSetIntegerScale(w->renderer, SDL_TRUE);
    // The texture's format has to match the bit layout of g_display, since the pixels are uploaded
    // without conversion.
    w->texture = SDL_CreateTexture(w->renderer, g_options.display555 ? SDL_PIXELFORMAT_RGB555 : SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING, 240, 320);
    if (!w->texture) {
        *error = SDL_GetError();
        SDL_DestroyRenderer(w->renderer);
        SDL_DestroyWindow(w->sdl);
        w->sdl = nullptr;
        w->renderer = nullptr;
        return false;
    }
    return true;
}

void HostShowWindow(PlatformWindow* w, bool show) {
    if (!w->sdl) return;
    if (show)
        SDL_ShowWindow(w->sdl);
    else
        SDL_HideWindow(w->sdl);
    PresentDisplay();
}

// Goes from the dependent objects to their owner: texture, renderer, window. Clearing the pointers
// makes a second call do nothing.
void HostDestroyWindow(PlatformWindow* w) {
    if (w->texture) SDL_DestroyTexture(w->texture);
    if (w->renderer) SDL_DestroyRenderer(w->renderer);
    if (w->sdl) SDL_DestroyWindow(w->sdl);
    w->texture = nullptr;
    w->renderer = nullptr;
    w->sdl = nullptr;
}

void PresentDisplay() {
    PlatformWindow* w = g_window;
    if (!w || !w->sdl || !w->renderer) return;
    SDL_SetRenderDrawColor(w->renderer, 0, 0, 0, 255);
    SDL_RenderClear(w->renderer);
    // Without display memory the window is simply black. The pitch is 480 bytes, 240 pixels of two
    // bytes each.
    if (g_display) {
        SDL_UpdateTexture(w->texture, nullptr, g_display, 240 * 2);
        SDL_RenderCopy(w->renderer, w->texture, nullptr, nullptr);
    }
    SDL_RenderPresent(w->renderer);
}

void HostMessageBox(const std::string& caption, const std::string& text) {
    SDL_Window* parent = g_window && !g_window->destroyed ? g_window->sdl : nullptr;
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, caption.c_str(), text.c_str(), parent);
}

// A drag may leave the screen while the button is held, so an x of 250 is passed on as 239.
static void PenEvent(ScriptKind kind, int x, int y) {
    ScriptEvent e{g_clockMs, kind, std::clamp(x, 0, 239), std::clamp(y, 0, 319)};
    InjectInput(e);
}

// The folder for F12 screenshots: the user's pictures folder, else the user data folder.
static std::string PicturesFolder() {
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
            // With a home of /home/u, "$HOME/Shots" becomes /home/u/Shots; a value without that
            // prefix is used as it is.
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
    // Creates each parent in turn: "/a/b" makes "/a" and then "/a/b". Starting at 1 skips the
    // leading slash, and a folder that already exists just makes mkdir fail, which is ignored.
    for (size_t i = 1; i <= data.size(); i++)
        if (i == data.size() || data[i] == '/') mkdir(data.substr(0, i).c_str(), 0755);
    return data;
}

static void SaveScreenshot() {
    time_t now = time(nullptr);
    struct tm t;
    localtime_r(&now, &t);
    char name[64];
    strftime(name, sizeof name, "/glissara-%Y%m%d-%H%M%S.png", &t);
    std::string path = PicturesFolder() + name;
    std::string error;
    static const std::vector<uint16_t> black(240 * 320, 0);
    if (PlatformWritePng(path, g_display ? g_display : black.data(), &error))
        fprintf(stderr, "glissara: screenshot written to %s\n", path.c_str());
    else
        fprintf(stderr, "glissara: screenshot: %s\n", error.c_str());
}

static void ToggleFullscreen() {
    PlatformWindow* w = g_window;
    if (!w || !w->sdl) return;
    // The desktop flag includes the plain fullscreen bit, so the test holds in either fullscreen
    // mode.
    bool full = (SDL_GetWindowFlags(w->sdl) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(w->sdl, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    PresentDisplay();
}

void PumpHostEvents() {
    // A held lift that is due goes out before this batch, so it comes ahead of any newer input.
    if (g_liftPending && g_clockMs >= g_touchStart + kShortestTouchMs) {
        g_liftPending = false;
        PenEvent(ScriptKind::Up, g_liftX, g_liftY);
    }
    SDL_Event ev;
    // Pen moves of one batch are folded into the last, as the handheld's queue folds them.
    bool haveMove = false;
    int moveX = 0, moveY = 0;
    // Called before every other input event is injected, so the folded move keeps its place in the
    // order.
    auto flushMove = [&]() {
        if (haveMove) PenEvent(ScriptKind::Move, moveX, moveY);
        haveMove = false;
    };
    while (SDL_PollEvent(&ev)) {
        switch (ev.type) {
            case SDL_QUIT:
                flushMove();
                InjectInput(ScriptEvent{g_clockMs, ScriptKind::Quit, 0, 0});
                break;
            case SDL_WINDOWEVENT:
                if (ev.window.event == SDL_WINDOWEVENT_CLOSE) {
                    flushMove();
                    InjectInput(ScriptEvent{g_clockMs, ScriptKind::Quit, 0, 0});
                } else if (ev.window.event == SDL_WINDOWEVENT_EXPOSED ||
                           ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    PresentDisplay();
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
                // Only a press on the screen itself is a touch; the letterbox borders are not.
                if (ev.button.button == SDL_BUTTON_LEFT && !g_penDown && ev.button.x >= 0 && ev.button.x < 240 &&
                    ev.button.y >= 0 && ev.button.y < 320) {
                    flushMove();
                    // A second press within the 60 ms ends the first touch early; otherwise the
                    // game would see two Downs in a row.
                    if (g_liftPending) {
                        g_liftPending = false;
                        PenEvent(ScriptKind::Up, g_liftX, g_liftY);
                    }
                    g_penDown = true;
                    g_touchStart = g_clockMs;
                    PenEvent(ScriptKind::Down, ev.button.x, ev.button.y);
                }
                break;
            case SDL_MOUSEBUTTONUP:
                // A release counts wherever the pointer is, even on a border, or the pen would
                // stay down.
                if (ev.button.button == SDL_BUTTON_LEFT && g_penDown) {
                    flushMove();
                    g_penDown = false;
                    // Pressed at 1000 and released at 1020, the Up waits for a pump at 1060 or
                    // later; released at 1060, it is posted at once.
                    if (g_clockMs < g_touchStart + kShortestTouchMs) {
                        g_liftPending = true;
                        g_liftX = std::clamp(ev.button.x, 0, 239);
                        g_liftY = std::clamp(ev.button.y, 0, 319);
                    } else {
                        PenEvent(ScriptKind::Up, ev.button.x, ev.button.y);
                    }
                }
                break;
            case SDL_MOUSEMOTION:
                // A stylus only moves while it touches the screen.
                if (g_penDown) {
                    haveMove = true;
                    moveX = ev.motion.x;
                    moveY = ev.motion.y;
                }
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                // Auto-repeat is dropped, so a held key gives one KeyDown.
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
                flushMove();
                InjectInput(ScriptEvent{g_clockMs, ev.type == SDL_KEYDOWN ? ScriptKind::KeyDown : ScriptKind::KeyUp,
                                        (int)code, 0});
                break;
            }
            default:
                break;
        }
    }
    // The pending move is local to this call and would be lost if it were not posted now.
    flushMove();
}

}  // namespace plat
