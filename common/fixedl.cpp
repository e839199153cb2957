/*
 * Multiplies and divides 16.16 numbers through 64-bit intermediates, so the full product and the
 * scaled dividend exist before the result is narrowed to 32 bits.
 */
#include "common/fixedl.h"

#include <limits>

Fixedpoint FixedMul(Fixedpoint a, Fixedpoint b) {
  const std::int64_t product = static_cast<std::int64_t>(a) * b;
  return static_cast<Fixedpoint>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(product >> 16)));
}

Fixedpoint FixedDiv(Fixedpoint a, Fixedpoint b) {
  const std::int64_t dividend = static_cast<std::int64_t>(a) * 65536;
  if (b == 0) {
    if (a == 0) return 0;
    return a > 0 ? std::numeric_limits<Fixedpoint>::max() : std::numeric_limits<Fixedpoint>::min();
  }
  const std::int64_t quotient = dividend / b;  // truncates toward zero
  // Dividing 0x10000 by 1 gives 0x100000000, too big for 32 bits, so 0x7FFFFFFF is returned.
  if (quotient > std::numeric_limits<Fixedpoint>::max()) return std::numeric_limits<Fixedpoint>::max();
  if (quotient < std::numeric_limits<Fixedpoint>::min()) return std::numeric_limits<Fixedpoint>::min();
  return static_cast<Fixedpoint>(quotient);
}
