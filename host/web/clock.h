// The clock of the web backend. A program in the browser runs on the page's only thread,
// so every wait must hand control back to the browser (ASYNCIFY unwinds the program's
// stack and resumes it later).
//
// Emulated time follows the virtual clock's rules exactly (computation takes no time, a wait
// jumps to its end, the wall clock starts at the virtual epoch), so every run in the page shows
// the frames of a headless run. What the page controls is how far emulated time may go: its
// target. Up to the target the program runs as fast as it can; at the target it waits until the
// page moves the target on. Playing, the page moves it with the real clock at each display
// refresh; paused it holds it; seeking it sets it to the moment sought; on the virtual clock
// it sets it to infinity.
#pragma once

#include <functional>

#include "pc/clock.h"

namespace host::web {

// Called before the clock hands control to the browser: the moment to paint the newest frame.
using BeforeYield = std::function<void()>;

class PageClock final : public pc::Clock {
 public:
  explicit PageClock(BeforeYield before_yield);
  bool is_virtual() const override { return true; }
  pc::Ticks Now() override { return now_; }
  // Jumps toward `t`, no further than the page's target. At the target it paints, waits for
  // the page and returns (the caller looks again). Running freely it still gives the browser
  // a turn after every slice of real time, so that the page stays responsive.
  void SleepToward(pc::Ticks t) override;
  std::int64_t WallSeconds(pc::Ticks now) override { return pc::VirtualClock::kEpoch + now / pc::kTicksPerSecond; }

 private:
  BeforeYield before_yield_;
  pc::Ticks now_ = 0;
  double last_yield_ms_;
};

}  // namespace host::web
