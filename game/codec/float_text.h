// Floats as decimal text and back without the C library's formatting, so that every platform
// writes the same digits: the fewest significant digits (nine at most), rounded exactly, that
// read back to the same float.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int kFloatTextLength = 24;  // enough for any float's text and its terminator

// A finite float's text in JSON's number syntax ("0.1", "-0", "1.40129846e-45"); its length.
int FloatToText(float value, char* out);

// The float nearest a number in JSON's syntax (already checked): 0 when it is beyond the largest
// float. Digits after the nineteenth significant one are not looked at.
int TextToFloat(const char* text, size_t length, float* out);
