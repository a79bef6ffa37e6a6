// The command line: its arguments, quoted as the platform quotes them, and the game's options.
#include "stage/game_options.h"

#include <cstring>

GameOptionsRecord GameOptions;

void ResetGameOptions() { std::memset(&GameOptions, 0, sizeof GameOptions); }

namespace {

bool IsSpace(WCHAR c) { return c == u' ' || c == u'\t'; }

// The next argument from *at into out (length characters at most, terminated); 0 at the end of
// the line. *fits is cleared when the argument was longer.
int NextArgument(const WCHAR** at, WCHAR* out, int length, bool* fits) {
    const WCHAR* p = *at;
    while (*p != 0 && IsSpace(*p)) p++;
    if (*p == 0) {
        *at = p;
        return 0;
    }
    int n = 0;
    *fits = true;
    auto add = [&](WCHAR c) {
        if (n < length - 1) {
            out[n++] = c;
        } else {
            *fits = false;
        }
    };
    if (*p == u'"') {
        p++;
        while (*p != 0 && *p != u'"') {
            if (*p == u'\\' && (p[1] == u'"' || p[1] == u'\\')) p++;
            add(*p++);
        }
        if (*p == u'"') p++;
    } else {
        while (*p != 0 && !IsSpace(*p)) add(*p++);
    }
    out[n] = 0;
    *at = p;
    return 1;
}

bool Same(const WCHAR* a, const char16_t* b) {
    while (*a != 0 && *a == *b) {
        a++;
        b++;
    }
    return *a == 0 && *b == 0;
}

}  // namespace

int ReadGameCommandLine(const WCHAR* commandLine, GameOptionsRecord* options) {
    *options = GameOptionsRecord{};
    if (!commandLine) return 1;
    const WCHAR* at = commandLine;
    WCHAR argument[kOptionPathLength];
    bool fits = true, allFit = true;
    while (NextArgument(&at, argument, kOptionPathLength, &fits)) {
        WCHAR* target = nullptr;
        if (Same(argument, u"--online")) {
            options->online = 1;
            continue;
        }
        if (Same(argument, u"--match-log")) target = options->matchLogPath;
        if (Same(argument, u"--watch")) target = options->watchPath;
        if (Same(argument, u"--join")) target = options->joinCode;
        if (Same(argument, u"--relay")) target = options->relayUrl;
        if (Same(argument, u"--ends")) target = options->onlineEnds;
        if (Same(argument, u"--online-shots")) target = options->onlineShotsPath;
        if (!target || !NextArgument(&at, target, kOptionPathLength, &fits)) continue;
        if (!fits) {
            target[0] = 0;
            allFit = false;
        }
    }
    return allFit ? 1 : 0;
}
