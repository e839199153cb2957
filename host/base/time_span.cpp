#include "host/base/time_span.h"

#include <charconv>

namespace host {

std::optional<pc::Ticks> ParseSeconds(std::string_view text) {
  const auto dot = text.find('.');
  const std::string_view whole = text.substr(0, dot);
  const std::string_view fraction = dot == std::string_view::npos ? std::string_view{} : text.substr(dot + 1);
  if (whole.empty() && fraction.empty()) return std::nullopt;
  if (fraction.size() > 6 || (dot != std::string_view::npos && fraction.empty())) return std::nullopt;
  for (const char c : whole) if (c < '0' || c > '9') return std::nullopt;
  for (const char c : fraction) if (c < '0' || c > '9') return std::nullopt;
  std::int64_t seconds = 0;
  if (!whole.empty()) {
    if (whole.size() > 7) return std::nullopt;
    std::from_chars(whole.data(), whole.data() + whole.size(), seconds);
  }
  if (seconds > 1'000'000) return std::nullopt;
  std::int64_t micro = 0;
  for (std::size_t i = 0; i < 6; ++i) micro = micro * 10 + (i < fraction.size() ? fraction[i] - '0' : 0);
  // Microseconds to ticks (25.175 a microsecond), rounded up.
  const std::int64_t micro_ticks = (micro * pc::kTicksPerSecond + 999'999) / 1'000'000;
  return seconds * pc::kTicksPerSecond + micro_ticks;
}

std::optional<StartPoint> ParseStartPoint(std::string_view text) {
  StartPoint point;
  if (const auto at = text.find('@'); at != std::string_view::npos) {
    point.part = std::string(text.substr(0, at));
    if (point.part.empty()) return std::nullopt;
    text = text.substr(at + 1);
  }
  const auto ticks = ParseSeconds(text);
  if (!ticks) return std::nullopt;
  point.at = *ticks;
  return point;
}

void SpanSink::OnFrame(const pc::Frame& frame) {
  if (span_.Shows(frame.retrace)) {
    for (pc::FrameSink* sink : sinks_) sink->OnFrame(frame);
  }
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
