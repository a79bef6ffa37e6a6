// Distance, safe truncation, the rotation-frame wrap and the delivery-line end.
#include "rules/sheet_math.h"

#include <cmath>

// Pure float helpers for the sheet: each result depends on the arguments alone.
float Distance(float a, float b) {
    float sum = a * a + b * b;
    return (float)std::sqrt((double)sum);
}

int32_t TruncToInt(float value) {
    if (!(value == value)) return 0;
    // Casting a float outside the int32_t range is undefined, so both ends are tested first.
    if (value >= 2147483648.0f) return INT32_MAX;
    if (value < -2147483648.0f) return INT32_MIN;
    return (int32_t)value;
}

float WrapSpinFrame(float spinFrame) {
    // The excess is dropped, not carried: 61.5 gives 0, and -2 gives 59.9.
    if ((double)spinFrame > 59.9) return 0.0f;
    if ((double)spinFrame < 0.0) return 59.9f;
    return spinFrame;
}

float LineEndXForAim(float aimX, float aimY) {
    float slope = (aimX - 119.0f) / (aimY - 467.0f);
    float across = slope * 1509.0f;
    return 119.0f + across;
}
