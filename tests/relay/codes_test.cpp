// Room codes and seat tokens: the canonical form read back, what is drawn, and the comparison.
#include <gtest/gtest.h>

#include <set>

#include "codes.h"

// Checks reading, drawing and comparing in turn. A table of typed codes pins what
// CanonicalRoomCode accepts, 2000 codes from DrawRoomCode are then read back through it, and last
// TokensEqual is given a drawn token beside altered copies.
TEST(RelayCodes, TypedCodesReadBackCanonically) {
    struct Case {
        const char* typed;
        const char* canonical;  // nullptr: refused
    };
    const Case cases[] = {
        {"7K3QD-W9X2M", "7K3QD-W9X2M"},
        {"7k3qd-w9x2m", "7K3QD-W9X2M"},
        {"7K3QDW9X2M", "7K3QD-W9X2M"},
        {"ILOio-lLOO0", "11010-11000"},
        {"7K3QD-W9X2", nullptr},      // nine letters
        {"7K3QD-W9X2MM", nullptr},    // eleven
        {"7K3Q-DW9X2M", nullptr},     // the dash elsewhere
        {"7K3QD_W9X2M", nullptr},     // not a dash
        {"7K3QU-W9X2M", nullptr},     // U is not in the alphabet
        {"7K3QD--9X2M", nullptr},
        {"", nullptr},
        {"7K3QD W9X2M", nullptr},
    };
    for (const Case& c : cases) {
        std::string out = "unchanged";
        bool ok = CanonicalRoomCode(c.typed, out);
        EXPECT_EQ(ok, c.canonical != nullptr) << c.typed;
        if (c.canonical) {
            EXPECT_EQ(out, c.canonical) << c.typed;
        }
    }
}

TEST(RelayCodes, DrawnCodesAndTokensAreWellFormedAndDiffer) {
    std::set<std::string> codes, tokens;
    std::set<char> letters;
    for (int i = 0; i < 2000; ++i) {
        std::string code = DrawRoomCode();
        ASSERT_EQ(code.size(), 11u);
        ASSERT_EQ(code[5], '-');
        std::string back;
        ASSERT_TRUE(CanonicalRoomCode(code, back));
        // Equality here means a drawn code is already in canonical form, not merely accepted.
        EXPECT_EQ(back, code);
        for (char c : code) letters.insert(c);
        codes.insert(code);
        std::string token = DrawSeatToken();
        ASSERT_EQ(token.size(), 32u);
        for (char c : token) ASSERT_TRUE((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')) << token;
        tokens.insert(token);
    }
    // A set keeps one copy of equal strings, so a single repeated draw would leave fewer than
    // 2000.
    EXPECT_EQ(codes.size(), 2000u);
    EXPECT_EQ(tokens.size(), 2000u);
    // 22000 letters drawn: every one of the 32 and the dash appears.
    EXPECT_EQ(letters.size(), 33u);
}

TEST(RelayCodes, TokensCompareWhole) {
    std::string token = DrawSeatToken();
    EXPECT_TRUE(TokensEqual(token, token));
    std::string last = token;
    // Picking 1 when the character is already 0 ensures the copy differs, whatever was drawn.
    last.back() = last.back() == '0' ? '1' : '0';
    EXPECT_FALSE(TokensEqual(token, last));
    std::string first = token;
    first[0] = first[0] == '0' ? '1' : '0';
    EXPECT_FALSE(TokensEqual(token, first));
    // A proper prefix and, below, a longer string must fail too: comparing only the shared length
    // would accept both.
    EXPECT_FALSE(TokensEqual(token, token.substr(0, 31)));
    EXPECT_FALSE(TokensEqual(token, ""));
    EXPECT_FALSE(TokensEqual(token, token + "0"));
}
