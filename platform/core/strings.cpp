// Wide strings: UTF-16 to UTF-8 and back, handheld paths to host paths, and wide formatting.
#include <cstdarg>
#include <cstdio>
#include <string>

#include "harness.h"

// Converts text between UTF-16 and UTF-8 one code point at a time; malformed input turns into
// U+FFFD instead of failing the call. The narrowing stops at a NUL or at the given length,
// whichever comes first, and gives an empty string for null, while the widening runs over the
// whole string. Paths are narrowed and then have their separators swapped. The formatter uses both
// directions: it gathers its whole result as UTF-8 and widens it once at the end. Nothing is
// shared between calls.
std::string PlatformToUtf8(const WCHAR* text, size_t length) {
    std::string out;
    if (!text) return out;
    for (size_t i = 0; i < length && text[i] != 0; i++) {
        uint32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            // Each half carries 10 bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            // The extra increment below keeps the low half from being read again as a lone
            // surrogate.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            i++;
        } else if (c >= 0xD800 && c < 0xE000) {
            c = 0xFFFD;  // a lone surrogate
        }
        if (c < 0x80) {
            out += (char)c;
        } else if (c < 0x800) {
            out += (char)(0xC0 | (c >> 6));
            out += (char)(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += (char)(0xE0 | (c >> 12));
            out += (char)(0x80 | ((c >> 6) & 0x3F));
            out += (char)(0x80 | (c & 0x3F));
        } else {
            out += (char)(0xF0 | (c >> 18));
            out += (char)(0x80 | ((c >> 12) & 0x3F));
            out += (char)(0x80 | ((c >> 6) & 0x3F));
            out += (char)(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// The lead byte settles how many continuation bytes follow and which of its own bits belong to the
// value; each continuation byte then adds six more.
std::u16string PlatformToUtf16(const std::string& text) {
    std::u16string out;
    size_t i = 0;
    while (i < text.size()) {
        unsigned char b = (unsigned char)text[i];
        uint32_t c;
        int extra;
        if (b < 0x80) {
            c = b;
            extra = 0;
        } else if ((b & 0xE0) == 0xC0) {
            c = b & 0x1F;
            extra = 1;
        } else if ((b & 0xF0) == 0xE0) {
            c = b & 0x0F;
            extra = 2;
        } else if ((b & 0xF8) == 0xF0) {
            c = b & 0x07;
            extra = 3;
        } else {
            out += u'\uFFFD';
            i++;
            continue;
        }
        bool ok = true;
        for (int k = 1; k <= extra; k++) {
            // The bounds test comes first, so a sequence cut off by the end of the text counts as
            // malformed and nothing past the end is read.
            if (i + k >= text.size() || ((unsigned char)text[i + k] & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            c = (c << 6) | ((unsigned char)text[i + k] & 0x3F);
        }
        if (!ok) {
            // Only the lead byte is given up, so the bytes after it are decoded afresh: C3 41
            // becomes U+FFFD followed by 'A'.
            out += u'\uFFFD';
            i++;
            continue;
        }
        i += extra + 1;
        if (c >= 0x10000) {
            // The reverse of the pairing above: 0x1F600 leaves 0xF600, which splits into D83D and
            // DE00.
            c -= 0x10000;
            out += (char16_t)(0xD800 + (c >> 10));
            out += (char16_t)(0xDC00 + (c & 0x3FF));
        } else {
            out += (char16_t)c;
        }
    }
    return out;
}

std::string PlatformHostPath(const WCHAR* path) {
    std::string p = PlatformToUtf8(path);
    // Swapping single bytes is enough, because no byte of a multi-byte UTF-8 sequence can equal a
    // backslash.
    for (char& c : p)
        if (c == '\\') c = '/';
    return p;
}

// The count is in UTF-16 units and includes the terminator. Longer output is cut, and the return
// value is the number of units stored, not the length it would have needed.
int swprintf16(WCHAR* buffer, size_t count, const WCHAR* format, ...) {
    if (!buffer || count == 0) return 0;
    std::string out;
    va_list args;
    va_start(args, format);
    for (size_t i = 0; format && format[i] != 0; i++) {
        if (format[i] != u'%') {
            out += PlatformToUtf8(&format[i], 1);
            continue;
        }
        // Collect one conversion: flags, width, precision, length, type.
        std::string spec = "%";
        size_t j = i + 1;
        while (format[j] != 0 && std::string("-+ #0").find((char)format[j]) != std::string::npos)
            spec += (char)format[j++];
        while (format[j] >= u'0' && format[j] <= u'9') spec += (char)format[j++];
        if (format[j] == u'.') {
            spec += (char)format[j++];
            while (format[j] >= u'0' && format[j] <= u'9') spec += (char)format[j++];
        }
        bool isLong = false;
        // An h is dropped, since a short argument arrives as an int anyway.
        while (format[j] == u'l' || format[j] == u'h') {
            if (format[j] == u'l') isLong = true;
            j++;
        }
        char type = format[j] < 128 ? (char)format[j] : '?';
        char piece[512];
        piece[0] = 0;
        switch (type) {
            case 'd':
            case 'i':
                // The rebuilt specification must agree with the type read by va_arg, so "%5ld"
                // takes a long and "%5d" an int.
                spec += isLong ? "ld" : "d";
                if (isLong)
                    snprintf(piece, sizeof piece, spec.c_str(), va_arg(args, long));
                else
                    snprintf(piece, sizeof piece, spec.c_str(), va_arg(args, int));
                break;
            case 'u':
            case 'x':
            case 'X':
                spec += isLong ? "l" : "";
                spec += type;
                if (isLong)
                    snprintf(piece, sizeof piece, spec.c_str(), va_arg(args, unsigned long));
                else
                    snprintf(piece, sizeof piece, spec.c_str(), va_arg(args, unsigned int));
                break;
            case 'f':
            case 'g':
            case 'e':
                spec += type;
                snprintf(piece, sizeof piece, spec.c_str(), va_arg(args, double));
                break;
            case 'c': {
                WCHAR c = (WCHAR)va_arg(args, int);
                out += PlatformToUtf8(&c, 1);
                break;
            }
            case 's':
                out += PlatformToUtf8(va_arg(args, const WCHAR*));
                break;
            case '%':
                out += '%';
                break;
            default:
                // An unknown conversion is copied as it stands.
                out += spec;
                if (format[j] != 0) out += PlatformToUtf8(&format[j], 1);
                break;
        }
        out += piece;
        // The format ended inside a conversion; going on would step the index past its terminator.
        if (format[j] == 0) break;
        i = j;
    }
    va_end(args);
    std::u16string wide = PlatformToUtf16(out);
    // With a count of 4, "hello" is stored as "hel" plus the terminator, and 3 is returned.
    size_t n = wide.size() < count - 1 ? wide.size() : count - 1;
    for (size_t k = 0; k < n; k++) buffer[k] = wide[k];
    buffer[n] = 0;
    return (int)n;
}
