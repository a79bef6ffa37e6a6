// State shared between the platform layer's files; not seen by the game or the library.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "harness.h"
#include "host.h"

struct PlatformWindow {
    WNDPROC proc = nullptr;
    std::u16string title;
    bool destroyed = false;
    bool hosted = false;  // the host shows it (a window session)
};

namespace plat {

extern PlatformOptions g_options;
extern const PlatformHost* g_host;  // the run's host; never null (the headless host has no operations)
extern std::deque<MSG> g_queue;
extern PlatformWindow* g_window;  // the one window, once created

// Clock: milliseconds, advanced only by an empty poll of the message queue.
extern int64_t g_clockMs;
void ClockAdvance();  // +1 ms, waiting for the wall clock unless the clock is virtual
void ClockStartPacing();
void ClockReset();
void WaitForWall();  // a real-time run waits until the wall clock has reached the clock

void Post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Everything that happens when the clock reaches a new millisecond: screenshots, scripted input,
// host input, finished waveform buffers, the exit time.
void OnClockTick();

// Window side.
void PresentDisplay();
void RecordEvent(const ScriptEvent& e);
void DestroyTheWindow();
void InjectInput(const ScriptEvent& e);
void TakeDueScreenshots();
void QueueReset();  // no classes, no window, no queued messages or script

// Display memory.
extern uint16_t* g_display;
void DisplayShutdown();
void DisplayReset();

// Waveform output.
void WaveOnClock();
void WaveShutdown();
void WaveReset();  // closes the capture and forgets the output and its queued buffers
bool WaveCaptureOpen(const std::string& path, std::string* error);

void SoundFileStop();

}  // namespace plat
