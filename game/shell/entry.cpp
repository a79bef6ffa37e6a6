// The program's entry: the window class and the full-screen window, start-up, then the main loop.
#include "match/match_state.h"
#include "screens/title_menu.h"
#include "shell/main_loop.h"
#include "shell/screen_table.h"
#include "shell/startup.h"

extern "C" int WinMain(HINSTANCE instance, HINSTANCE, WCHAR*, int showCommand) {
    WNDCLASSW wc{};
    wc.style = 0;
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = instance;
    wc.hIcon = LoadIconW(instance, u"GLISSARA");
    wc.hCursor = nullptr;
    wc.hbrBackground = (HBRUSH)GetStockObject(BLACK_BRUSH);
    wc.lpszClassName = u"Glissara";
    if (!RegisterClassW(&wc)) return 0;

    HWND window = CreateWindowExW(0, u"Glissara", u"GLISSARA", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                                  CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance, nullptr);
    if (!window) return 0;
    RectSetting(window);
    ShowWindow(window, showCommand);
    UpdateWindow(window);

    if (!StartUp(window)) {
        ReleaseKey();
        PostQuitMessage(0);
        return 0;
    }
    RegisterScreenTicks();
    OpenTitle();
    return MainLoop();
}
