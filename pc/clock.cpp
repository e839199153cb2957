#include "pc/clock.h"

#include <algorithm>
#include <ctime>
#include <thread>

namespace pc {

namespace {
// The real clock sleeps in short slices so that the host can handle input in between.
constexpr auto kLongestSleep = std::chrono::milliseconds(10);
}  // namespace

RealClock::RealClock() : start_(std::chrono::steady_clock::now()) {}

Ticks RealClock::Now() {
  const auto elapsed = std::chrono::steady_clock::now() - start_;
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count();
  return ns * kTicksPerSecond / 1'000'000'000;  // exact to the tick for runs of many hours
}

void RealClock::SleepToward(Ticks t) {
  const Ticks now = Now();
  if (t <= now) return;
  const auto wait = std::chrono::nanoseconds((t - now) * 1'000'000'000 / kTicksPerSecond + 1);
  std::this_thread::sleep_for(std::min<std::chrono::nanoseconds>(wait, kLongestSleep));
}

std::int64_t RealClock::WallSeconds(Ticks) { return static_cast<std::int64_t>(std::time(nullptr)); }

}  // namespace pc
