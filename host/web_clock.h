// The clocks of the web backend. A program in the browser runs on the page's only thread,
// so every wait must hand control back to the browser (ASYNCIFY unwinds the program's
// stack and resumes it later). Emulated time follows the same rules as on the other
// backends: the virtual clock gives the same frames as a headless run, the real clock
// follows the browser's monotonic time.
#pragma once

#include <functional>

#include "pc/clock.h"

namespace host::web {

// Called before the clock hands control to the browser: the moment to paint the newest frame.
using BeforeYield = std::function<void()>;

class WebRealClock final : public pc::Clock {
 public:
  explicit WebRealClock(BeforeYield before_yield);
  bool is_virtual() const override { return false; }
  pc::Ticks Now() override;
  // Sleeps in the browser's event loop until `t` (at most a few frames, so that a stop
  // request is seen soon).
  void SleepToward(pc::Ticks t) override;
  std::int64_t WallSeconds(pc::Ticks now) override;

 private:
  BeforeYield before_yield_;
  double start_ms_;
};

// Virtual time, exactly as pc::VirtualClock; but after every slice of real time spent
// computing it yields to the browser once, so that the page paints and stays responsive.
class WebVirtualClock final : public pc::Clock {
 public:
  explicit WebVirtualClock(BeforeYield before_yield);
  bool is_virtual() const override { return true; }
  pc::Ticks Now() override { return time_.Now(); }
  void SleepToward(pc::Ticks t) override;
  std::int64_t WallSeconds(pc::Ticks now) override { return time_.WallSeconds(now); }

 private:
  pc::VirtualClock time_;
  BeforeYield before_yield_;
  double last_yield_ms_;
};

}  // namespace host::web
