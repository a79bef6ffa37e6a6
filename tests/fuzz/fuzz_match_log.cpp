// A libFuzzer target for the match log reader: any bytes, fed in two pieces split where the first
// byte says, are refused with a reason that names a line, or read into records that write out as
// lines reading back to the same text; a read log's start lays out into a match.
#include <cstdlib>
#include <cstring>
#include <string>

#include "codec/match_log.h"

namespace {

// Too large for the stack.
MatchLog Log, Again;
MatchLogReader Reader;

std::string Text(const MatchLog& log) {
    static MatchLogLine line;
    std::string text;
    FormatMatchLogSetUp(log.setUp, &line);
    text.append(line.text, line.length);
    for (int32_t i = 0; i < log.deliveryCount; i++) {
        FormatMatchLogDelivery(log.deliveries[i], &line);
        if (line.overflow) std::abort();
        text.append(line.text, line.length);
    }
    FormatMatchLogResult(log.result, &line);
    text.append(line.text, line.length);
    return text;
}

bool Read(MatchLog* log, const char* bytes, size_t size, size_t split, MatchLogError* error) {
    BeginMatchLogReading(&Reader, log);
    return ReadMatchLogBytes(&Reader, log, bytes, split, error) &&
           ReadMatchLogBytes(&Reader, log, bytes + split, size - split, error) &&
           FinishMatchLogReading(&Reader, log, error);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* bytes = reinterpret_cast<const char*>(data);
    size_t split = size > 0 ? (size_t)data[0] * size / 256 : 0;
    MatchLogError error{};
    if (!Read(&Log, bytes, size, split, &error)) {
        if (error.line < 1 || std::strncmp(error.text, "line ", 5) != 0) std::abort();
        return 0;
    }
    if (!Log.hasResult || Log.deliveryCount < 0 || Log.deliveryCount > kMaxLoggedDeliveries) std::abort();
    for (int32_t i = 0; i < Log.deliveryCount; i++)
        if (!ShotRecordValid(Log.deliveries[i].shot)) std::abort();

    std::string text = Text(Log);
    if (!Read(&Again, text.data(), text.size(), text.size() / 2, &error)) std::abort();
    if (Text(Again) != text) std::abort();

    static MatchStateRecord m;
    LayOutLoggedStart(m, Log.setUp);
    return 0;
}
