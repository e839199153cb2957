// The cutting of the show into segments: as the parts parse their --start and --duration
// back, the segments show every retrace of the span exactly once, in order.
#include "retrace/show_plan.h"

#include <gtest/gtest.h>

#include <map>

#include "host/base/time_span.h"

namespace {

using retrace::PartLength;
using retrace::ShowSpan;

constexpr pc::Ticks kSecond = pc::kTicksPerSecond;

struct PlanCase {
  const char* name;
  std::vector<PartLength> parts;
  ShowSpan span;
  std::int64_t segment_retraces;
  // Retraces each part plays, [from, to), as an unbroken run of the span would.
  std::map<int, std::pair<std::int64_t, std::int64_t>> played;
  int jobs = 0;  // the processes the last segments are shortened for
};
void PrintTo(const PlanCase& c, std::ostream* os) { *os << c.name; }

class Plan : public testing::TestWithParam<PlanCase> {};

TEST_P(Plan, ShowsEveryRetraceOfTheSpanOnceAsThePartsParseTheTimes) {
  const PlanCase& c = GetParam();
  const retrace::ShowPlan plan = retrace::PlanShow(c.parts, c.span, c.segment_retraces, c.jobs);
  std::map<int, std::vector<std::int64_t>> shown;
  std::int64_t covered = 0;
  int last_part = -1;
  for (const retrace::Segment& s : plan.segments) {
    EXPECT_GE(s.part, last_part) << "segments in the show's order";
    last_part = s.part;
    // What the part's process makes of its options.
    host::TimeSpan span;
    span.start = *host::ParseTime(retrace::TimeArgument(s.start));
    if (s.duration) span.length = *host::ParseTime(retrace::TimeArgument(*s.duration));
    const std::int64_t length = c.parts[s.part].retraces;
    for (std::int64_t r = 0; r < length; ++r) {
      if (span.Shows(r)) shown[s.part].push_back(r);
    }
    if (s.duration) {
      EXPECT_LE(s.retraces, c.segment_retraces);
    }
    covered += s.retraces;
  }
  EXPECT_EQ(covered, plan.retraces);
  for (int part = 0; part < static_cast<int>(c.parts.size()); ++part) {
    SCOPED_TRACE(testing::Message() << "part " << part);
    std::vector<std::int64_t> want;
    if (const auto it = c.played.find(part); it != c.played.end()) {
      for (std::int64_t r = it->second.first; r < it->second.second; ++r) want.push_back(r);
    }
    EXPECT_EQ(shown[part], want);
  }
  // The show's numbering: each part after the ones before, played or not.
  std::int64_t frames = 0, retraces = 0;
  for (std::size_t i = 0; i < c.parts.size(); ++i) {
    EXPECT_EQ(plan.frame_offset[i], frames);
    EXPECT_EQ(plan.retrace_offset[i], retraces);
    frames += c.parts[i].frames;
    retraces += c.parts[i].retraces;
  }
}

const std::vector<PartLength> kTwo = {{800, 1000}, {500, 700}};

INSTANTIATE_TEST_SUITE_P(
    Cases, Plan,
    testing::Values(
        PlanCase{"whole_show", kTwo, {}, 300, {{0, {0, 1000}}, {1, {0, 700}}}},
        PlanCase{"segments_longer_than_the_parts", kTwo, {}, 5000, {{0, {0, 1000}}, {1, {0, 700}}}},
        PlanCase{"one_retrace_a_segment", {{3, 4}}, {}, 1, {{0, {0, 4}}}},
        // 10 s into the first part is retrace 600 (599.4 rounded up).
        PlanCase{"from_a_point_in_a_part", kTwo, {0, 10 * kSecond, {}, {}}, 150, {{0, {600, 1000}}, {1, {0, 700}}}},
        PlanCase{"from_the_second_part", kTwo, {1, 0, {}, {}}, 300, {{1, {0, 700}}}},
        // 20 s of the show is 1198.8 retraces: 198.8 into the second part.
        PlanCase{"counted_from_the_shows_start", kTwo, {0, 0, 20 * kSecond, {}}, 256, {{1, {199, 700}}}},
        // 12.5 s from 5 s (retrace 299.7) ends at 17.5 s, retrace 1048.98 of the show.
        PlanCase{"for_a_while_across_parts", kTwo, {0, 5 * kSecond, {}, 12 * kSecond + kSecond / 2}, 128,
                 {{0, {300, 1000}}, {1, {0, 49}}}},
        PlanCase{"for_a_while_inside_a_segment", kTwo, {0, 0, {}, kSecond / 10}, 300, {{0, {0, 6}}}},
        PlanCase{"last_segments_shortened_for_four_processes", {{3000, 3000}, {500, 700}}, {}, 600,
                 {{0, {0, 3000}}, {1, {0, 700}}}, 4},
        PlanCase{"shortened_from_a_point_for_a_while", kTwo, {0, 5 * kSecond, {}, 12 * kSecond + kSecond / 2}, 500,
                 {{0, {300, 1000}}, {1, {0, 49}}}, 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SegmentLength, TheLastOnesShortenSoThatTheProcessesEndTogether) {
  const std::int64_t two_s = 2 * kSecond / pc::kTicksPerFrame;
  const retrace::ShowPlan plan = retrace::PlanShow({{6000, 6000}}, {}, 600, 4);
  ASSERT_GT(plan.segments.size(), 10u);
  // Full length while a quarter of what is left is longer; then never longer than the
  // one before, and none under two seconds but the part's last.
  EXPECT_EQ(plan.segments.front().retraces, 600);
  for (std::size_t i = 1; i < plan.segments.size(); ++i) {
    const retrace::Segment& s = plan.segments[i];
    EXPECT_LE(s.retraces, plan.segments[i - 1].retraces) << "segment " << i;
    if (i + 1 < plan.segments.size()) {
      EXPECT_GE(s.retraces, two_s) << "segment " << i;
    }
  }
  EXPECT_LT(plan.segments[plan.segments.size() - 2].retraces, 600 / 4);
  // Without processes to share among, every segment is as long as asked.
  const retrace::ShowPlan even = retrace::PlanShow({{6000, 6000}}, {}, 600);
  EXPECT_EQ(even.segments.size(), 10u);
}

TEST(SegmentLength, AboutEightAProcessAndNeverUnderFiveSecondsOrOverAMinute) {
  const std::int64_t five_s = 5 * kSecond / pc::kTicksPerFrame, minute = 60 * kSecond / pc::kTicksPerFrame;
  EXPECT_EQ(retrace::SegmentRetraces(15'000, 15), five_s);
  EXPECT_EQ(retrace::SegmentRetraces(15'000, 2), 937);
  EXPECT_EQ(retrace::SegmentRetraces(1'000'000, 1), minute);
}

}  // namespace
