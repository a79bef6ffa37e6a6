// Input scripts and recordings: one event a line, "<ms> down X Y", "<ms> move X Y", "<ms> up X Y",
// "<ms> keydown CODE", "<ms> keyup CODE", "<ms> quit"; '#' starts a comment.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "internal.h"

// Converts between script text and ScriptEvent lists. The parser splits each line into words,
// checks them strictly through ParseInt and stops at the first bad line with a "name:line: reason"
// message. The formatter writes one event back in the same syntax, without a newline, so recorded
// lines can be parsed again.
static bool ParseInt(const std::string& s, long long* v) {
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    // Base 0 takes the radix from the prefix: "0x1B" gives 27, and "010" is octal 8.
    long long r = strtoll(s.c_str(), &end, 0);
    if (errno != 0 || !end || *end != 0) return false;
    *v = r;
    return true;
}

bool PlatformParseScript(const std::string& text, const std::string& name, std::vector<ScriptEvent>* events,
                         std::string* error) {
    std::istringstream in(text);
    std::string line;
    int number = 0;
    int64_t last = 0;
    while (std::getline(in, line)) {
        number++;
        size_t hash = line.find('#');
        // Cutting here also keeps the comment out of error messages, which quote line.
        if (hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::vector<std::string> w;
        std::string word;
        while (words >> word) w.push_back(word);
        if (w.empty()) continue;
        auto fail = [&](const std::string& why) {
            *error = name + ":" + std::to_string(number) + ": " + why + ": " + line;
            return false;
        };
        long long ms, a = 0, b = 0;
        if (!ParseInt(w[0], &ms) || ms < 0) return fail("bad time");
        // Equal times are allowed. OnClockTick stops at the first event not yet due, so an earlier
        // time behind a later one would be posted late.
        if (ms < last) return fail("time goes backwards");
        ScriptEvent e{ms, ScriptKind::Quit, 0, 0};
        // Falls back to w[0] so the reference stays valid until the size check below.
        const std::string& verb = w[1 < w.size() ? 1 : 0];
        if (w.size() < 2) return fail("missing event");
        if (verb == "down" || verb == "move" || verb == "up") {
            if (w.size() != 4 || !ParseInt(w[2], &a) || !ParseInt(w[3], &b)) return fail("expected X Y");
            if (a < 0 || a > 239 || b < 0 || b > 319) return fail("position outside the screen");
            e.kind = verb == "down" ? ScriptKind::Down : verb == "move" ? ScriptKind::Move : ScriptKind::Up;
        } else if (verb == "keydown" || verb == "keyup") {
            if (w.size() != 3 || !ParseInt(w[2], &a) || a < 0 || a > 255) return fail("expected a key code 0-255");
            e.kind = verb == "keydown" ? ScriptKind::KeyDown : ScriptKind::KeyUp;
        } else if (verb == "quit") {
            if (w.size() != 2) return fail("quit takes nothing");
            e.kind = ScriptKind::Quit;
        } else {
            return fail("unknown event");
        }
        e.a = (int)a;
        e.b = (int)b;
        last = ms;
        // Events from lines before a failing one stay in the list.
        events->push_back(e);
    }
    return true;
}

std::string PlatformFormatScriptEvent(const ScriptEvent& e) {
    char buf[64];
    switch (e.kind) {
        case ScriptKind::Down: snprintf(buf, sizeof buf, "%lld down %d %d", (long long)e.ms, e.a, e.b); break;
        case ScriptKind::Move: snprintf(buf, sizeof buf, "%lld move %d %d", (long long)e.ms, e.a, e.b); break;
        case ScriptKind::Up: snprintf(buf, sizeof buf, "%lld up %d %d", (long long)e.ms, e.a, e.b); break;
        // The 0x prefix makes ParseInt read the code back as hexadecimal: 27 is written as 0x1B.
        case ScriptKind::KeyDown: snprintf(buf, sizeof buf, "%lld keydown 0x%02X", (long long)e.ms, e.a); break;
        case ScriptKind::KeyUp: snprintf(buf, sizeof buf, "%lld keyup 0x%02X", (long long)e.ms, e.a); break;
        case ScriptKind::Quit: snprintf(buf, sizeof buf, "%lld quit", (long long)e.ms); break;
    }
    return buf;
}
