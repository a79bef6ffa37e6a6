// Float text: the exact value of a float divided out digit by digit in big integers, and a
// number's digits scaled in double precision, whose error is far below half a float's step (so
// nine digits of a float always find it again).
#include "codec/float_text.h"

#include <cmath>
#include <cstring>

namespace {

// An unsigned integer of up to 256 bits, least significant word first.
struct Big {
    uint32_t w[8];
};

Big Small(uint32_t v) {
    Big b{};
    b.w[0] = v;
    return b;
}

void Times(Big* b, uint32_t k) {
    uint64_t carry = 0;
    for (uint32_t& word : b->w) {
        uint64_t v = (uint64_t)word * k + carry;
        word = (uint32_t)v;
        carry = v >> 32;
    }
}

void ShiftLeft(Big* b, int bits) {
    for (; bits >= 32; bits -= 32) {
        for (int i = 7; i > 0; i--) b->w[i] = b->w[i - 1];
        b->w[0] = 0;
    }
    if (bits == 0) return;
    for (int i = 7; i > 0; i--) b->w[i] = b->w[i] << bits | b->w[i - 1] >> (32 - bits);
    b->w[0] <<= bits;
}

int Compare(const Big& a, const Big& b) {
    for (int i = 7; i >= 0; i--) {
        if (a.w[i] != b.w[i]) return a.w[i] < b.w[i] ? -1 : 1;
    }
    return 0;
}

void Minus(Big* a, const Big& b) {
    uint64_t borrow = 0;
    for (int i = 0; i < 8; i++) {
        uint64_t v = (uint64_t)a->w[i] - b.w[i] - borrow;
        a->w[i] = (uint32_t)v;
        borrow = v >> 63;
    }
}

void Put(char* out, int* n, char c) { out[(*n)++] = c; }

// The float's first nine significant digits, cut (not rounded), with value = 0.d1d2... * 10^(decimal
// + 1); *rest says how the value beyond the ninth digit compares with half a ninth-digit unit
// (-1, 0, 1), *restZero whether there is any.
void CutDigits(float magnitude, char digits[9], int* decimal, int* rest, bool* restZero) {
    uint32_t bits;
    std::memcpy(&bits, &magnitude, 4);
    uint32_t exponent = bits >> 23 & 0xFF, fraction = bits & 0x7FFFFF;
    // magnitude = mantissa * 2^power exactly, as the ratio num / den.
    uint32_t mantissa = exponent ? fraction | 0x800000 : fraction;
    int power = (exponent ? (int)exponent : 1) - 150;
    Big num = Small(mantissa), den = Small(1);
    if (power > 0) ShiftLeft(&num, power);
    if (power < 0) ShiftLeft(&den, -power);
    // Scaled into [1, 10): magnitude = num / den * 10^decimal.
    *decimal = 0;
    Big tenDen = den;
    Times(&tenDen, 10);
    while (Compare(num, tenDen) >= 0) {
        den = tenDen;
        Times(&tenDen, 10);
        (*decimal)++;
    }
    while (Compare(num, den) < 0) {
        Times(&num, 10);
        (*decimal)--;
    }
    for (int i = 0; i < 9; i++) {
        int d = 0;
        while (Compare(num, den) >= 0) {
            Minus(&num, den);
            d++;
        }
        digits[i] = (char)('0' + d);
        if (i < 8) Times(&num, 10);
    }
    *restZero = Compare(num, Small(0)) == 0;
    Big twice = num;
    Times(&twice, 2);
    *rest = Compare(twice, den);
}

// The text of the cut digits rounded to nearest (ties to even) at `count` significant digits.
int RoundedText(bool negative, const char cut[9], int decimal, int rest, bool restZero, int count, char* out) {
    char digits[9];
    std::memcpy(digits, cut, 9);
    bool up;
    if (count == 9) {
        up = rest > 0 || (rest == 0 && (digits[8] - '0') % 2 == 1);
    } else {
        bool beyond = !restZero;
        for (int i = count + 1; i < 9; i++) beyond = beyond || digits[i] != '0';
        char first = digits[count];
        up = first > '5' || (first == '5' && (beyond || (digits[count - 1] - '0') % 2 == 1));
    }
    if (up) {
        int i = count - 1;
        while (i >= 0 && digits[i] == '9') digits[i--] = '0';
        if (i >= 0) {
            digits[i]++;
        } else {
            digits[0] = '1';
            decimal++;
        }
    }
    while (count > 1 && digits[count - 1] == '0') count--;

    int n = 0;
    if (negative) Put(out, &n, '-');
    if (decimal >= 0 && decimal < 9) {
        for (int i = 0; i <= decimal; i++) Put(out, &n, i < count ? digits[i] : '0');
        if (count > decimal + 1) {
            Put(out, &n, '.');
            for (int i = decimal + 1; i < count; i++) Put(out, &n, digits[i]);
        }
    } else if (decimal < 0 && decimal >= -5) {
        Put(out, &n, '0');
        Put(out, &n, '.');
        for (int i = 0; i < -decimal - 1; i++) Put(out, &n, '0');
        for (int i = 0; i < count; i++) Put(out, &n, digits[i]);
    } else {
        Put(out, &n, digits[0]);
        if (count > 1) {
            Put(out, &n, '.');
            for (int i = 1; i < count; i++) Put(out, &n, digits[i]);
        }
        Put(out, &n, 'e');
        if (decimal < 0) Put(out, &n, '-');
        int e = decimal < 0 ? -decimal : decimal;
        if (e >= 10) Put(out, &n, (char)('0' + e / 10));
        Put(out, &n, (char)('0' + e % 10));
    }
    out[n] = 0;
    return n;
}

}  // namespace

int FloatToText(float value, char* out) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    bool negative = bits >> 31 != 0;
    if ((bits & 0x7FFFFFFF) == 0) {
        std::memcpy(out, negative ? "-0" : "0", negative ? 3 : 2);
        return negative ? 2 : 1;
    }
    char digits[9];
    int decimal, rest;
    bool restZero;
    CutDigits(std::fabs(value), digits, &decimal, &rest, &restZero);
    // The fewest digits that read back to the value (nine always do); written without an
    // exponent, a whole part is written whole rather than padded with zeros.
    for (int count = decimal >= 0 && decimal < 9 ? decimal + 1 : 1; count < 9; count++) {
        int n = RoundedText(negative, digits, decimal, rest, restZero, count, out);
        float back;
        if (TextToFloat(out, (size_t)n, &back) && std::memcmp(&back, &value, 4) == 0) return n;
    }
    return RoundedText(negative, digits, decimal, rest, restZero, 9, out);
}

int TextToFloat(const char* text, size_t length, float* out) {
    size_t i = 0;
    bool negative = i < length && text[i] == '-';
    if (negative) i++;
    uint64_t mantissa = 0;
    int kept = 0;
    int64_t decimal = 0;  // value = mantissa * 10^decimal
    bool point = false;
    for (; i < length && text[i] != 'e' && text[i] != 'E'; i++) {
        if (text[i] == '.') {
            point = true;
            continue;
        }
        int d = text[i] - '0';
        if (kept == 0 && d == 0) {
            if (point) decimal--;
            continue;
        }
        if (kept < 19) {
            mantissa = mantissa * 10 + (uint64_t)d;
            kept++;
            if (point) decimal--;
        } else if (!point) {
            decimal++;
        }
    }
    if (i < length) {
        i++;
        bool down = i < length && text[i] == '-';
        if (i < length && (text[i] == '-' || text[i] == '+')) i++;
        int64_t e = 0;
        for (; i < length; i++) {
            if (e < 100000) e = e * 10 + (text[i] - '0');
        }
        decimal += down ? -e : e;
    }
    double v = 0.0;
    if (mantissa != 0) {
        // Far outside the floats either way: beyond the largest, or nearer 0 than the smallest.
        if (decimal + kept > 40) return 0;
        if (decimal + kept >= -50) {
            v = (double)mantissa;
            double scale = 1.0;
            for (int64_t k = decimal < 0 ? -decimal : decimal; k > 0; k--) scale *= 10.0;
            v = decimal < 0 ? v / scale : v * scale;
        }
    }
    float f = (float)(negative ? -v : v);
    if (!std::isfinite(f)) return 0;
    *out = f;
    return 1;
}
