// The one source of time. Headless runs use the virtual clock, which moves only when
// the program waits; a window follows the real monotonic clock.
#pragma once

#include <cstdint>
#include <memory>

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

// Where the real clock takes its time: the system's monotonic clock, or a fake in tests.
class TimeSource {
 public:
  virtual ~TimeSource() = default;
  // Monotonic nanoseconds from an arbitrary origin.
  virtual std::int64_t MonotonicNs() = 0;
  // Sleeps about `ns` nanoseconds (possibly longer: the process may be stopped meanwhile).
  virtual void SleepNs(std::int64_t ns) = 0;
  // Wall-clock seconds since 1970-01-01 00:00:00 UTC.
  virtual std::int64_t WallSeconds() = 0;
};

// std::chrono::steady_clock, std::this_thread::sleep_for and std::time.
std::unique_ptr<TimeSource> MakeSystemTimeSource();

// Emulated time that follows the time source from the clock's creation, exact to the tick
// for centuries. When the source jumps far past what the clock asked for (the process was
// stopped, the machine slept), the jump is taken out of emulated time: the show continues
// where it was, neither racing to catch up nor freezing.
class RealClock final : public Clock {
 public:
  // A jump of the time source this much longer than the clock's own sleep since its last
  // reading counts as a pause.
  static constexpr std::int64_t kPauseNs = 250'000'000;

  explicit RealClock(std::unique_ptr<TimeSource> source = MakeSystemTimeSource());
  bool is_virtual() const override { return false; }
  Ticks Now() override;
  void SleepToward(Ticks t) override;
  std::int64_t WallSeconds(Ticks now) override;

 private:
  std::unique_ptr<TimeSource> source_;
  std::int64_t origin_ns_;     // source time of emulated time 0, moved on by every pause
  std::int64_t last_read_ns_;  // source time at the last reading
  std::int64_t slept_ns_ = 0;  // what the clock slept since that reading
};

}  // namespace pc
