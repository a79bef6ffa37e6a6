// The program's entry: the game's options, the window class and the full-screen window, start-up,
// then the title (or the watched match) and the main loop.
#include "match/match_logging.h"
#include "match/watching.h"
#include "online/online_match.h"
#include "screens/match_start.h"
#include "screens/title_menu.h"
#include "shell/main_loop.h"
#include "shell/screen_table.h"
#include "shell/startup.h"
#include "stage/game_options.h"
#include "stage/match_state.h"

// The exit status of a start refused for the game's options.
constexpr int kBadOptions = 2;

extern "C" int WinMain(HINSTANCE instance, HINSTANCE, WCHAR* commandLine, int showCommand) {
    if (!ReadGameCommandLine(commandLine, &GameOptions)) {
        MessageBoxW(nullptr, u"The file named by --match-log or --watch has too long a path.", u"GLISSARA",
                    MB_OK);
        return kBadOptions;
    }
    // A log that cannot be watched is refused before anything opens.
    if (GameOptions.watchPath[0] != 0 && !LoadWatchedLog(GameOptions.watchPath)) return kBadOptions;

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
    RegisterOnlineLinks();
    if (Watching.active) {
        StartWatchedMatch();
    } else if (GameOptions.online || GameOptions.joinCode[0]) {
        StartOnlineMatch();
    } else {
        OpenTitle();
    }
    int code = MainLoop();
    // A match still under way when the window closed was left there.
    EndMatchLogging(EndedLeft);
    ResetOnline();
    return code;
}
