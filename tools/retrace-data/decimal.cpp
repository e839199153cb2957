/*
 * Turns text into a double in two steps: a hand-written scan accepts or refuses the whole text,
 * and only then does strtod compute the value, so forms strtod alone would take, such as "inf" or
 * "0x10", do not reach it.
 */
#include "tools/retrace-data/decimal.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

namespace rdata {

namespace {

bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// True when `text` is wholly of the form -?(digits[.digits*]|.digits)([eE][+-]?digits)?.
bool WellFormed(std::string_view text) {
  std::size_t i = 0;
  if (i < text.size() && text[i] == '-') i++;
  std::size_t digits = 0;
  while (i < text.size() && IsDigit(text[i])) i++, digits++;
  if (i < text.size() && text[i] == '.') {
    i++;
    while (i < text.size() && IsDigit(text[i])) i++, digits++;
  }
  // Digits on both sides of the point count together: "5." and ".5" pass, "-" and "." stop here.
  if (digits == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    i++;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) i++;
    std::size_t exponent = 0;
    while (i < text.size() && IsDigit(text[i])) i++, exponent++;
    if (exponent == 0) return false;
  }
  return i == text.size();
}

}  // namespace

std::optional<double> ParseDecimal(std::string_view text) {
  if (!WellFormed(text)) return std::nullopt;
  // The tool never sets a locale, so strtod reads '.' as the point.
  const std::string copy(text);
  // strtod does not clear errno on success, so a stale ERANGE would refuse a good number.
  errno = 0;
  const double value = std::strtod(copy.c_str(), nullptr);
  if (errno == ERANGE || !std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace rdata
