#include "retrace/show_plan.h"

#include <algorithm>
#include <cstdio>

#include "host/base/time_span.h"

namespace retrace {

namespace {

constexpr pc::Ticks kFrame = pc::kTicksPerFrame;

// The middle of the retrace before `retrace`: where two segments meet.
pc::Ticks MeetingPoint(std::int64_t retrace) { return retrace * kFrame - kFrame / 2; }

// The shortest the last segments become: two seconds (each starts a process and an encoder).
constexpr std::int64_t kShortestLastSegments = 2 * pc::kTicksPerSecond / kFrame;

}  // namespace

std::string TimeArgument(pc::Ticks t) {
  const std::int64_t us = t / pc::kTicksPerSecond * 1'000'000 +
                          (t % pc::kTicksPerSecond * 1'000'000 + pc::kTicksPerSecond - 1) / pc::kTicksPerSecond;
  return host::FormatTime(us, 6);
}

std::int64_t SegmentRetraces(std::int64_t show_retraces, int jobs) {
  const std::int64_t shortest = 5 * pc::kTicksPerSecond / kFrame, longest = 60 * pc::kTicksPerSecond / kFrame;
  return std::clamp<std::int64_t>(show_retraces / (8 * std::max(1, jobs)), shortest, longest);
}

ShowPlan PlanShow(const std::vector<PartLength>& parts, const ShowSpan& span, std::int64_t segment_retraces,
                  int jobs) {
  ShowPlan plan;
  const int count = static_cast<int>(parts.size());
  std::int64_t frames = 0, retraces = 0;
  for (const PartLength& p : parts) {
    plan.frame_offset.push_back(frames);
    plan.retrace_offset.push_back(retraces);
    frames += p.frames;
    retraces += p.retraces;
  }
  // Where the show starts: in a part, or counted from the show's start.
  int part = std::clamp(span.part, 0, std::max(0, count - 1));
  pc::Ticks at = span.at;
  if (span.show_at) {
    at = *span.show_at;
    part = 0;
    while (part + 1 < count && at >= parts[part].retraces * kFrame) {
      at -= parts[part].retraces * kFrame;
      ++part;
    }
  }
  // What each part plays: from `from`, its retraces [first, end), until `until`.
  struct Played {
    int part;
    pc::Ticks from;
    std::optional<pc::Ticks> until;
    std::int64_t first, end;
  };
  std::vector<Played> played;
  std::int64_t left_retraces = 0;
  std::optional<pc::Ticks> left = span.duration;
  for (int i = part; i < count; ++i) {
    if (left && *left <= 0) break;
    const pc::Ticks length = parts[i].retraces * kFrame;
    const pc::Ticks from = i == part ? at : 0;
    if (from >= length && i != part) continue;
    const std::optional<pc::Ticks> until = left ? std::optional<pc::Ticks>(from + *left) : std::nullopt;
    if (left) *left -= std::max<pc::Ticks>(0, length - from);
    // The last segment runs on to the part's own end (or the span's), so that a part
    // longer than its length plays the same.
    const std::int64_t first = host::FirstRetraceFrom(from);
    std::int64_t end = parts[i].retraces;
    if (until) end = std::min(end, host::FirstRetraceFrom(*until));
    played.push_back({i, from, until, first, end});
    left_retraces += std::max<std::int64_t>(0, end - first);
  }
  segment_retraces = std::max<std::int64_t>(1, segment_retraces);
  for (const Played& p : played) {
    std::int64_t a = p.first;
    do {
      // Near the end, a segment is at most the share of a process of what is left, so
      // that the processes run out of work together rather than one by one.
      std::int64_t length = segment_retraces;
      if (jobs > 0) length = std::min(length, std::max(kShortestLastSegments, left_retraces / jobs));
      const std::int64_t b = std::min(p.end, a + length);
      Segment s;
      s.part = p.part;
      s.start = a == p.first ? p.from : MeetingPoint(a);
      if (b < p.end) s.duration = MeetingPoint(b) - s.start;
      else if (p.until) s.duration = *p.until - s.start;
      s.retraces = std::max<std::int64_t>(0, b - a);
      plan.retraces += s.retraces;
      left_retraces -= s.retraces;
      plan.segments.push_back(s);
      a = b;
    } while (a < p.end);
  }
  return plan;
}

}  // namespace retrace
