// The one time notation: what is read, what is refused, what is printed, and that a
// frame's moment printed and read back is that frame.
#include <gtest/gtest.h>

#include <cstring>

#include "host/base/time_notation.h"
#include "host/base/time_span.h"

namespace {

constexpr std::int64_t kSecond = 1'000'000;

TEST(TimeNotation, ReadsSecondsAndMinutesWithOrWithoutAPart) {
  struct Case {
    const char* text;
    std::optional<std::int64_t> micro;
    const char* part;
  };
  const Case cases[] = {
      {"0", 0, ""},
      {"70", 70 * kSecond, ""},
      {"70.5", 70 * kSecond + 500'000, ""},
      {".5", 500'000, ""},
      {"12.3456789", std::nullopt, ""},  // seven decimals
      {"1:10", 70 * kSecond, ""},
      {"1:10.5", 70 * kSecond + 500'000, ""},
      {"0:00.000001", 1, ""},
      {"75:00", 75 * 60 * kSecond, ""},
      {"facets@0:10", 10 * kSecond, "facets"},
      {"facets@12.5", 12 * kSecond + 500'000, "facets"},
      {"1:60", std::nullopt, ""},   // seconds below 60
      {"1:5", std::nullopt, ""},    // two digits of seconds
      {":10", std::nullopt, ""},
      {"1:", std::nullopt, ""},
      {"1:10:00", std::nullopt, ""},
      {"1.5:10", std::nullopt, ""},
      {"-1", std::nullopt, ""},
      {"1e3", std::nullopt, ""},
      {"", std::nullopt, ""},
      {"@10", std::nullopt, ""},
      {"10.", std::nullopt, ""},
      {"1000000", 1'000'000 * kSecond, ""},
      {"1000001", std::nullopt, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto point = host::ParseTimeAndPart(c.text);
    ASSERT_EQ(point.has_value(), c.micro.has_value());
    if (!point) continue;
    EXPECT_EQ(point->microseconds, *c.micro);
    EXPECT_EQ(point->part, c.part);
  }
}

TEST(TimeNotation, PrintsMinutesAndSeconds) {
  EXPECT_EQ(host::FormatTime(0, 0), "0:00");
  EXPECT_EQ(host::FormatTime(70 * kSecond + 999'999, 0), "1:10");
  EXPECT_EQ(host::FormatTime(70 * kSecond + 999'999, 0, host::Rounding::kNearest), "1:11");
  EXPECT_EQ(host::FormatTime(253 * kSecond, 0), "4:13");
  EXPECT_EQ(host::FormatTime(70 * kSecond + 500'000, 1), "1:10.5");
  EXPECT_EQ(host::FormatTime(21 * kSecond + 271'999, 3), "0:21.271");
  EXPECT_EQ(host::FormatTime(4500 * kSecond, 0), "75:00");
  EXPECT_EQ(host::FormatTime(-5 * kSecond, 0), "-0:05");
  // What is printed reads back.
  for (const std::int64_t t : {std::int64_t{0}, 70 * kSecond + 500'000, 4500 * kSecond + 123'456})
    EXPECT_EQ(host::ParseTimeMicroseconds(host::FormatTime(t, 6)), t);
}

// A frame's moment, printed to the millisecond, reads back as that frame: the notation a
// link or a message gives leads back to the frame it names.
TEST(TimeNotation, AFramesMomentReadsBackAsThatFrame) {
  for (std::int64_t retrace = 0; retrace < 40'000; retrace += 7) {
    const auto ticks = host::ParseTime(host::TimeText(pc::RetraceStart(retrace), 3));
    ASSERT_TRUE(ticks);
    ASSERT_EQ(host::FirstRetraceFrom(*ticks), retrace) << host::TimeText(pc::RetraceStart(retrace), 3);
  }
}

TEST(TimeNotation, TheCEntryForThePage) {
  char part[8];
  EXPECT_EQ(retrace_parse_time("facets@1:10.5", part, sizeof part), 70 * kSecond + 500'000);
  EXPECT_STREQ(part, "facets");
  EXPECT_EQ(retrace_parse_time("epilogue@1", part, 4), kSecond);
  EXPECT_STREQ(part, "epi");  // cut to fit, always ended
  EXPECT_EQ(retrace_parse_time("1:10", nullptr, 0), 70 * kSecond);
  EXPECT_EQ(retrace_parse_time("facets@1", nullptr, 0), -1);  // a part where none may be
  EXPECT_EQ(retrace_parse_time("1:99", part, sizeof part), -1);
  EXPECT_EQ(retrace_parse_time(nullptr, part, sizeof part), -1);
  EXPECT_EQ(retrace_time_part_length("facets@1:10"), 6);
  EXPECT_EQ(retrace_time_part_length("1:10"), 0);
  EXPECT_EQ(retrace_time_part_length("facets@1:99"), -1);
  char text[16];
  EXPECT_EQ(retrace_format_time(70 * kSecond + 500'000, 1, text, sizeof text), 6);
  EXPECT_STREQ(text, "1:10.5");
  EXPECT_EQ(retrace_format_time(70 * kSecond, 0, text, 4), -1);  // "1:10" needs five bytes
  EXPECT_EQ(retrace_format_time(1e300, 0, text, sizeof text), -1);
  EXPECT_STREQ(retrace_time_text(21 * kSecond + 271'999, 3), "0:21.271");
  EXPECT_STREQ(retrace_time_text(1e300, 3), "");
  // A million seconds in microseconds, exact as a double.
  EXPECT_EQ(retrace_parse_time("1000000", nullptr, 0), 1e12);
}

}  // namespace
