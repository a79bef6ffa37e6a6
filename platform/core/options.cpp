// Run options, setting the platform up for a run and what is written at its end.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "internal.h"

// Turns the command line into a run and ends that run. PlatformParseOptions fills a
// PlatformOptions and gathers the game's own arguments; PlatformInit copies the options into
// g_options, loads the input script, opens the recording and audio capture, then starts the
// clock's pacing. While the run lasts, RecordEvent and TakeDueScreenshots work from that state.
// PlatformShutdown writes the exit screenshot and closes the outputs, and must come before
// PlatformReset, which discards the options and display it reads.
extern const PlatformHost kHeadlessHost;

namespace plat {

const PlatformHost* g_host = &kHeadlessHost;
extern std::vector<ScriptEvent> g_script;
extern size_t g_scriptNext;
static FILE* g_record = nullptr;
// One flag for each entry of g_options.screenshots, at the same index. TakeDueScreenshots indexes
// it without a bounds check, so whatever changes that list must resize this too.
static std::vector<bool> g_shotTaken;

void RecordEvent(const ScriptEvent& e) {
    if (!g_record) return;
    fprintf(g_record, "%s\n", PlatformFormatScriptEvent(e).c_str());
    // Flushed event by event, so a run that crashes still leaves the input that led up to it.
    fflush(g_record);
}

void TakeDueScreenshots() {
    for (size_t i = 0; i < g_options.screenshots.size(); i++) {
        // Due means at or before the clock, not exactly on it: a shot for 500 is still taken if
        // the first call comes at 503, and two shots for the same millisecond are both written.
        if (g_shotTaken[i] || g_options.screenshots[i].ms > g_clockMs) continue;
        // Marked before the write, so a path that cannot be written is reported once instead of at
        // each later tick.
        g_shotTaken[i] = true;
        std::string error;
        // A black 240 by 320 screen takes the place of display memory while g_display is null.
        static const std::vector<uint16_t> black(240 * 320, 0);
        const uint16_t* pixels = g_display ? g_display : black.data();
        if (!PlatformWritePng(g_options.screenshots[i].path, pixels, &error))
            fprintf(stderr, "glissara: screenshot: %s\n", error.c_str());
    }
}

}  // namespace plat

using namespace plat;

const PlatformHost* PlatformActiveHost() { return g_host; }
const char* PlatformEnvironmentValue(const char* name) { return getenv(name); }
// A reference to the live options, not a copy: PlatformInit and PlatformReset change what it
// shows.
const PlatformOptions& PlatformRunOptions() { return g_options; }

// The ranges in this text are typed by hand; the 3 to 10 of --ends, for one, has to be kept equal
// to the check in PlatformParseOptions.
const char* PlatformUsage() {
    return "Options:\n"
           "  --gamepath DIR           the game folder (picture/, sound/, data/)\n"
           "  --headless               no window and no audio device\n"
           "  --virtual-clock          run the clock as fast as possible instead of in real time\n"
           "  --input FILE             scripted input (\"<ms> down X Y\", \"<ms> keydown CODE\", ...)\n"
           "  --record FILE            write every input event in the --input format\n"
           "  --screenshot MS:FILE     write the screen as a PNG at clock time MS (repeatable)\n"
           "  --screenshot-on-exit FILE  write the screen as a PNG at exit\n"
           "  --audio-out FILE         write everything played as an 11025 Hz mono WAV\n"
           "  --exit-after MS          close the window at clock time MS\n"
           "  --match-log FILE         write each match played into FILE as JSON Lines (a run's next\n"
           "                           matches into FILE with -2, -3, ... before its extension)\n"
           "  --watch FILE             play the match logged in FILE back on screen, then end\n"
           "  --online                 host a two-player match online: shows the room's code to give\n"
           "                           your friend (--ends N: 3 to 10 ends, default 7)\n"
           "  --join CODE              take the other seat in a friend's online match (or the seat\n"
           "                           this device kept for it, after a restart; or watch it)\n"
           "  --relay URL              the relay of online play, ws:// or over TLS wss:// (default\n"
           "                           ws://localhost:8787/ws)\n"
           "  --online-shots FILE      online, your deliveries thrown from a match log's records\n"
           "  --scale N                window scale (default: the largest that fits, at least 2)\n"
           "  --fullscreen             fill the desktop\n"
           "  --display-555            the display reports 5-5-5 pixels instead of 5-6-5\n"
           "  --help                   this text\n"
           "\n"
           "Controls:\n"
           "  mouse (left button)      the stylus: press, drag, release\n"
           "  a finger (touch screen)  the stylus too (the first finger down)\n"
           "  F1 (held)                in your set-up in a match: ends the match (button 0xC3)\n"
           "  arrow keys, Return, F2, F3  the handheld's other buttons (unused by the game)\n"
           "  Tab (held)               fast-forward: the game runs four times as fast, silent\n"
           "  F11                      full screen on or off\n"
           "  F12                      screenshot into the pictures folder\n";
}

static bool ParseMs(const std::string& s, int64_t* out) {
    // strtoll would read an empty string as 0 with end at the terminator, so it is refused here.
    if (s.empty()) return false;
    char* end = nullptr;
    long long v = strtoll(s.c_str(), &end, 10);
    // The number must reach the end of the string: "250" passes, "250ms" stops at the m and fails,
    // as does "-1". A value too large for long long comes out as the largest one. On failure *out
    // keeps its old value.
    if (*end != 0 || v < 0) return false;
    *out = v;
    return true;
}

// Options take effect as they are met, so after a failure o and rest hold what preceded the bad
// argument. A repeated option keeps its last value, except --screenshot, which adds to the list.
bool PlatformParseOptions(int argc, char** argv, PlatformOptions* o, std::vector<std::string>* rest,
                          std::string* error) {
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        // Consumes the next argument by moving the loop's own index, whatever it looks like:
        // "--record --headless" records to a file named --headless.
        auto value = [&](std::string* v) {
            if (i + 1 >= argc) {
                *error = a + " needs a value";
                return false;
            }
            *v = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") {
            o->headless = true;
        } else if (a == "--virtual-clock") {
            o->virtualClock = true;
        } else if (a == "--fullscreen") {
            o->fullscreen = true;
        } else if (a == "--display-555") {
            o->display555 = true;
        } else if (a == "--gamepath") {
            if (!value(&o->gamePath)) return false;
            o->gamePathSet = true;
        } else if (a == "--input") {
            if (!value(&o->inputFile)) return false;
        } else if (a == "--record") {
            if (!value(&o->recordFile)) return false;
        } else if (a == "--audio-out") {
            if (!value(&o->audioOut)) return false;
        } else if (a == "--screenshot-on-exit") {
            if (!value(&o->screenshotOnExit)) return false;
        } else if (a == "--screenshot") {
            if (!value(&v)) return false;
            // Split at the first colon, so the path may hold more: "1500:a:b.png" gives 1500 and
            // "a:b.png".
            size_t colon = v.find(':');
            PlatformScreenshot s;
            if (colon == std::string::npos || !ParseMs(v.substr(0, colon), &s.ms) || colon + 1 == v.size()) {
                *error = "--screenshot wants MS:FILE.png, not " + v;
                return false;
            }
            s.path = v.substr(colon + 1);
            o->screenshots.push_back(s);
        } else if (a == "--exit-after") {
            if (!value(&v)) return false;
            if (!ParseMs(v, &o->exitAfter)) {
                *error = "--exit-after wants milliseconds, not " + v;
                return false;
            }
        } else if (a == "--scale") {
            if (!value(&v)) return false;
            int64_t s;
            if (!ParseMs(v, &s) || s < 1 || s > 16) {
                *error = "--scale wants 1 to 16, not " + v;
                return false;
            }
            // The range check above makes the narrowing to int lossless.
            o->scale = (int)s;
        } else if (a == "--match-log" || a == "--watch" || a == "--join" || a == "--relay" || a == "--online-shots") {
            // The game's own options: they reach it on its command line.
            if (!value(&v)) return false;
            rest->push_back(a);
            rest->push_back(v);
        } else if (a == "--ends") {
            if (!value(&v)) return false;
            int64_t ends;
            if (!ParseMs(v, &ends) || ends < 3 || ends > 10) {
                *error = "--ends wants 3 to 10, not " + v;
                return false;
            }
            // The number is parsed only to check its range; the game receives the text as typed.
            rest->push_back(a);
            rest->push_back(v);
        } else if (a == "--online") {
            rest->push_back(a);
        } else if (a.rfind("--", 0) == 0) {
            *error = "unknown option " + a;
            return false;
        } else {
            // Anything without a leading "--", even "-x" or an empty argument, goes to the game in
            // its original order.
            rest->push_back(a);
        }
    }
    return true;
}

// A false return leaves the earlier steps done, for example g_record open when the audio capture
// fails; PlatformReset undoes them.
bool PlatformInit(const PlatformOptions& options, std::string* error) {
    g_options = options;
    g_script.clear();
    g_scriptNext = 0;
    g_shotTaken.assign(g_options.screenshots.size(), false);
    if (!options.inputFile.empty()) {
        std::ifstream f(options.inputFile, std::ios::binary);
        if (!f) {
            *error = "cannot read " + options.inputFile;
            return false;
        }
        std::stringstream s;
        s << f.rdbuf();
        if (!PlatformParseScript(s.str(), options.inputFile, &g_script, error)) return false;
    }
    if (!options.recordFile.empty()) {
        g_record = fopen(options.recordFile.c_str(), "w");
        if (!g_record) {
            *error = "cannot create " + options.recordFile;
            return false;
        }
        fprintf(g_record, "# glissara input recording\n");
    }
    if (!options.audioOut.empty() && !WaveCaptureOpen(options.audioOut, error)) return false;
    // Comes after every step that can fail, so a refused run never starts pacing.
    ClockStartPacing();
    return true;
}

// Writes no exit screenshot. The host goes back to the headless one rather than to null, since
// g_host must always point at a host.
void PlatformReset() {
    if (g_record) {
        fclose(g_record);
        g_record = nullptr;
    }
    WaveReset();
    QueueReset();
    DisplayReset();
    ClockReset();
    g_host = &kHeadlessHost;
    g_options = PlatformOptions();
    // Cleared along with g_options, so the flags and the screenshot list stay the same length.
    g_shotTaken.clear();
}

void PlatformShutdown() {
    if (!g_options.screenshotOnExit.empty()) {
        std::string error;
        static const std::vector<uint16_t> black(240 * 320, 0);
        if (!PlatformWritePng(g_options.screenshotOnExit, g_display ? g_display : black.data(), &error))
            fprintf(stderr, "glissara: screenshot: %s\n", error.c_str());
    }
    WaveShutdown();
    if (g_record) {
        fclose(g_record);
        // Null again, so a later RecordEvent does nothing and PlatformReset does not close the
        // file twice.
        g_record = nullptr;
    }
}
