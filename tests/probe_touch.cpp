// A small program on the SDL host, for the touch test: it opens the window, widens it so that
// the screen is letterboxed, pushes synthetic finger and mouse events through SDL as a touch
// screen would deliver them, and prints every stylus message the platform posts. With
// the argument "screenshots" it presses F12 three times 150 ms apart instead and prints the window's title.
#include <SDL.h>

#include <cstdio>
#include <cstring>

#include "platform.h"

namespace {

constexpr int kWindowW = 720, kWindowH = 640;  // scale 2: the screen is 480 x 640 at x = 120
constexpr int kLeft = 120, kScale = 2;

LRESULT Proc(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
    int x = (int)(lParam & 0xFFFF), y = (int)((lParam >> 16) & 0xFFFF);
    switch (message) {
        case WM_LBUTTONDOWN: printf("down %d %d\n", x, y); return 1;
        case WM_MOUSEMOVE: printf("move %d %d\n", x, y); return 1;
        case WM_LBUTTONUP: printf("up %d %d\n", x, y); return 1;
        case WM_DESTROY: PostQuitMessage(0); return 1;
        default: return DefWindowProcW(nullptr, message, wParam, lParam);
    }
}

// Runs the message loop for ms of the clock.
void Run(int ms) {
    LARGE_INTEGER start, now;
    QueryPerformanceCounter(&start);
    MSG m;
    do {
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
        QueryPerformanceCounter(&now);
    } while (now.QuadPart - start.QuadPart < ms);
}

SDL_Window* TheWindow() {
    for (Uint32 id = 1; id < 16; id++)
        if (SDL_Window* w = SDL_GetWindowFromID(id)) return w;
    return nullptr;
}

// A finger event at a point of the window, given in screen pixels (the centre of the pixel) or,
// with border set, in window pixels.
void Finger(Uint32 type, SDL_FingerID finger, float x, float y, bool border = false) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = finger;
    e.tfinger.x = (border ? x : kLeft + (x + 0.5f) * kScale) / kWindowW;
    e.tfinger.y = (border ? y : (y + 0.5f) * kScale) / kWindowH;
    e.tfinger.pressure = 1;
    SDL_PushEvent(&e);
}

void Key(Uint32 type, SDL_Keycode key, SDL_Window* window) {
    SDL_Event e{};
    e.type = type;
    e.key.windowID = SDL_GetWindowID(window);
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    SDL_PushEvent(&e);
}

bool ScreenshotsAsked(const WCHAR* line) {
    static const char kFlag[] = "screenshots";
    for (const WCHAR* p = line; p && *p; p++) {
        size_t i = 0;
        while (kFlag[i] && p[i] == (WCHAR)kFlag[i]) i++;
        if (!kFlag[i]) return true;
    }
    return false;
}

}  // namespace

extern "C" int WinMain(HINSTANCE instance, HINSTANCE, WCHAR* commandLine, int) {
    setvbuf(stdout, nullptr, _IOLBF, 0);
    WNDCLASSW wc{};
    wc.lpfnWndProc = Proc;
    wc.hInstance = instance;
    wc.lpszClassName = u"TouchProbe";
    if (!RegisterClassW(&wc)) return 1;
    HWND w = CreateWindowExW(0, u"TouchProbe", u"TOUCH", WS_VISIBLE, 0, 0, 240, 320, nullptr, nullptr, instance,
                             nullptr);
    SDL_Window* sdl = TheWindow();
    if (!w || !sdl) return 1;
    SDL_SetWindowSize(sdl, kWindowW, kWindowH);
    Run(200);
    if (ScreenshotsAsked(commandLine)) {
        for (int i = 0; i < 3; i++) {
            Key(SDL_KEYDOWN, SDLK_F12, sdl);
            Key(SDL_KEYUP, SDLK_F12, sdl);
            Run(150);
        }
        printf("title %s\n", SDL_GetWindowTitle(sdl));
        Run(3000);
        printf("title %s\n", SDL_GetWindowTitle(sdl));
        DestroyWindow(w);
        Run(10);
        return 0;
    }
    printf("# first finger down, a second finger, both move, the first lifts\n");
    Finger(SDL_FINGERDOWN, 7, 100, 200);
    Run(30);
    Finger(SDL_FINGERDOWN, 8, 10, 10);
    Run(30);
    Finger(SDL_FINGERMOTION, 7, 50, 60);
    Finger(SDL_FINGERMOTION, 8, 20, 20);
    Run(30);
    Finger(SDL_FINGERUP, 7, 50, 60);
    Run(100);
    printf("# the second finger, still down, is not taken up; a finger in the border is no touch\n");
    Finger(SDL_FINGERMOTION, 8, 30, 30);
    Run(30);
    Finger(SDL_FINGERUP, 8, 30, 30);
    Finger(SDL_FINGERDOWN, 9, 60, 300, true);
    Run(30);
    Finger(SDL_FINGERUP, 9, 60, 300, true);
    Run(30);
    printf("# the mouse that a touch screen imitates is ignored\n");
    SDL_Event m{};
    m.type = SDL_MOUSEBUTTONDOWN;
    m.button.which = SDL_TOUCH_MOUSEID;
    m.button.button = SDL_BUTTON_LEFT;
    m.button.state = SDL_PRESSED;
    m.button.windowID = SDL_GetWindowID(sdl);
    m.button.x = kLeft + 20;
    m.button.y = 20;
    SDL_PushEvent(&m);
    Run(30);
    printf("# the screen's last pixel, a quick tap held for the shortest touch\n");
    Finger(SDL_FINGERDOWN, 10, 239, 319);
    Finger(SDL_FINGERUP, 10, 239, 319);
    Run(100);
    DestroyWindow(w);
    Run(10);
    return 0;
}
