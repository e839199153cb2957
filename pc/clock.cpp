#include "pc/clock.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <thread>

namespace pc {

namespace {

// The real clock sleeps in short slices so that the host can handle input in between.
constexpr std::int64_t kLongestSleepNs = 10'000'000;

class SystemTimeSource final : public TimeSource {
 public:
  std::int64_t MonotonicNs() override {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
  void SleepNs(std::int64_t ns) override { std::this_thread::sleep_for(std::chrono::nanoseconds(ns)); }
  std::int64_t WallSeconds() override { return static_cast<std::int64_t>(std::time(nullptr)); }
};

}  // namespace

std::unique_ptr<TimeSource> MakeSystemTimeSource() { return std::make_unique<SystemTimeSource>(); }

RealClock::RealClock(std::unique_ptr<TimeSource> source)
    : source_(std::move(source)), origin_ns_(source_->MonotonicNs()), last_read_ns_(origin_ns_) {}

Ticks RealClock::Now() {
  const std::int64_t now_ns = std::max(source_->MonotonicNs(), last_read_ns_);
  const std::int64_t gap = now_ns - last_read_ns_;
  // Sleeps wake a little late and the program computes between readings; a gap far beyond
  // both is a pause: emulated time goes on from where the clock last expected to be.
  if (gap > slept_ns_ + kPauseNs) origin_ns_ += gap - slept_ns_;
  last_read_ns_ = now_ns;
  slept_ns_ = 0;
  return TicksFromNanoseconds(now_ns - origin_ns_);
}

void RealClock::SleepToward(Ticks t) {
  const Ticks now = Now();
  if (t <= now) return;
  // Slices of at most kLongestSleepNs; converting the capped difference cannot overflow.
  const Ticks longest = TicksFromNanoseconds(kLongestSleepNs);
  const std::int64_t wait = std::min(NanosecondsFromTicks(std::min(t - now, longest)), kLongestSleepNs);
  source_->SleepNs(wait);
  slept_ns_ += wait;
}

std::int64_t RealClock::WallSeconds(Ticks) { return source_->WallSeconds(); }

}  // namespace pc
