// CPU use of a window, as a share of one core, on a private X server.
//
// Two kinds of run. The waiting programs do nothing but wait on the retrace, showing one
// still picture or new colours every frame: what they cost is the window's own cost. The
// five programs of the show then play for a while each; every stretch of a fifth of a
// second is counted as "held" when nothing was drawn into the window in it or the one
// before (the X server's DAMAGE reports say so), else as "moving". The figures are the
// CPU time of the program's whole process tree (a window is a player: the program, the
// part's processes it serves from, the live copy and the scout with its stopped copies,
// all their threads, and the children they have reaped; living threads to the nanosecond)
// over each kind of stretch, and the X server's over the whole measured time.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "parts/show_parts.h"
#include "pc/timing.h"
#include "tests/window/x_harness.h"

namespace {

using namespace window_harness;
using std::chrono::duration;
using std::chrono::seconds;

constexpr double kMovingGoal = 2.0;  // % of a core over a whole part at scale 2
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

// Whether `pid` is a part process a player serves from: started with --serve from the
// show folder or as `program` (the players let go of them, so they are not its children).
bool IsServedPart(const std::string& pid, const std::filesystem::path& program) {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/" + pid + "/exe", ec);
  if (ec || (exe != program && exe.parent_path() != std::filesystem::path(RETRACE_SHOW_DIR))) return false;
  std::FILE* f = std::fopen(("/proc/" + pid + "/cmdline").c_str(), "r");
  if (!f) return false;
  char buffer[4096];
  const std::size_t n = std::fread(buffer, 1, sizeof buffer, f);
  std::fclose(f);
  return std::string(buffer, n).find(std::string("--serve\0", 8)) != std::string::npos;
}

// The CPU seconds of the threads `pid` has now, to the nanosecond, from the scheduler's
// statistics (the process's own count is in clock ticks, 10 ms, as much as a held
// picture's share of a second).
double ThreadCpuSeconds(const std::filesystem::path& process) {
  double total = 0;
  std::error_code ec;
  for (const auto& task : std::filesystem::directory_iterator(process / "task", ec)) {
    std::FILE* f = std::fopen((task.path() / "schedstat").c_str(), "r");
    if (!f) continue;
    unsigned long long ns = 0;
    if (std::fscanf(f, "%llu", &ns) == 1) total += static_cast<double>(ns) / 1e9;
    std::fclose(f);
  }
  return total;
}

// user, system and reaped children's CPU seconds of the player's whole tree: every
// process below `root` (and it), and the part processes it serves from, from /proc.
double TreeCpuSeconds(pid_t root, const std::filesystem::path& program) {
  std::map<pid_t, pid_t> parent;
  std::map<pid_t, double> cpu;
  const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    // Read as plain bytes: a process may end while it is read.
    std::FILE* f = std::fopen((entry.path() / "stat").c_str(), "r");
    if (!f) continue;
    char buffer[1024];
    const std::size_t n = std::fread(buffer, 1, sizeof buffer - 1, f);
    std::fclose(f);
    const std::string stat(buffer, n);
    const auto close_paren = stat.rfind(')');
    if (close_paren == std::string::npos) continue;
    std::stringstream fields(stat.substr(close_paren + 2));
    std::string field;
    double own = 0, reaped = 0;
    pid_t ppid = 0;
    for (int i = 3; i <= 17 && fields >> field; ++i) {
      if (i == 4) ppid = static_cast<pid_t>(std::stol(field));
      if (i == 14 || i == 15) own += std::stod(field) / tick;     // utime, stime
      if (i == 16 || i == 17) reaped += std::stod(field) / tick;  // cutime, cstime
    }
    // The ticks also hold threads that have ended: the larger of the two counts.
    const double seconds = std::max(own, ThreadCpuSeconds(entry.path())) + reaped;
    const pid_t pid = static_cast<pid_t>(std::stol(name));
    parent[pid] = IsServedPart(name, program) ? root : ppid;
    cpu[pid] = seconds;
  }
  double total = 0;
  for (const auto& [pid, seconds] : cpu) {
    pid_t p = pid;
    for (int depth = 0; p > 1 && p != root && depth < 64; ++depth) {
      const auto it = parent.find(p);
      p = it == parent.end() ? 0 : it->second;
    }
    if (p == root) total += seconds;
  }
  return total;
}

std::optional<Figures> Measure(const Case& c, const Xvfb& server, const std::filesystem::path& stderr_file) {
  // The waiting programs are built outside the show folder, where the window module is.
  const std::string module = (std::filesystem::path(RETRACE_SHOW_DIR) / "retrace-window.so").string();
  Child child(c.program, c.args,
              {{"DISPLAY", server.display_name()},
               {"SDL_VIDEODRIVER", "x11"},
               {"WAYLAND_DISPLAY", ""},
               {"RETRACE_WINDOW_MODULE", module}},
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
  const std::filesystem::path program = std::filesystem::canonical(c.program);
  double cpu = TreeCpuSeconds(child.pid(), program);
  auto at = start;
  bool drawn_before = true;  // the settling time may have drawn
  const auto end = start + (c.prints_ready ? seconds(8) : c.length);
  while (Clock::now() < end && !child.Wait(milliseconds(0))) {
    std::this_thread::sleep_for(kSample - (Clock::now() - at) % kSample);
    const bool drawn = draws.TakeDrawn();
    // A process of the tree that ended unreaped takes its time along: never a negative share.
    const double cpu_now = std::max(cpu, TreeCpuSeconds(child.pid(), program));
    const auto now = Clock::now();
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

// With arguments, only the cases whose name contains one of them run.
bool Wanted(const Case& c, int argc, char** argv) {
  if (argc < 2) return true;
  for (int i = 1; i < argc; ++i)
    if (std::string(c.what).find(argv[i]) != std::string::npos) return true;
  return false;
}

}  // namespace

int main(int argc, char** argv) {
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
  // Each part over its whole length (epilogue's first 40 s), as its own program and in retrace.
  for (const parts::Part& part : parts::kShow) {
    const double length = part.waits_for_key ? 40 : pc::RetraceMicroseconds(part.last_retrace) / 1e6;
    cases.push_back({part.name.data(), show / part.name, {"--scale", "2"}, part.name.data(), false,
                     seconds(static_cast<long long>(length + 0.5))});
  }
  cases.push_back({"retrace nebula", show / "retrace", {"--scale", "2", "nebula"}, "Retrace: nebula (1/1)", false, seconds(19)});
  // The programs read their data files from the current folder.
  std::filesystem::current_path(show);
  const std::filesystem::path stderr_file =
      std::filesystem::temp_directory_path() / ("window_cpu_bench." + std::to_string(getpid()));
  std::printf("CPU use in a window on Xvfb (1280x1024x24), %% of one core (seconds measured)\n");
  std::printf("goals: at most %.1f%% over a whole part at scale 2, under %.1f%% while a picture is held\n",
              kMovingGoal, kHeldGoal);
  std::printf("%-34s %16s %16s %16s %9s\n", "program", "held", "moving", "all", "X server");
  bool all_ran = true;
  for (const Case& c : cases) {
    if (!Wanted(c, argc, argv)) continue;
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
