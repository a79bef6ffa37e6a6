// Small arithmetic of the sheet shared by the motion, contact, scoring and computer rules.
#pragma once

#include <cstdint>

// Square root of a * a + b * b: the sum in single precision, the root in double, the result
// back to single.
float Distance(float a, float b);

// Truncation toward zero for drawing and for the whole-pixel rules; defined for every float
// (NaN gives 0, values beyond the int range give its ends).
int32_t TruncToInt(float value);

// Keeps a rotation frame within 0 to 59.9 (compared in double precision).
float WrapSpinFrame(float spinFrame);

// x of the steering point on row 1976 of the straight line from (119, 467) through the aim point,
// in single precision and in this order: the quotient, then the product, then the sum.
float LineEndXForAim(float aimX, float aimY);
