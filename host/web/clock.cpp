#include "host/web/clock.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>

extern "C" {
double retrace_page_target();
void retrace_wait_for_page();
void retrace_yield_to_browser();
}

namespace host::web {

namespace {
// Real time a free run computes before it gives the browser a turn: about two frames of the
// page's display, so that input and the page's controls are handled while it races ahead.
constexpr double kSliceMs = 30.0;
}  // namespace

PageClock::PageClock(BeforeYield before_yield)
    : before_yield_(std::move(before_yield)), last_yield_ms_(emscripten_get_now()) {}

void PageClock::SleepToward(pc::Ticks t) {
  if (t <= now_) return;
  // Whole ticks (the page may hand over a fraction); may be infinite.
  const double target = std::floor(retrace_page_target());
  if (static_cast<double>(now_) < target) {
    now_ = static_cast<double>(t) <= target ? t : std::max(now_, static_cast<pc::Ticks>(target));
    if (emscripten_get_now() - last_yield_ms_ >= kSliceMs) {
      if (before_yield_) before_yield_();
      retrace_yield_to_browser();
      last_yield_ms_ = emscripten_get_now();
    }
    return;
  }
  // At the target: show what has been composed and wait for the page to move it.
  if (before_yield_) before_yield_();
  retrace_wait_for_page();
  last_yield_ms_ = emscripten_get_now();
}

}  // namespace host::web
