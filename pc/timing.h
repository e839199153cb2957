// The display's timing: 25.175 MHz dot clock, 800 dots a line, 525 lines a frame.
// All emulated time is counted in dot-clock periods ("ticks"), so every instant the
// VGA cares about (retrace edges, the start of the active display, whole milliseconds)
// is an exact integer.
#pragma once

#include <cstdint>

namespace pc {

using Ticks = std::int64_t;

inline constexpr Ticks kTicksPerSecond = 25'175'000;
inline constexpr Ticks kTicksPerMs = kTicksPerSecond / 1000;  // 25 175, exact
inline constexpr Ticks kTicksPerLine = 800;
inline constexpr Ticks kLinesPerFrame = 525;
inline constexpr Ticks kTicksPerFrame = kTicksPerLine * kLinesPerFrame;  // 420 000
inline constexpr Ticks kRetraceTicks = 2 * kTicksPerLine;                // bit 3 of 0x3DA is 1 this long
inline constexpr Ticks kActiveDisplayDelay = 35 * kTicksPerLine;         // retrace start to frame composition

// Whole ticks in `ns` nanoseconds (ns >= 0), rounded down: exact for 292 years.
// 25 175 000 / 10^9 = 1007 / 40 000, and the product is formed in two parts so that it never
// overflows.
constexpr Ticks TicksFromNanoseconds(std::int64_t ns) {
  return ns / 40'000 * 1'007 + ns % 40'000 * 1'007 / 40'000;
}
// Nanoseconds in `ticks` (ticks >= 0, up to 290 years), rounded up: the first nanosecond
// at which that many ticks have passed.
constexpr std::int64_t NanosecondsFromTicks(Ticks ticks) {
  return ticks / 1'007 * 40'000 + (ticks % 1'007 * 40'000 + 1'006) / 1'007;
}

// Start of retrace n (n >= 1).
constexpr Ticks RetraceStart(std::int64_t n) { return n * kTicksPerFrame; }
// The instant frame n is composed.
constexpr Ticks CompositionTime(std::int64_t n) { return RetraceStart(n) + kActiveDisplayDelay; }
// Retrace n's start in whole microseconds, truncated.
constexpr std::int64_t RetraceMicroseconds(std::int64_t n) {
  return n * kTicksPerFrame * 1'000'000 / kTicksPerSecond;
}
// Bit 3 of Input Status #1 at time t.
constexpr bool InVerticalRetrace(Ticks t) {
  return t >= kTicksPerFrame && t % kTicksPerFrame < kRetraceTicks;
}
// The first instant after t at which bit 3 changes.
constexpr Ticks NextRetraceEdge(Ticks t) {
  const Ticks frame_start = t / kTicksPerFrame * kTicksPerFrame;
  const Ticks phase = t - frame_start;
  if (t >= kTicksPerFrame && phase < kRetraceTicks) return frame_start + kRetraceTicks;
  return frame_start + kTicksPerFrame;
}

}  // namespace pc
