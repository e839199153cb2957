// 16.16 fixed-point numbers: raw 0x10000 is 1.0; the integer part is the high word
// (an arithmetic shift right by 16, so it rounds toward minus infinity).
#pragma once

#include <cstdint>

using Fixedpoint = std::int32_t;

// floor(a * b / 65536), wrapping to 32 bits.
Fixedpoint FixedMul(Fixedpoint a, Fixedpoint b);
// (a * 65536) / b truncated toward zero. A zero divisor or a quotient outside the 32-bit
// range saturates to the largest value of the quotient's sign instead of trapping.
Fixedpoint FixedDiv(Fixedpoint a, Fixedpoint b);

// Integer part (high 16 bits) of a fixed-point number.
constexpr std::int16_t FixedInt(Fixedpoint v) { return static_cast<std::int16_t>(v >> 16); }
// A whole number as a fixed-point number.
constexpr Fixedpoint IntToFixed(std::int32_t v) {
  return static_cast<Fixedpoint>(static_cast<std::uint32_t>(v) << 16);
}
