/*
 * Checks 16.16 fixed-point arithmetic and the sine and cosine tables to the last bit. Products and
 * quotients come from rows of two operands and the exact result. The table tests share one pair of
 * arrays, filled once, and compare them with chosen constants and with values recomputed in long
 * double. The recomputing tests skip themselves where long double is too narrow.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "common/fixedl.h"
#include "common/lookup_tables.h"

namespace {

struct BinaryCase {
  Fixedpoint a, b, expected;
};

class FixedMulCase : public ::testing::TestWithParam<BinaryCase> {};
TEST_P(FixedMulCase, Product) {
  EXPECT_EQ(FixedMul(GetParam().a, GetParam().b), GetParam().expected);
}
// The expected value is the full product shifted down 16 bits and cut to 32, so 0x7FFF0000 times
// 0x20000 gives 0xFFFE0000, a negative number.
INSTANTIATE_TEST_SUITE_P(
    Fixed, FixedMulCase,
    ::testing::Values(BinaryCase{0x10000, 12345678, 12345678}, BinaryCase{0x10000, -7, -7},
                      BinaryCase{0x8000, 0x8000, 0x4000},
                      BinaryCase{-1, 1, -1},  // rounds toward minus infinity
                      BinaryCase{1, 1, 0}, BinaryCase{-1, 0x8000, -1},
                      BinaryCase{0x1000000, 0x1000000, 0},  // 256 x 256 wraps
                      BinaryCase{0x7FFF0000, 0x20000, static_cast<Fixedpoint>(0xFFFE0000)}));

class FixedDivCase : public ::testing::TestWithParam<BinaryCase> {};
TEST_P(FixedDivCase, Quotient) {
  EXPECT_EQ(FixedDiv(GetParam().a, GetParam().b), GetParam().expected);
}
// The expected value is a * 65536 / b. 0x40000000 over 1 would be 2^46, so it clamps to the
// maximum; over a zero divisor the sign of a picks the limit.
INSTANTIATE_TEST_SUITE_P(
    Fixed, FixedDivCase,
    ::testing::Values(BinaryCase{0x10000, 0x20000, 0x8000}, BinaryCase{0x30000, 0x20000, 0x18000},
                      BinaryCase{-1, 0x20000, 0},  // truncates toward zero
                      BinaryCase{-0x30000, 0x20000, -0x18000},
                      // Outside the contract, saturated instead of trapping:
                      BinaryCase{0x10000, 0, std::numeric_limits<Fixedpoint>::max()},
                      BinaryCase{-0x10000, 0, std::numeric_limits<Fixedpoint>::min()}, BinaryCase{0, 0, 0},
                      BinaryCase{0x40000000, 1, std::numeric_limits<Fixedpoint>::max()},
                      BinaryCase{std::numeric_limits<Fixedpoint>::min(), -1, std::numeric_limits<Fixedpoint>::max()},
                      BinaryCase{0x40000000, -1, std::numeric_limits<Fixedpoint>::min()}));

TEST(Fixed, IntegerPartRoundsDown) {
  EXPECT_EQ(FixedInt(static_cast<Fixedpoint>(0xFFFF8000)), -1);  // -0.5
  EXPECT_EQ(FixedInt(0x18000), 1);
  EXPECT_EQ(IntToFixed(-1), static_cast<Fixedpoint>(0xFFFF0000));
}

class LookupTables : public ::testing::Test {
 protected:
  // Runs once before the suite's first test, so the arrays it fills must be static.
  static void SetUpTestSuite() { BuildLookupTables(cosine, sine); }
  static Fixedpoint cosine[720];
  static Fixedpoint sine[720];
};
Fixedpoint LookupTables::cosine[720];
Fixedpoint LookupTables::sine[720];

TEST_F(LookupTables, TellingEntries) {
  struct Entry {
    int i, cos, sin;
  };
  // Entries are half a degree apart. Index 180 is 90 degrees, yet its sine is 65535: 3.14159265 is
  // slightly short of pi, so the sine stays just below 1 and truncates.
  for (const Entry e : {Entry{0, 65536, 0}, Entry{1, 65533, 571}, Entry{2, 65526, 1143}, Entry{60, 56755, 32767},
                        Entry{90, 46340, 46340}, Entry{120, 32768, 56755}, Entry{180, 0, 65535},
                        Entry{240, -32767, 56755}, Entry{270, -46340, 46340}, Entry{360, -65535, 0},
                        Entry{450, -46340, -46340}, Entry{540, 0, -65535}, Entry{600, 32767, -56755},
                        Entry{719, 65533, -571}}) {
    EXPECT_EQ(cosine[e.i], e.cos) << "cosine[" << e.i << "]";
    EXPECT_EQ(sine[e.i], e.sin) << "sine[" << e.i << "]";
  }
}

TEST_F(LookupTables, EveryEntryIsTheTruncationOfTheExtendedPrecisionValue) {
  if (std::numeric_limits<long double>::digits < 64) GTEST_SKIP() << "long double has no 64-bit significand here";
  for (int i = 0; i < 720; ++i) {
    // The leading cast keeps the whole chain in long double, so the angle is rounded to double
    // just once, on the next line.
    const long double x = static_cast<long double>(i) * 360.0f / 720.0f * 3.14159265 / 180.0f;
    const double theta = static_cast<double>(x);
    EXPECT_EQ(ShortPiRadians(i, 2), theta) << i;
    // The long double overloads matter: at index 180 the sine is about 1 - 1.6e-18, which a double
    // would round to 1, giving 65536.
    const auto c = static_cast<long long>(std::cos(static_cast<long double>(theta)) * 65536.0L);
    const auto s = static_cast<long long>(std::sin(static_cast<long double>(theta)) * 65536.0L);
    EXPECT_EQ(cosine[i], static_cast<Fixedpoint>(c)) << i;
    EXPECT_EQ(sine[i], static_cast<Fixedpoint>(s)) << i;
  }
}

TEST(ShortPi, WholeDegreesRoundLikeTheExtendedEvaluation) {
  if (std::numeric_limits<long double>::digits < 64) GTEST_SKIP() << "long double has no 64-bit significand here";
  for (int n = -360; n <= 360; ++n) {
    // With a divisor of 1, n counts whole degrees; the table test passes 2 for half degrees.
    const double x = static_cast<double>(static_cast<long double>(n) * 3.14159265 / 180.0);
    EXPECT_EQ(ShortPiRadians(n, 1), x) << n;
  }
  EXPECT_EQ(TruncatedScaledSine(ShortPiRadians(90, 1), 1500.0 * 65536.0), 98303999);  // just under 1500.0
  EXPECT_EQ(TruncatedScaledSine(0.0, 1500.0 * 65536.0), 0);
}

}  // namespace
