// The tool reads numbers the same way in every build: what the installed tool's C++ library
// takes as a decimal, and nothing else.
#include <gtest/gtest.h>

#include <optional>

#include "tools/retrace-data/decimal.h"

namespace rdata {
namespace {

struct DecimalCase {
  const char* text;
  std::optional<double> value;
};

TEST(Decimal, ReadsDecimalsAndRefusesTheRest) {
  const DecimalCase cases[] = {
      {"0", 0.0},        {"1.5", 1.5},    {"-2", -2.0},     {"1e3", 1000.0}, {"2.5E-1", 0.25},
      {".5", 0.5},       {"5.", 5.0},     {"-0.125", -0.125}, {"1e+2", 100.0},
      {"", std::nullopt}, {"-", std::nullopt}, {".", std::nullopt}, {"+1", std::nullopt},
      {" 1", std::nullopt}, {"1 ", std::nullopt}, {"0x10", std::nullopt}, {"1e", std::nullopt},
      {"1.2.3", std::nullopt}, {"nan", std::nullopt}, {"inf", std::nullopt}, {"1,5", std::nullopt},
      {"1e400", std::nullopt}, {"1e-400", std::nullopt}, {"12abc", std::nullopt},
  };
  for (const DecimalCase& c : cases) {
    EXPECT_EQ(ParseDecimal(c.text), c.value) << "'" << c.text << "'";
  }
}

}  // namespace
}  // namespace rdata
