// Room codes and seat tokens: drawn from the system's cryptographic generator, read back leniently.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Fills the buffer from getrandom(2); aborts the program if the system cannot supply randomness,
// since a guessable code or token would let strangers into a room.
void DrawRandomBytes(uint8_t* out, size_t count);

// Ten characters of the 32-letter alphabet (50 bits), written XXXXX-XXXXX.
std::string DrawRoomCode();

// The canonical form of a code a person typed: case-insensitive, with or without the dash, I and L
// read as 1, O as 0. False when it is not a code.
bool CanonicalRoomCode(std::string_view text, std::string& canonical);

// 32 lowercase hexadecimal digits (128 bits).
std::string DrawSeatToken();

// Compares in time that depends only on the lengths, so a token cannot be guessed byte by byte.
bool TokensEqual(std::string_view a, std::string_view b);
