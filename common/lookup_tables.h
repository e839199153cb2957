// Sine and cosine tables in half-degree steps (720 to the full turn), as 16.16 numbers.
#pragma once

#include "common/fixedl.h"

inline constexpr int kAngleSteps = 720;

// Fills cosine[0..719] and sine[0..719]. Entry i is the exact truncation toward zero of
// 65536 x cos(theta) (sin), where theta is i x 360 / 720 x 3.14159265 / 180 evaluated in
// 64-bit-significand precision and rounded to a double. The arithmetic is done in
// double-double, so the tables are identical on every platform.
void BuildLookupTables(Fixedpoint* cosine, Fixedpoint* sine);

// The double nearest to the extended-precision value of i x 360 / 720 x 3.14159265 / 180.
double TableAngle(int i);
// 65536 x sin(x) (or cos) truncated toward zero, exactly, for a double x in [0, 2 pi).
// The same evaluation also serves the car sequence's sine.
std::int32_t TruncatedScaledSine(double x, double scale);
std::int32_t TruncatedScaledCosine(double x, double scale);
