// The kept online seat's file: written and read back, and every file that is not wholly one refused.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "online/online_seat.h"

namespace {

// As an array this also counts the terminating NUL, so sizeof kGood is 113 for 112 characters of
// text.
const char kGood[] =
    "glissara seat 1\nroom 7K3QD-W9X2M\nseat 0\ntoken 0123456789abcdef0123456789abcdef\nrelay ws://relay.example:8787/ws\n";

// The length goes along with the pointer, so a NUL inside the text reaches the parser instead of
// ending the input early.
int Read(const std::string& text, OnlineSeatRecord* out) { return ReadOnlineSeat(text.data(), text.size(), out); }

// Swaps the first match only. A pattern missing from kGood fails the test, so no case can slip by
// with the text unaltered.
std::string With(const std::string& from, const std::string& to) {
    std::string text = kGood;
    size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
}

}  // namespace

TEST(OnlineSeat, TheFileReadsBackAsWrittenAndAnythingElseIsRefused) {
    OnlineSeatRecord seat{};
    ASSERT_EQ(Read(kGood, &seat), 1);
    EXPECT_STREQ(seat.room, "7K3QD-W9X2M");
    EXPECT_EQ(seat.seat, 0);
    EXPECT_STREQ(seat.token, "0123456789abcdef0123456789abcdef");
    EXPECT_STREQ(seat.relayUrl, "ws://relay.example:8787/ws");
    char text[512];
    size_t n = FormatOnlineSeat(seat, text, sizeof text);
    EXPECT_EQ(std::string(text, n), kGood);
    // Forty bytes hold exactly the first three lines (16 + 17 + 7), yet the result is 0, not a
    // partial length.
    EXPECT_EQ(FormatOnlineSeat(seat, text, 40), 0u);

    // Each entry breaks one thing, so a refusal points at one rule; "seat 2" and "seat -1" sit
    // just outside the seats 0 and 1.
    const std::string refused[] = {
        "",
        std::string(kGood).substr(0, sizeof kGood - 2),  // the last line cut short
        std::string(kGood) + "more\n",
        With("glissara seat 1", "glissara seat 2"),
        With("7K3QD-W9X2M", "7k3qd-w9x2m"),  // a code as typed, not as the relay gave it
        With("7K3QD-W9X2M", "7K3QD-W9X2"),
        With("seat 0", "seat 2"),
        With("seat 0", "seat -1"),
        With("0123456789abcdef0123456789abcdef", "0123456789ABCDEF0123456789abcdef"),
        With("0123456789abcdef0123456789abcdef", "0123456789abcdef0123456789abcde"),
        With("ws://relay.example:8787/ws", "ws://relay example/ws"),
        With("relay ws", "relay\tws"),
        With("room ", "room  "),
        With("\nseat", "\r\nseat"),
        std::string("glissara seat 1\0\n", 17),
    };
    // Only the return value is checked, not what a refused read leaves in seat.
    for (const std::string& text : refused) EXPECT_EQ(Read(text, &seat), 0) << text;
}
