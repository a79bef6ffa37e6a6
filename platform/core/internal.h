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
// The program's window host runs on a single thread (even when this run is headless).
extern bool g_singleThread;

// SIGTERM or SIGINT came to a headless game: it ends as if its window were closed, at the next
// clock millisecond (a window host's own library turns them into its quit event).
extern volatile int g_terminateAsked;
void AskToEndOnTermination();

// Clock: milliseconds, advanced only by an empty poll of the message queue.
extern int64_t g_clockMs;
void ClockAdvance();  // +1 ms, waiting for the wall clock unless the clock is virtual
void ClockStartPacing();
void ClockReset();
void WaitForWall();  // a real-time run waits until the wall clock has reached the clock
// Fast-forward: while on, a real-time run paces each clock millisecond at a quarter of a wall
// millisecond. The clock itself, and so the run, is unchanged.
void ClockFastForward(bool on);
bool ClockFastForwarding();
// The host key that holds fast-forward (Tab); it never reaches the game.
constexpr int kFastForwardKey = 0x09;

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

// A replacing write: the temporary file it goes to and the file that temporary replaces.
struct Replacement {
    int fd = -1;
    bool unnamed = false;    // the temporary has no name until it is renamed
    bool ownerOnly = false;  // the new file is readable and writable by its owner alone
    std::string target;
    std::string temporary;
};
// Opens the temporary for a write of path (through symbolic links, to the file they name).
bool BeginReplacement(const std::string& path, Replacement* r, bool ownerOnly = false);
// Closes the temporary; with keep, puts it in the target's place with the old file's mode
// (rw------- for an owner-only write, whatever the old mode was). False when the target is left as
// it was.
bool FinishReplacement(Replacement* r, bool keep);

}  // namespace plat
