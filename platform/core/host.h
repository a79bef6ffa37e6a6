// The interface between the portable core and a host back end (a window system, a browser, or
// none): what the core asks of a host, and the few core services a host may call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "harness.h"

// A host's operations. A host leaves out what it cannot do (a null pointer): the core then acts
// as it does headless. The display memory, the waveform timeline, scripted input and the clock
// stay in the core whatever the host.
struct PlatformHost {
    const char* name;
    // The one window: created hidden, shown or hidden, destroyed when its WM_DESTROY is handled.
    bool (*createWindow)(const std::string& title, std::string* error);
    void (*showWindow)(bool show);
    void (*destroyWindow)();
    // The display memory after a drawing ended (240 x 320 pixels, or null before the display
    // opens); the host decides whether anything needs to reach the screen.
    void (*present)(const uint16_t* pixels);
    // Host input, read at each new clock millisecond and posted through PlatformHostInput.
    void (*pumpEvents)();
    void (*messageBox)(const std::string& caption, const std::string& text);
    // The waveform output's device: 11025 Hz mono 16-bit samples queued as the game writes them.
    bool (*audioOpen)();
    void (*audioQueue)(const void* samples, size_t bytes);
    void (*audioClose)();
    // The sound-file player's device: the samples of a WAV file, played once.
    bool (*soundFilePlay)(const void* samples, size_t bytes, int rate, int channels, int bits);
    void (*soundFileStop)();
    // The clock leads the wall clock: return at or after this CLOCK_MONOTONIC time (ns). A host
    // whose program may not block (a browser page) yields here; null: the core sleeps.
    void (*waitUntil)(int64_t monotonicNs) = nullptr;
    // How far the clock may lead the wall clock before it waits, in ms (0: the core's 8 ms). A
    // host whose every wake-up is dear (a browser page) waits less often; frames still wait for
    // the wall clock, only input may land up to this much later in clock time.
    int clockLeadMs = 0;
    // A file replaced on close now holds its new contents: make them outlast the program (false
    // fails the close). Null: the host's file system is durable as it is.
    bool (*fileReplaced)(const std::string& path) = nullptr;
    // The installed game folder, for a host that packages it at a fixed place. Null: beside the
    // program, as PlatformInstalledGameFolder describes.
    std::string (*installedGameFolder)() = nullptr;
    // 1: the program runs on a single thread and may start no other (a browser page without
    // workers). 0: as many threads as PlatformWorkerThreads allows.
    int singleThread = 0;
    // A line about online play for the player, beside the screen (a window's title, a line under
    // the page's canvas); null: standard output alone has it.
    void (*showStatus)(const std::string& text) = nullptr;
};

// The host of this run: the one given to PlatformMain, or none (headless) when the run asked for
// no window or the program has no window host.
const PlatformHost* PlatformActiveHost();

// The process start shared by every program: reads the options, sets the run up and calls the
// program's entry function (WinMain). windowHost is the host used unless --headless is given;
// null for programs that never open a window.
typedef int (*PlatformEntry)(HINSTANCE instance, HINSTANCE previous, WCHAR* commandLine, int showCommand);
int PlatformMain(int argc, char** argv, const PlatformHost* windowHost, PlatformEntry entry);
// The same for the game on the desktop: a folder that is no game folder is refused with one
// message (status 2), and so is a second copy on the same data folder (status 1).
int PlatformGameMain(int argc, char** argv, const PlatformHost* windowHost, PlatformEntry entry);

// Core services for hosts, besides the harness's (PlatformInjectEvent posts host input,
// PlatformClockMs stamps it, PlatformDisplayPixels and PlatformWindowAlive).
const PlatformOptions& PlatformRunOptions();

// The window's whole scale at the start: the one asked for (0: the largest that fits the usable
// area, at least 2), but never one whose window would not fit an area that is known (width or
// height 0: unknown); then the largest that fits, at least 1. Room is left for the window's frame.
int PlatformStartScale(int asked, int usableW, int usableH);

// How the 240 x 320 screen fills a window: the largest whole scale, unless it fills less than
// three quarters of the window's limiting side; then the largest fractional scale. Either way
// pixelated and centred.
struct PlatformScreenFit {
    bool whole;
    double scale;
};
PlatformScreenFit PlatformFitScreen(int windowW, int windowH);
