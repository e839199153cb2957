// How long the player takes to reach a moment of each part: the time from asking for a
// seek to the frame being ready to show, to the last frame of each part (the farthest a
// replay can have to go) and to a spread of moments. Snapshots are ready (the scouts have
// run to their ends), as they are a moment after the player starts.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "host/player/session.h"
#include "parts/show_parts.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

}  // namespace

int main() {
  std::printf("%-9s %10s %12s %12s %12s\n", "part", "length", "to end (ms)", "mean (ms)", "worst (ms)");
  for (const parts::Part& part : parts::kShow) {
    const char* name = part.name.data();  // a literal: ends in a NUL
    host::player::Session session(
        {{name, std::string(RETRACE_SHOW_DIR) + "/" + name, {std::string("--data=") + RETRACE_SHOW_DIR}}});
    std::string error;
    if (!session.Start(0, 0, true, &error)) {
      std::fprintf(stderr, "%s: %s\n", name, error.c_str());
      return 1;
    }
    session.WaitForScouts();
    const pc::Ticks length = *session.PartLength(0);
    // To the end: the last frame's time.
    const auto t0 = Clock::now();
    session.SeekShow(length - pc::kTicksPerFrame, Clock::now());
    const double to_end = Ms(Clock::now() - t0);
    // A spread of moments, each some seconds past a snapshot at most.
    double total = 0, worst = to_end;
    int count = 0;
    for (pc::Ticks t = 0; t < length; t += 1'234 * pc::kTicksPerMs) {
      const auto s = Clock::now();
      session.SeekShow(t, Clock::now());
      const double ms = Ms(Clock::now() - s);
      total += ms;
      worst = std::max(worst, ms);
      ++count;
    }
    std::printf("%-9s %9.1fs %12.1f %12.1f %12.1f\n", name, static_cast<double>(length) / pc::kTicksPerSecond, to_end,
                total / count, worst);
  }
  return 0;
}
