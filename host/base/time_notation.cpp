/*
 * Converts between written times and whole microseconds. ParseTimeAndPart cuts off an optional
 * part name and hands the rest to ParseTimeMicroseconds, which splits at the colon and leaves the
 * seconds to SecondsPart; a failure in either comes back as nullopt. FormatTime goes the other way
 * in integer arithmetic, so no floating-point rounding reaches the text. The C functions wrap both
 * directions and turn failure into -1 or an empty string.
 */
#include "host/base/time_notation.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace host {

namespace {

constexpr std::int64_t kMicrosecondsPerSecond = 1'000'000;
constexpr std::int64_t kLongest = 1'000'000;  // seconds

// True for an empty text as well, so callers test for emptiness themselves.
bool AllDigits(std::string_view text) {
  for (const char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// Checks neither digits nor overflow; callers first limit the length and run AllDigits.
std::int64_t DigitsValue(std::string_view digits) {
  std::int64_t value = 0;
  for (const char c : digits) value = value * 10 + (c - '0');
  return value;
}

// "SS" or "SS.ffffff" as whole seconds and microseconds; `two_digits` asks for exactly two
// digits of seconds (after a colon).
std::optional<std::int64_t> SecondsPart(std::string_view text, bool two_digits) {
  const auto dot = text.find('.');
  const std::string_view whole = text.substr(0, dot);
  const std::string_view fraction = dot == std::string_view::npos ? std::string_view{} : text.substr(dot + 1);
  // With the next two tests this accepts ".5" as half a second but refuses "5.", "." and, after a
  // colon, ".5" or "5".
  if (dot != std::string_view::npos && fraction.empty()) return std::nullopt;
  if (whole.empty() && (two_digits || fraction.empty())) return std::nullopt;
  if (two_digits && whole.size() != 2) return std::nullopt;
  if (whole.size() > 7 || fraction.size() > 6 || !AllDigits(whole) || !AllDigits(fraction)) return std::nullopt;
  const std::int64_t seconds = DigitsValue(whole);
  if (two_digits && seconds >= 60) return std::nullopt;
  std::int64_t micro = 0;
  // Pads the fraction with zeros on the right to six digits: "5" gives 500000 and "05" gives 50000
  // microseconds.
  for (std::size_t i = 0; i < 6; ++i) micro = micro * 10 + (i < fraction.size() ? fraction[i] - '0' : 0);
  return seconds * kMicrosecondsPerSecond + micro;
}

}  // namespace

std::optional<std::int64_t> ParseTimeMicroseconds(std::string_view text) {
  std::optional<std::int64_t> result;
  if (const auto colon = text.find(':'); colon == std::string_view::npos) {
    result = SecondsPart(text, false);
  } else {
    const std::string_view minutes = text.substr(0, colon);
    // Five digits are enough for the limit below, and 99999 minutes in microseconds is far from
    // overflowing.
    if (minutes.empty() || minutes.size() > 5 || !AllDigits(minutes)) return std::nullopt;
    const auto seconds = SecondsPart(text.substr(colon + 1), true);
    if (!seconds) return std::nullopt;
    result = DigitsValue(minutes) * 60 * kMicrosecondsPerSecond + *seconds;
  }
  // The limit itself is allowed: "1000000" and "16666:40" both pass, "1000000.000001" does not.
  if (!result || *result > kLongest * kMicrosecondsPerSecond) return std::nullopt;
  return result;
}

std::optional<TimeAndPart> ParseTimeAndPart(std::string_view text) {
  TimeAndPart point;
  // Splits at the first '@', so a second one falls into the time and makes it invalid.
  if (const auto at = text.find('@'); at != std::string_view::npos) {
    point.part = std::string(text.substr(0, at));
    if (point.part.empty()) return std::nullopt;
    text = text.substr(at + 1);
  }
  const auto micro = ParseTimeMicroseconds(text);
  if (!micro) return std::nullopt;
  point.microseconds = *micro;
  return point;
}

std::string FormatTime(std::int64_t microseconds, int decimals, Rounding rounding) {
  if (decimals < 0) decimals = 0;
  if (decimals > 6) decimals = 6;
  const bool negative = microseconds < 0;
  // Negated as unsigned, which is defined even for the lowest 64-bit value.
  std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(microseconds) : static_cast<std::uint64_t>(microseconds);
  std::uint64_t unit = 1;
  for (int i = decimals; i < 6; ++i) unit *= 10;  // microseconds in the last digit printed
  // Rounding acts on the magnitude, so kDown goes towards zero and halves go away from it. It
  // comes before the split into minutes and seconds so that a carry reaches both: 59,999,600 with
  // three decimals has unit 1000, becomes 60000 units and prints 1:00.000, not 0:60.000.
  if (rounding == Rounding::kNearest) magnitude += unit / 2;
  const std::uint64_t units = magnitude / unit;
  std::uint64_t per_second = 1;
  for (int i = 0; i < decimals; ++i) per_second *= 10;
  const std::uint64_t seconds = units / per_second;
  char text[48];
  int n = std::snprintf(text, sizeof text, "%s%llu:%02llu", negative ? "-" : "",
                        static_cast<unsigned long long>(seconds / 60), static_cast<unsigned long long>(seconds % 60));
  if (decimals > 0)
    std::snprintf(text + n, sizeof text - static_cast<std::size_t>(n), ".%0*llu", decimals,
                  static_cast<unsigned long long>(units % per_second));
  return text;
}

}  // namespace host

extern "C" double retrace_parse_time(const char* text, char* part, int part_size) {
  // Tested first, because making a string_view from a null pointer is undefined.
  if (text == nullptr) return -1;
  const auto point = host::ParseTimeAndPart(text);
  if (!point) return -1;
  const auto micro = static_cast<double>(point->microseconds);
  if (part == nullptr || part_size <= 0) return point->part.empty() ? micro : -1;
  // One byte is kept back for the terminator; with part_size 1 nothing is copied and the part
  // reads "".
  const std::size_t n = std::min(point->part.size(), static_cast<std::size_t>(part_size - 1));
  std::memcpy(part, point->part.data(), n);
  part[n] = '\0';
  return micro;
}

extern "C" int retrace_time_part_length(const char* text) {
  if (text == nullptr) return -1;
  const auto point = host::ParseTimeAndPart(text);
  return point ? static_cast<int>(point->part.size()) : -1;
}

extern "C" int retrace_format_time(double microseconds, int decimals, char* out, int size) {
  if (out == nullptr || size <= 0) return -1;
  // Within the notation's million seconds, and whole.
  if (!(microseconds > -1e12 && microseconds < 1e12)) return -1;
  // The range test above is false for NaN too, so this cast is defined; it drops any fraction.
  const std::string text = host::FormatTime(static_cast<std::int64_t>(microseconds), decimals);
  // The terminator needs room as well: "0:00" takes a size of 5.
  if (text.size() + 1 > static_cast<std::size_t>(size)) {
    out[0] = '\0';
    return -1;
  }
  std::memcpy(out, text.c_str(), text.size() + 1);
  return static_cast<int>(text.size());
}

extern "C" const char* retrace_time_text(double microseconds, int decimals) {
  // One buffer per thread, so a call on another thread leaves this text alone.
  static thread_local char text[48];
  if (retrace_format_time(microseconds, decimals, text, sizeof text) < 0) text[0] = '\0';
  return text;
}
