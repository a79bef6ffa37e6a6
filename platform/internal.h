// State shared between the platform layer's files; not seen by the game or the library.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "harness.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

struct PlatformWindow {
    WNDPROC proc = nullptr;
    std::u16string title;
    bool destroyed = false;
    SDL_Window* sdl = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
};

namespace plat {

extern PlatformOptions g_options;
extern bool g_sdlVideo;  // SDL's video subsystem is running (a window session)
extern bool g_sdlAudio;  // SDL's audio subsystem is running (sound reaches a device)
extern std::deque<MSG> g_queue;
extern PlatformWindow* g_window;  // the one window, once created

// Clock: milliseconds, advanced only by an empty poll of the message queue.
extern int64_t g_clockMs;
void ClockAdvance();  // +1 ms, waiting for the wall clock unless the clock is virtual
void ClockStartPacing();
void WaitForWall();  // a real-time run waits until the wall clock has reached the clock

void Post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Everything that happens when the clock reaches a new millisecond: screenshots, scripted input,
// host input, finished waveform buffers, the exit time.
void OnClockTick();

// Window side.
bool VideoInit(std::string* error);
void PumpHostEvents();
void PresentDisplay();
void RecordEvent(const ScriptEvent& e);
void DestroyTheWindow();
bool HostCreateWindow(PlatformWindow* window, std::string* error);
void HostShowWindow(PlatformWindow* window, bool show);
void HostDestroyWindow(PlatformWindow* window);
void HostMessageBox(const std::string& caption, const std::string& text);
void InjectInput(const ScriptEvent& e);
void TakeDueScreenshots();

// Display memory.
extern uint16_t* g_display;
void DisplayShutdown();

// Waveform output.
void WaveOnClock();
void WaveShutdown();
bool WaveCaptureOpen(const std::string& path, std::string* error);

void SoundFileStop();

}  // namespace plat
