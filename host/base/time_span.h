// Playing a run from a moment and for a while: which frames are shown or captured, and
// when the run is over. Display time is the start of a frame's retrace (n x T), the
// time_us column of the frame log.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/base/time_notation.h"
#include "pc/frame.h"
#include "pc/machine.h"
#include "pc/timing.h"

namespace host {

// A time as a user writes it ("40", "12.5", "1:10", "1:10.5"; host/base/time_notation.h)
// as dot-clock ticks, rounded up, so that "from 40 s" never takes a frame before 40 s.
std::optional<pc::Ticks> ParseTime(std::string_view text);

// "TIME" or "PART@TIME".
struct StartPoint {
  std::string part;  // empty: counted from the start of what is played
  pc::Ticks at = 0;
};
std::optional<StartPoint> ParseStartPoint(std::string_view text);

// Ticks in the one notation ("1:10.5"). Rounded down, a moment printed with three decimals
// reads back (ParseTime, FirstRetraceFrom) as the same retrace.
std::string TimeText(pc::Ticks t, int decimals, Rounding rounding = Rounding::kDown);
// A length in a message, to the hundredth and never longer than it is: "1:22.35".
inline std::string LengthText(pc::Ticks t) { return TimeText(t, 2); }

// The first retrace whose display time is at or after `t`.
constexpr std::int64_t FirstRetraceFrom(pc::Ticks t) {
  return t <= 0 ? 0 : (t + pc::kTicksPerFrame - 1) / pc::kTicksPerFrame;
}

struct TimeSpan {
  pc::Ticks start = 0;
  std::optional<pc::Ticks> length;  // none: to the end of the run

  bool Shows(std::int64_t retrace) const {
    const pc::Ticks t = pc::RetraceStart(retrace);
    return t >= start && (!length || t < start + *length);
  }
  // The last retrace shown; none without a length.
  std::optional<std::int64_t> LastRetrace() const {
    if (!length) return std::nullopt;
    return FirstRetraceFrom(start + *length) - 1;
  }
  bool IsWhole() const { return start == 0 && !length; }
};

// Passes on the frames of the span to its sinks (with the frame numbers of the unbroken
// run), and remembers when the span is over.
class SpanSink final : public pc::FrameSink {
 public:
  SpanSink(TimeSpan span, std::vector<pc::FrameSink*> sinks) : span_(span), sinks_(std::move(sinks)) {}
  void OnFrame(const pc::Frame& frame) override;
  void OnDisplayOff() override;
  bool over() const { return over_; }

 private:
  TimeSpan span_;
  std::vector<pc::FrameSink*> sinks_;
  bool over_ = false;
};

// Ends the run (status 0, captures finished) once the span's last frame is out.
class SpanEnd final : public pc::EventSource {
 public:
  SpanEnd(TimeSpan span, const SpanSink* sink, pc::EventSource* inner);
  void Pump(pc::Machine& machine) override;

 private:
  const SpanSink* sink_;
  pc::EventSource* inner_;
  std::optional<pc::Ticks> give_up_at_;  // past the last frame even when none came
};

}  // namespace host
