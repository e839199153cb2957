// The one source of time. Headless runs use the virtual clock, which moves only when
// the program waits; a window follows the real monotonic clock.
#pragma once

#include <chrono>
#include <cstdint>

#include "pc/timing.h"

namespace pc {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual bool is_virtual() const = 0;
  // Emulated time since program start.
  virtual Ticks Now() = 0;
  // Lets time pass toward `t`. The virtual clock jumps there; the real clock sleeps,
  // and may return before `t` so that the caller can handle events.
  virtual void SleepToward(Ticks t) = 0;
  // Wall-clock seconds since 1970-01-01 00:00:00 UTC at emulated time `now`.
  virtual std::int64_t WallSeconds(Ticks now) = 0;
};

class VirtualClock final : public Clock {
 public:
  // 1995-01-01 00:00:00 UTC: every headless run starts from the same second.
  static constexpr std::int64_t kEpoch = 788'918'400;

  bool is_virtual() const override { return true; }
  Ticks Now() override { return now_; }
  void SleepToward(Ticks t) override {
    if (t > now_) now_ = t;
  }
  std::int64_t WallSeconds(Ticks now) override { return kEpoch + now / kTicksPerSecond; }

 private:
  Ticks now_ = 0;
};

class RealClock final : public Clock {
 public:
  RealClock();
  bool is_virtual() const override { return false; }
  Ticks Now() override;
  void SleepToward(Ticks t) override;
  std::int64_t WallSeconds(Ticks now) override;

 private:
  std::chrono::steady_clock::time_point start_;
};

}  // namespace pc
