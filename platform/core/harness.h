// The platform's run options and harness: headless runs, the virtual clock, scripted and recorded
// input, screenshots and audio capture. Used by the process start and by tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform.h"

struct PlatformScreenshot {
    int64_t ms;
    std::string path;
};

struct PlatformOptions {
    bool headless = false;
    bool virtualClock = false;
    bool fullscreen = false;
    bool display555 = false;  // the display reports 5-5-5 pixels instead of 5-6-5
    int scale = 0;  // 0: the largest that fits the desktop, at least 2
    bool gamePathSet = false;
    std::string gamePath;
    std::string inputFile;
    std::string recordFile;
    std::string audioOut;
    std::string screenshotOnExit;
    std::vector<PlatformScreenshot> screenshots;
    int64_t exitAfter = -1;  // clock ms at which the window is destroyed, or -1
};

enum class ScriptKind { Down, Move, Up, KeyDown, KeyUp, Quit };

struct ScriptEvent {
    int64_t ms;
    ScriptKind kind;
    int a;  // x, or the virtual-key code
    int b;  // y
};

// Parses the command line. Options the platform does not know are left in rest (the game's
// command line). Returns false with a message for a bad option.
bool PlatformParseOptions(int argc, char** argv, PlatformOptions* options, std::vector<std::string>* rest,
                          std::string* error);
const char* PlatformUsage();

// Parses an input script; on failure error names the line.
bool PlatformParseScript(const std::string& text, const std::string& name, std::vector<ScriptEvent>* events,
                         std::string* error);
std::string PlatformFormatScriptEvent(const ScriptEvent& e);

// Sets the platform up for a run (loads the input script, opens the record and audio files).
bool PlatformInit(const PlatformOptions& options, std::string* error);
// Writes what is due at exit (the exit screenshot, the audio capture's sizes, the record file).
void PlatformShutdown();
// Puts the platform back as a new process finds it: the headless host, default options, no
// window classes and no window, an empty queue, the clock at 0, no display memory, no waveform
// output, capture or playing sound file. The test program calls it before each test, so that
// all of them can run in one process.
void PlatformReset();

// Harness access for tests and tools.
int64_t PlatformClockMs();
const uint16_t* PlatformDisplayPixels();  // 240 x 320 pixels, row-major, or null if closed
bool PlatformDisplay555();  // the display's pixels are 5-5-5 (else 5-6-5)
bool PlatformWritePng(const std::string& path, const uint16_t* pixels565, std::string* error);
void PlatformInjectEvent(const ScriptEvent& e);  // posts an input event now, as the window would
bool PlatformWindowAlive();
bool PlatformSoundFilePlaying();  // a sndPlaySoundW file is playing
size_t PlatformHeapBytesInUse();  // bytes held in blocks of all private heaps
std::string PlatformGamePathAnswer();  // what "GAMEPATH" resolves to, or empty
// The installed game folder (<prefix>/share/glissara beside <prefix>/bin, or
// <prefix>/share/games/glissara beside <prefix>/games), or empty. Its data files are shipped
// read-only: the game's writes go to the user's data folder instead.
std::string PlatformInstalledGameFolder();
// The installed game folder for a program in programFolder, when it exists.
std::string PlatformGameFolderBeside(const std::string& programFolder);
// The user's folder for the files the installed game writes: $XDG_DATA_HOME/glissara/data,
// by default ~/.local/share/glissara/data.
std::string PlatformUserDataFolder();

// The user's registry file ($XDG_CONFIG_HOME/glissara/registry.ini, by default
// ~/.config/glissara/registry.ini), or empty.
std::string PlatformRegistryFilePath();
// True for a folder of data files that the game does not write: the installed game's, or the
// game folder's data/ when it cannot be written. Its files are then written to, and read back
// from, the user's data folder.
bool PlatformDataFolderReadOnly(const std::string& folder);
// The folder this run's data files are written to, or empty without a game folder.
std::string PlatformDataFolder();
// Empty when the answered game folder is one (or there is no answer); else the message for the
// player, naming the folder and how to choose another.
std::string PlatformGameFolderProblem();
// Takes the data folder for this run; false when another copy of the game holds it.
bool PlatformLockDataFolder(const std::string& folder);

// Converts between the handheld's UTF-16 strings and the host's UTF-8.
std::string PlatformToUtf8(const WCHAR* text, size_t length = (size_t)-1);
std::u16string PlatformToUtf16(const std::string& text);
// Maps a handheld path (backslashes) to a host path.
std::string PlatformHostPath(const WCHAR* path);
