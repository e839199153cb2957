// Sine and cosine tables in half-degree steps (720 to the full turn), as 16.16 numbers.
#pragma once

#include <cstdint>

#include "common/fixedl.h"

inline constexpr int kAngleSteps = 720;

// Fills cosine[0..719] and sine[0..719]. Entry i is the exact truncation toward zero of
// 65536 x cos(theta) (sin), where theta is i x 360 / 720 x 3.14159265 / 180 evaluated in
// 64-bit-significand precision and rounded to a double. The arithmetic is done in
// double-double, so the tables are identical on every platform.
void BuildLookupTables(Fixedpoint* cosine, Fixedpoint* sine);

// units / units_per_degree x 3.14159265 / 180 (units_per_degree 1 or 2): the product is exact in
// a 64-bit significand, the quotient is rounded to 64 bits and then to a double.
double ShortPiRadians(int units, int units_per_degree);
// scale x sin(x) (cos(x)) truncated toward zero, exactly, for |x| up to a few turns.
std::int32_t TruncatedScaledSine(double x, double scale);
std::int32_t TruncatedScaledCosine(double x, double scale);
