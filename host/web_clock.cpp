#include "host/web_clock.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <ctime>

extern "C" void retrace_yield_to_browser();

namespace host::web {

namespace {
// The longest single sleep of the real clock.
constexpr double kLongestSleepMs = 50.0;
// Real time the virtual clock computes before it gives the browser a turn: about two
// frames of the page's display, so the canvas shows the run as it races ahead.
constexpr double kVirtualSliceMs = 30.0;
}  // namespace

WebRealClock::WebRealClock(BeforeYield before_yield)
    : before_yield_(std::move(before_yield)), start_ms_(emscripten_get_now()) {}

pc::Ticks WebRealClock::Now() {
  // performance.now() in milliseconds, with a fraction; whole ticks from program start.
  const double elapsed_ms = emscripten_get_now() - start_ms_;
  return static_cast<pc::Ticks>(std::floor(elapsed_ms * static_cast<double>(pc::kTicksPerMs)));
}

void WebRealClock::SleepToward(pc::Ticks t) {
  const pc::Ticks now = Now();
  if (t <= now) return;
  if (before_yield_) before_yield_();
  const double wait_ms = static_cast<double>(t - now) / static_cast<double>(pc::kTicksPerMs);
  // Timeouts come in whole milliseconds; rounding up wakes at or after `t`, never spinning.
  emscripten_sleep(static_cast<unsigned>(std::ceil(std::min(wait_ms, kLongestSleepMs))));
}

std::int64_t WebRealClock::WallSeconds(pc::Ticks) {
  return static_cast<std::int64_t>(std::time(nullptr));
}

WebVirtualClock::WebVirtualClock(BeforeYield before_yield)
    : before_yield_(std::move(before_yield)), last_yield_ms_(emscripten_get_now()) {}

void WebVirtualClock::SleepToward(pc::Ticks t) {
  time_.SleepToward(t);
  const double now_ms = emscripten_get_now();
  if (now_ms - last_yield_ms_ < kVirtualSliceMs) return;
  if (before_yield_) before_yield_();
  retrace_yield_to_browser();
  last_yield_ms_ = emscripten_get_now();
}

}  // namespace host::web
