// The headless show cut into pieces that record side by side: each part's span of the
// show is split into segments of whole retraces, each played by a process of its own
// with --start and --duration, which show exactly the unbroken run's frames of that span.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pc/timing.h"

namespace retrace {

struct ShowSpan {
  int part = 0;                       // where the show starts
  pc::Ticks at = 0;                   // in that part
  std::optional<pc::Ticks> show_at;   // counted from the show's start instead
  std::optional<pc::Ticks> duration;  // of display time
};

// A part as its unbroken run shows it.
struct PartLength {
  std::int64_t frames = 0;
  std::int64_t retraces = 0;  // to the end of its last frame
};

struct Segment {
  int part = 0;
  pc::Ticks start = 0;                // --start, in the part
  std::optional<pc::Ticks> duration;  // --duration; none: to the part's end
  std::int64_t retraces = 0;          // how many retraces it covers, for progress
};

struct ShowPlan {
  std::vector<Segment> segments;  // in the show's order
  // Where each part begins in the show's frame count and time line.
  std::vector<std::int64_t> frame_offset, retrace_offset;
  std::int64_t retraces = 0;      // of every segment together
};

// Splits what `span` plays of the parts into segments of at most `segment_retraces`;
// with `jobs` processes recording them, the last ones get shorter (each at most what is
// left over the processes, down to two seconds), so that the processes end together.
// Segments meet between two retraces, so that the rounding of their times in seconds
// can never give a frame to two of them or to none.
ShowPlan PlanShow(const std::vector<PartLength>& parts, const ShowSpan& span, std::int64_t segment_retraces,
                  int jobs = 0);

// A segment length that keeps `jobs` processes busy to the end: about eight segments a
// process, so that the last ones end close together, and none shorter than five seconds
// (each starts an encoder) or longer than a minute.
std::int64_t SegmentRetraces(std::int64_t show_retraces, int jobs);

// A time as --start and --duration take it ("1:10.500000"), exact to the microsecond and
// rounded up, as the parts parse it back.
std::string TimeArgument(pc::Ticks t);

}  // namespace retrace
