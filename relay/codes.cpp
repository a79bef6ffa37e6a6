// Room codes and seat tokens: drawn from the system's cryptographic generator, read back leniently.
#include "codes.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr char kCodeAlphabet[] = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
constexpr size_t kCodeLetters = 10;

// The value of a typed letter in the alphabet, or -1.
int CodeLetterValue(char c) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c == 'I' || c == 'L') c = '1';
    if (c == 'O') c = '0';
    for (int i = 0; i < 32; ++i) {
        if (kCodeAlphabet[i] == c) return i;
    }
    return -1;
}

}  // namespace

void DrawRandomBytes(uint8_t* out, size_t count) {
    size_t done = 0;
    while (done < count) {
        ssize_t got = getrandom(out + done, count - done, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            std::perror("glissara-relay: getrandom");
            std::abort();
        }
        done += static_cast<size_t>(got);
    }
}

std::string DrawRoomCode() {
    uint8_t bytes[kCodeLetters];
    DrawRandomBytes(bytes, sizeof bytes);
    std::string code;
    for (size_t i = 0; i < kCodeLetters; ++i) {
        if (i == 5) code += '-';
        // 256 is a multiple of 32: the low five bits are uniform.
        code += kCodeAlphabet[bytes[i] & 31];
    }
    return code;
}

bool CanonicalRoomCode(std::string_view text, std::string& canonical) {
    // The dash may be left out, but only the dash in the middle is a dash.
    if (text.size() == kCodeLetters + 1 && text[5] != '-') return false;
    std::string letters;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text.size() == kCodeLetters + 1 && i == 5) continue;
        int value = CodeLetterValue(text[i]);
        if (value < 0) return false;
        letters += kCodeAlphabet[value];
    }
    if (letters.size() != kCodeLetters) return false;
    canonical = letters.substr(0, 5) + "-" + letters.substr(5);
    return true;
}

std::string DrawSeatToken() {
    uint8_t bytes[16];
    DrawRandomBytes(bytes, sizeof bytes);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string token;
    for (uint8_t b : bytes) {
        token += kHex[b >> 4];
        token += kHex[b & 15];
    }
    return token;
}

bool TokensEqual(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    unsigned char difference = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    }
    return difference == 0;
}
