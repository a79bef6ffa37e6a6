// A libFuzzer target for the harness's input scripts: any text is parsed without a crash, and
// every script that parses formats back into lines that parse to the same events.
#include <cstdlib>
#include <string>

#include "harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<ScriptEvent> events;
    std::string error;
    if (!PlatformParseScript(text, "fuzz", &events, &error)) return 0;
    std::string again;
    for (const ScriptEvent& e : events) again += PlatformFormatScriptEvent(e) + "\n";
    std::vector<ScriptEvent> reparsed;
    if (!PlatformParseScript(again, "again", &reparsed, &error) || reparsed.size() != events.size()) std::abort();
    for (size_t i = 0; i < events.size(); i++)
        if (reparsed[i].ms != events[i].ms || reparsed[i].kind != events[i].kind || reparsed[i].a != events[i].a ||
            reparsed[i].b != events[i].b)
            std::abort();
    return 0;
}
