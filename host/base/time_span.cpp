/*
 * Turns written times into ticks and cuts a run down to a span. SpanSink passes on the span's
 * frames and sets a flag at its end; SpanEnd polls that flag at each Pump and throws ProgramExit,
 * so the sink must outlive it.
 */
#include "host/base/time_span.h"

namespace host {

namespace {

// Microseconds to ticks (25.175 a microsecond), rounded up.
pc::Ticks TicksFromMicroseconds(std::int64_t micro) {
  // Whole seconds are converted apart from the rest to keep the products small. Adding 999,999
  // rounds up: one microsecond gives 26 ticks.
  return micro / 1'000'000 * pc::kTicksPerSecond + (micro % 1'000'000 * pc::kTicksPerSecond + 999'999) / 1'000'000;
}

}  // namespace

std::optional<pc::Ticks> ParseTime(std::string_view text) {
  const auto micro = ParseTimeMicroseconds(text);
  if (!micro) return std::nullopt;
  return TicksFromMicroseconds(*micro);
}

std::optional<StartPoint> ParseStartPoint(std::string_view text) {
  const auto point = ParseTimeAndPart(text);
  if (!point) return std::nullopt;
  return StartPoint{point->part, TicksFromMicroseconds(point->microseconds)};
}

std::string TimeText(pc::Ticks t, int decimals, Rounding rounding) {
  const bool negative = t < 0;
  const pc::Ticks magnitude = negative ? -t : t;
  const std::int64_t micro =
      magnitude / pc::kTicksPerSecond * 1'000'000 + magnitude % pc::kTicksPerSecond * 1'000'000 / pc::kTicksPerSecond;
  return FormatTime(negative ? -micro : micro, decimals, rounding);
}

void SpanSink::OnFrame(const pc::Frame& frame) {
  if (span_.Shows(frame.retrace)) {
    for (pc::FrameSink* sink : sinks_) sink->OnFrame(frame);
  }
  // Set after the frame was passed on, so the last one is not lost; >= also ends the span when
  // that exact retrace brought no frame.
  if (const auto last = span_.LastRetrace(); last && frame.retrace >= *last) over_ = true;
}

void SpanSink::OnDisplayOff() {
  for (pc::FrameSink* sink : sinks_) sink->OnDisplayOff();
}

SpanEnd::SpanEnd(TimeSpan span, const SpanSink* sink, pc::EventSource* inner) : sink_(sink), inner_(inner) {
  if (const auto last = span.LastRetrace()) give_up_at_ = pc::CompositionTime(*last) + pc::kTicksPerFrame;
}

void SpanEnd::Pump(pc::Machine& machine) {
  if (inner_) inner_->Pump(machine);
  if (sink_->over() || (give_up_at_ && machine.clock().Now() >= *give_up_at_)) throw pc::ProgramExit{0};
}

}  // namespace host
