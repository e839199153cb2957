// The angle tables must come out the same everywhere, so nothing here depends on the
// width of long double: the angle is rounded exactly as an 80-bit x87 evaluation would
// round it, and sine and cosine are computed in double-double (about 106 bits), far more
// than is needed to truncate 65536 x sin to the right integer.
#include "common/lookup_tables.h"

#include <cmath>
#include <cstdint>

namespace {

// --- double-double arithmetic ---------------------------------------------------------
struct DD {
  double hi, lo;
};

DD TwoSum(double a, double b) {
  const double s = a + b;
  const double v = s - a;
  return {s, (a - (s - v)) + (b - v)};
}
DD QuickTwoSum(double a, double b) {
  const double s = a + b;
  return {s, b - (s - a)};
}
DD Add(DD a, DD b) {
  DD s = TwoSum(a.hi, b.hi);
  DD t = TwoSum(a.lo, b.lo);
  s.lo += t.hi;
  s = QuickTwoSum(s.hi, s.lo);
  s.lo += t.lo;
  return QuickTwoSum(s.hi, s.lo);
}
DD Neg(DD a) { return {-a.hi, -a.lo}; }
DD Mul(DD a, DD b) {
  const double p = a.hi * b.hi;
  const double e = std::fma(a.hi, b.hi, -p);
  return QuickTwoSum(p, e + (a.hi * b.lo + a.lo * b.hi));
}
DD MulD(DD a, double b) { return Mul(a, {b, 0.0}); }
DD DivD(DD a, double b) {
  const double q1 = a.hi / b;
  DD r = Add(a, Neg(MulD({q1, 0.0}, b)));
  const double q2 = r.hi / b;
  r = Add(r, Neg(MulD({q2, 0.0}, b)));
  const double q3 = r.hi / b;
  return Add(QuickTwoSum(q1, q2), {q3, 0.0});
}

// pi / 2 to about 160 bits, as three doubles.
constexpr double kHalfPi1 = 0x1.921fb54442d18p+0;
constexpr double kHalfPi2 = 0x1.1a62633145c07p-54;
constexpr double kHalfPi3 = -0x1.f1976b7ed8fbcp-110;

// sin and cos of r, |r| <= pi / 4, by their Taylor series.
DD SinSeries(DD r) {
  const DD r2 = Mul(r, r);
  DD term = r;
  DD sum = r;
  for (int k = 1; k < 20; ++k) {
    term = DivD(Mul(term, Neg(r2)), static_cast<double>((2 * k) * (2 * k + 1)));
    sum = Add(sum, term);
  }
  return sum;
}
DD CosSeries(DD r) {
  const DD r2 = Mul(r, r);
  DD term = {1.0, 0.0};
  DD sum = term;
  for (int k = 1; k < 20; ++k) {
    term = DivD(Mul(term, Neg(r2)), static_cast<double>((2 * k - 1) * (2 * k)));
    sum = Add(sum, term);
  }
  return sum;
}

// x = quadrant x pi / 2 + r with |r| <= pi / 4.
DD Reduce(double x, int* quadrant) {
  const double k = std::nearbyint(x / kHalfPi1);
  *quadrant = static_cast<int>(((static_cast<long long>(k) % 4) + 4) % 4);
  DD r = {x, 0.0};
  r = Add(r, Neg(MulD({kHalfPi1, 0.0}, k)));
  r = Add(r, Neg(MulD({kHalfPi2, 0.0}, k)));
  r = Add(r, Neg(MulD({kHalfPi3, 0.0}, k)));
  return r;
}

DD Sin(double x) {
  int q;
  const DD r = Reduce(x, &q);
  switch (q) {
    case 0: return SinSeries(r);
    case 1: return CosSeries(r);
    case 2: return Neg(SinSeries(r));
    default: return Neg(CosSeries(r));
  }
}

DD Cos(double x) {
  int q;
  const DD r = Reduce(x, &q);
  switch (q) {
    case 0: return CosSeries(r);
    case 1: return Neg(SinSeries(r));
    case 2: return Neg(CosSeries(r));
    default: return SinSeries(r);
  }
}

std::int32_t TruncateTowardZero(DD v) {
  double t = std::trunc(v.hi);
  if (t == v.hi) {  // hi is whole: the low part decides which side of it the value lies
    if (v.lo < 0 && v.hi > 0) t -= 1;
    if (v.lo > 0 && v.hi < 0) t += 1;
    if (v.hi == 0 && v.lo != 0) t = 0;
  }
  return static_cast<std::int32_t>(static_cast<std::int64_t>(t));
}

}  // namespace

double ShortPiRadians(int units, int units_per_degree) {
  if (units == 0) return 0.0;
  constexpr double kShortPi = 3.14159265;
  int exponent;
  const double fraction = std::frexp(kShortPi, &exponent);  // kShortPi = fraction x 2^exponent
  const auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
  exponent -= 53;
  if (units_per_degree == 2) exponent -= 1;
  const bool negative = units < 0;
  const auto magnitude = static_cast<std::uint64_t>(negative ? -static_cast<std::int64_t>(units) : units);
  const unsigned __int128 product = static_cast<unsigned __int128>(magnitude) * mantissa;  // exact

  // Quotient product / 180 with a 64-bit significand, rounded to nearest even.
  int shift = 0;
  while ((product << shift) / 180 < (static_cast<unsigned __int128>(1) << 63)) ++shift;
  const unsigned __int128 numerator = product << shift;
  unsigned __int128 q = numerator / 180;
  const unsigned __int128 rem = numerator % 180;
  if (2 * rem > 180 || (2 * rem == 180 && (q & 1))) ++q;
  int q_exponent = exponent - shift;
  if (q >> 64) {
    q >>= 1;
    ++q_exponent;
  }
  // Then to a double's 53 bits, again to nearest even.
  auto q64 = static_cast<std::uint64_t>(q);
  std::uint64_t q53 = q64 >> 11;
  const std::uint64_t low = q64 & 0x7FF;
  if (low > 0x400 || (low == 0x400 && (q53 & 1))) ++q53;
  const double value = std::ldexp(static_cast<double>(q53), q_exponent + 11);
  return negative ? -value : value;
}

std::int32_t TruncatedScaledSine(double x, double scale) { return TruncateTowardZero(MulD(Sin(x), scale)); }
std::int32_t TruncatedScaledCosine(double x, double scale) { return TruncateTowardZero(MulD(Cos(x), scale)); }

void BuildLookupTables(Fixedpoint* cosine, Fixedpoint* sine) {
  for (int i = 0; i < kAngleSteps; ++i) {
    const double theta = ShortPiRadians(i, 2);
    cosine[i] = TruncatedScaledCosine(theta, 65536.0);
    sine[i] = TruncatedScaledSine(theta, 65536.0);
  }
}
