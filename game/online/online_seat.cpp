// The kept seat: a few lines of text, "glissara seat 1" first, then the room, the seat, the token
// and the relay, each after its name and a space.
#include "online/online_seat.h"

#include <cstdio>
#include <cstring>

#include "files/data_path.h"
#include "platform.h"

namespace {

// The text of a seat and the file that holds it are handled apart: FormatOnlineSeat and
// ReadOnlineSeat work on memory, SaveOnlineSeat and LoadOnlineSeat add the file. Reading goes line
// by line in the order of writing, with one offset that NextLine moves on, and the first line that
// does not fit ends it. A seat loads only when the whole text passes and its room is the one asked
// for.
constexpr char kHeader[] = "glissara seat 1";
constexpr WCHAR kSeatFile[] = u"online.seat";
constexpr size_t kSeatFileBytes = 512;

// The next line of text from *at, without its newline: 0 at the end or when a line has no newline.
bool NextLine(const char* text, size_t length, size_t* at, const char** line, size_t* lineLength) {
    if (*at >= length) return false;
    const char* start = text + *at;
    const void* newline = std::memchr(start, '\n', length - *at);
    // A last line without its newline counts as cut short, so a partly written file is refused.
    if (!newline) return false;
    *line = start;
    *lineLength = (size_t)((const char*)newline - start);
    *at += *lineLength + 1;
    return true;
}

// The value of a line "name value", copied into out (size bytes with its end): false when the
// line is not that or the value does not fit.
bool Field(const char* line, size_t lineLength, const char* name, char* out, size_t size) {
    size_t n = std::strlen(name);
    // The length comes first, so that line[n] lies within the line. An empty value fails too:
    // "room " has 5 characters, which is n + 1.
    if (lineLength <= n + 1 || std::memcmp(line, name, n) != 0 || line[n] != ' ') return false;
    size_t valueLength = lineLength - n - 1;
    if (valueLength + 1 > size) return false;
    for (size_t i = 0; i < valueLength; i++) {
        unsigned char c = (unsigned char)line[n + 1 + i];
        // A value is a single printable word: a space, a tab or a carriage return refuses the
        // line.
        if (c <= ' ' || c >= 0x7f) return false;
    }
    std::memcpy(out, line + n + 1, valueLength);
    out[valueLength] = 0;
    return true;
}

bool IsToken(const char* token) {
    size_t n = 0;
    for (; token[n]; n++)
        if (!((token[n] >= '0' && token[n] <= '9') || (token[n] >= 'a' && token[n] <= 'f'))) return false;
    return n == (size_t)kSeatTokenLength;
}

bool WriteSeatFile(const char* text, size_t length) {
    WCHAR path[260];
    BuildDataPath(path, kSeatFile);
    if (path[0] == 0) return false;
    HANDLE file = PlatformCreatePrivateFile(path);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    // With length 0 nothing is written, and that counts as good.
    bool good = length == 0 || (WriteFile(file, text, (DWORD)length, &written, nullptr) && written == length);
    // The close stands first so that the handle is released even after a failed write.
    return CloseHandle(file) && good;
}

}  // namespace

size_t FormatOnlineSeat(const OnlineSeatRecord& s, char* out, size_t size) {
    int n = std::snprintf(out, size, "%s\nroom %s\nseat %d\ntoken %s\nrelay %s\n", kHeader, s.room, s.seat,
                          s.token, s.relayUrl);
    // snprintf returns the length the whole text needs; at n equal to size the last character has
    // already been lost to the terminator.
    return n > 0 && (size_t)n < size ? (size_t)n : 0;
}

int ReadOnlineSeat(const char* text, size_t length, OnlineSeatRecord* out) {
    std::memset(out, 0, sizeof *out);
    size_t at = 0;
    const char* line;
    size_t n;
    if (!NextLine(text, length, &at, &line, &n) || n != sizeof kHeader - 1 ||
        std::memcmp(line, kHeader, n) != 0)
        return 0;
    // Both buffers have room for one character too many, so an overlong value such as seat "10"
    // may reach the comparisons below, which refuse it.
    char room[kRoomCodeLength + 2], seat[3];
    if (!NextLine(text, length, &at, &line, &n) || !Field(line, n, "room", room, sizeof room)) return 0;
    // NormalRoomCode also takes lower case and missing dashes; the comparison allows just the form
    // it writes itself.
    if (!NormalRoomCode(room, out->room) || std::strcmp(room, out->room) != 0) return 0;
    if (!NextLine(text, length, &at, &line, &n) || !Field(line, n, "seat", seat, sizeof seat)) return 0;
    if (std::strcmp(seat, "0") != 0 && std::strcmp(seat, "1") != 0) return 0;
    out->seat = (int8_t)(seat[0] - '0');
    if (!NextLine(text, length, &at, &line, &n) || !Field(line, n, "token", out->token, sizeof out->token) ||
        !IsToken(out->token))
        return 0;
    if (!NextLine(text, length, &at, &line, &n) ||
        !Field(line, n, "relay", out->relayUrl, sizeof out->relayUrl))
        return 0;
    // Text after the relay line makes the file invalid.
    return at == length;
}

int SaveOnlineSeat(const OnlineSeatRecord& seat) {
    char text[kSeatFileBytes];
    size_t n = FormatOnlineSeat(seat, text, sizeof text);
    return n && WriteSeatFile(text, n);
}

int LoadOnlineSeat(const char* room, OnlineSeatRecord* out) {
    WCHAR path[260];
    BuildDataPath(path, kSeatFile);
    if (path[0] == 0) return 0;
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 0;
    char text[kSeatFileBytes];
    DWORD got = 0;
    bool read = ReadFile(file, text, sizeof text, &got, nullptr);
    CloseHandle(file);
    // A full buffer may mean a longer file, so 512 bytes are refused and 511 are the most that can
    // load.
    if (!read || got == sizeof text) return 0;
    // Compared exactly, so the caller's room must already be in the form NormalRoomCode gives.
    return ReadOnlineSeat(text, got, out) && std::strcmp(out->room, room) == 0;
}

// A file without text fails ReadOnlineSeat at its first line, so no seat loads from it. Whether
// the write succeeded is not reported.
void ForgetOnlineSeat() { WriteSeatFile("", 0); }
