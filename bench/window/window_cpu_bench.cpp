// CPU use of a program that waits on the retrace in a window, as a share of one core.
// Each program runs for ten seconds of retraces in a window on a private X server; the
// figures are the whole run (start-up included, from the child's resource usage) and
// the steady part (from /proc, between the program's "ready" and shortly before its
// end), with the X server's own share over the same stretch for comparison.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/window/x_harness.h"

namespace {

using namespace window_harness;
using std::chrono::duration;
using std::chrono::seconds;

constexpr double kGoalPercent = 2.0;
constexpr auto kSteadyStretch = std::chrono::seconds(8);

struct Case {
  const char* what;
  const char* program;
  std::vector<std::string> args;
};

struct Figures {
  double whole = 0, steady = 0, server = 0;
};

bool Measure(const Case& c, const Xvfb& server, const std::filesystem::path& stderr_file, Figures* f) {
  const auto start = Clock::now();
  Child child(c.program, c.args,
              {{"DISPLAY", server.display_name()}, {"SDL_VIDEODRIVER", "x11"}, {"WAYLAND_DISPLAY", ""}},
              stderr_file);
  if (child.ReadLine(seconds(20)) != "ready") {
    std::fprintf(stderr, "%s did not start in a window\n", c.program);
    return false;
  }
  const auto steady_start = Clock::now();
  const double child_before = ProcessCpuSeconds(child.pid());
  const double server_before = ProcessCpuSeconds(server.pid());
  std::this_thread::sleep_for(kSteadyStretch);
  const double child_after = ProcessCpuSeconds(child.pid());
  const double server_after = ProcessCpuSeconds(server.pid());
  const double stretch = duration<double>(Clock::now() - steady_start).count();
  const auto status = child.Wait(seconds(30));
  if (status != 0) {
    std::fprintf(stderr, "%s ended with %d\n", c.program, status.value_or(-1));
    return false;
  }
  const double wall = duration<double>(Clock::now() - start).count();
  f->whole = 100 * child.cpu_seconds() / wall;
  f->steady = 100 * (child_after - child_before) / stretch;
  f->server = 100 * (server_after - server_before) / stretch;
  return true;
}

}  // namespace

int main() {
  std::string error;
  auto server = Xvfb::Start(&error);
  if (!server) {
    std::fprintf(stderr, "window_cpu_bench: %s\n", error.c_str());
    return 1;
  }
  const Case cases[] = {
      {"still picture, scale 2", WAIT_STILL, {"--scale", "2"}},
      {"still picture, scale 4", WAIT_STILL, {"--scale", "4"}},
      {"new colours every frame, scale 2", WAIT_CYCLING, {"--scale", "2"}},
      {"new colours every frame, scale 4", WAIT_CYCLING, {"--scale", "4"}},
  };
  const std::filesystem::path stderr_file =
      std::filesystem::temp_directory_path() / ("window_cpu_bench." + std::to_string(getpid()));
  std::printf("CPU use in a window on Xvfb (1280x1024x24), %% of one core; goal for a waiting program: at most %.0f%%\n",
              kGoalPercent);
  std::printf("%-34s %10s %10s %10s\n", "program", "whole run", "steady", "X server");
  bool all_ran = true;
  for (const Case& c : cases) {
    Figures f;
    if (!Measure(c, *server, stderr_file, &f)) {
      all_ran = false;
      continue;
    }
    std::printf("%-34s %9.2f%% %9.2f%% %9.2f%%\n", c.what, f.whole, f.steady, f.server);
    std::fflush(stdout);
  }
  std::filesystem::remove(stderr_file);
  return all_ran ? 0 : 1;
}
