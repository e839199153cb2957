// CPU use of a window, as a share of one core, on a private X server.
//
// Two kinds of run. The waiting programs do nothing but wait on the retrace, showing one
// still picture or new colours every frame: what they cost is the window's own cost. The
// five programs of the show then play for a while each; every stretch of a fifth of a
// second is counted as "held" when nothing was drawn into the window in it or the one
// before (the X server's DAMAGE reports say so), else as "moving". The figures are the
// program's own CPU time (all its threads) over each kind of stretch, and the X server's
// over the whole measured time.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "parts/show_parts.h"
#include "tests/window/x_harness.h"

namespace {

using namespace window_harness;
using std::chrono::duration;
using std::chrono::seconds;

constexpr double kMovingGoal = 2.0;  // % of a core, nebula at scale 2
constexpr double kHeldGoal = 0.5;    // % of a core while a picture is held
constexpr auto kSample = milliseconds(200);
constexpr auto kSettle = milliseconds(700);  // start-up left out of the steady figures

struct Case {
  const char* what;
  std::filesystem::path program;
  std::vector<std::string> args;
  const char* title;            // the window's title
  bool prints_ready;            // the waiting programs say when their picture is up
  std::chrono::seconds length;  // how long the show's programs are watched
};

struct Share {
  double cpu = 0, wall = 0;
  double percent() const { return wall > 0 ? 100 * cpu / wall : 0; }
};

struct Figures {
  Share held, moving, all;
  double server = 0;
};

std::optional<Figures> Measure(const Case& c, const Xvfb& server, const std::filesystem::path& stderr_file) {
  Child child(c.program, c.args,
              {{"DISPLAY", server.display_name()}, {"SDL_VIDEODRIVER", "x11"}, {"WAYLAND_DISPLAY", ""}},
              stderr_file);
  if (c.prints_ready && child.ReadLine(seconds(20)) != "ready") {
    std::fprintf(stderr, "%s did not start in a window\n", c.what);
    return std::nullopt;
  }
  XConnection x(server.display_name());
  const auto window = FindWindow(x.get(), c.title, seconds(20));
  if (!window) {
    std::fprintf(stderr, "%s: no window titled %s\n", c.what, c.title);
    return std::nullopt;
  }
  DrawWatch draws(x.get(), *window);
  if (!draws) {
    std::fprintf(stderr, "the X server has no DAMAGE extension\n");
    return std::nullopt;
  }
  std::this_thread::sleep_for(kSettle);
  draws.TakeDrawn();

  Figures f;
  const auto start = Clock::now();
  const double server_before = ProcessCpuSeconds(server.pid());
  double cpu = ProcessCpuSeconds(child.pid());
  auto at = start;
  bool drawn_before = true;  // the settling time may have drawn
  const auto end = start + (c.prints_ready ? seconds(8) : c.length);
  while (Clock::now() < end && !child.Wait(milliseconds(0))) {
    std::this_thread::sleep_for(kSample - (Clock::now() - at) % kSample);
    const bool drawn = draws.TakeDrawn();
    const double cpu_now = ProcessCpuSeconds(child.pid());
    const auto now = Clock::now();
    if (cpu_now < cpu) break;  // ended meanwhile: its threads are gone
    const double wall = duration<double>(now - at).count();
    Share& share = drawn || drawn_before ? f.moving : f.held;
    share.cpu += cpu_now - cpu;
    share.wall += wall;
    f.all.cpu += cpu_now - cpu;
    f.all.wall += wall;
    cpu = cpu_now;
    at = now;
    drawn_before = drawn;
  }
  f.server = 100 * (ProcessCpuSeconds(server.pid()) - server_before) / duration<double>(at - start).count();
  if (child.Wait(milliseconds(0)).value_or(0) != 0) {
    std::fprintf(stderr, "%s ended with %d\n", c.what, *child.Wait(milliseconds(0)));
    return std::nullopt;
  }
  kill(child.pid(), SIGKILL);
  child.Wait(seconds(5));
  return f;
}

void PrintShare(const Share& s) {
  if (s.wall < 0.5) {
    std::printf(" %16s", "-");
  } else {
    std::printf(" %7.2f%% (%4.1fs)", s.percent(), s.wall);
  }
}

}  // namespace

int main() {
  std::string error;
  auto server = Xvfb::Start(&error);
  if (!server) {
    std::fprintf(stderr, "window_cpu_bench: %s\n", error.c_str());
    return 1;
  }
  const std::filesystem::path show = RETRACE_SHOW_DIR;
  std::vector<Case> cases = {
      {"still picture, scale 2", WAIT_STILL, {"--scale", "2"}, "wait-still", true, seconds(8)},
      {"still picture, scale 4", WAIT_STILL, {"--scale", "4"}, "wait-still", true, seconds(8)},
      {"new colours every frame, scale 2", WAIT_CYCLING, {"--scale", "2"}, "wait-cycling", true, seconds(8)},
      {"new colours every frame, scale 4", WAIT_CYCLING, {"--scale", "4"}, "wait-cycling", true, seconds(8)},
  };
  // Every part (the names are literals, so their data ends in a NUL).
  for (const parts::Part& part : parts::kShow)
    cases.push_back({part.name.data(), show / part.name, {"--scale", "2"}, part.name.data(), false,
                     seconds(part.name == "curtain" ? 16 : 10)});
  // The programs read their data files from the current folder.
  std::filesystem::current_path(show);
  const std::filesystem::path stderr_file =
      std::filesystem::temp_directory_path() / ("window_cpu_bench." + std::to_string(getpid()));
  std::printf("CPU use in a window on Xvfb (1280x1024x24), %% of one core (seconds measured)\n");
  std::printf("goals: at most %.1f%% for nebula at scale 2, under %.1f%% while a picture is held\n", kMovingGoal,
              kHeldGoal);
  std::printf("%-34s %16s %16s %16s %9s\n", "program", "held", "moving", "all", "X server");
  bool all_ran = true;
  for (const Case& c : cases) {
    const auto f = Measure(c, *server, stderr_file);
    if (!f) {
      all_ran = false;
      continue;
    }
    std::printf("%-34s", c.what);
    PrintShare(f->held);
    PrintShare(f->moving);
    PrintShare(f->all);
    std::printf(" %8.2f%%\n", f->server);
    std::fflush(stdout);
  }
  std::filesystem::remove(stderr_file);
  return all_ran ? 0 : 1;
}
