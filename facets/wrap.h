// The machine's integer arithmetic where it differs from C++'s: sums of 16.16 numbers
// and of 16-bit screen values wrap around instead of overflowing.
#pragma once

#include <cstdint>

#include "common/fixedl.h"

namespace facets {

constexpr Fixedpoint FixAdd(Fixedpoint a, Fixedpoint b) {
  return static_cast<Fixedpoint>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
constexpr Fixedpoint FixSub(Fixedpoint a, Fixedpoint b) {
  return static_cast<Fixedpoint>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}
constexpr Fixedpoint FixNeg(Fixedpoint a) { return FixSub(0, a); }

constexpr std::int16_t Add16(std::int32_t a, std::int32_t b) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(a + b));
}

}  // namespace facets
