// Start-up times of the programs, beside a C program that only prints its version, in one
// run: `--version`; exec to the first headless frame (the first PNG of --frames closed);
// exec to the first frame of a recording (the same, with --record, which loads the video
// module). Each figure is the median of many runs.
//
//   startup_bench [SHOW_DIR [EARLIER_SHOW_DIR]]
//
// EARLIER_SHOW_DIR, another build's show folder, adds its figures for comparison.
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "parts/show_parts.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// An odd count leaves one middle value once the times are sorted, so the median is a measured time
// and no average of two.
constexpr int kRuns = 21;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Returns the child's pid, or -1 when it could not be started. A caller that gets a pid has to
// reap it with waitpid.
pid_t Spawn(const fs::path& exe, const std::vector<std::string>& args, const fs::path& cwd) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  // The folder changes in the child alone, before the exec, so `exe` must be an absolute path; a
  // relative one would be looked up from `cwd`.
  posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  std::vector<std::string> storage{exe.string()};
  storage.insert(storage.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The pointers lead into `storage`, which must be complete by now: a later insertion could move
  // the strings.
  for (auto& s : storage) argv.push_back(s.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Exec to exit.
double TimeToExit(const fs::path& exe, const std::vector<std::string>& args) {
  const auto start = Clock::now();
  const pid_t pid = Spawn(exe, args, exe.parent_path());
  if (pid < 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return Ms(Clock::now() - start);
}

// Exec to the first frame file closed in a fresh --frames folder; the program is then killed.
double TimeToFirstFrame(const fs::path& exe, bool record) {
  // The pid keeps benches running side by side apart; runs within one bench share the name, so
  // each clears the folder first.
  const fs::path dir = fs::temp_directory_path() / ("retrace-startup-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "frames");
  const int watch = inotify_init1(IN_CLOEXEC);
  // The watch stands before the program starts, so even a very early frame is queued and not
  // missed. A file counts when its writer closes it or when it is renamed into the folder, not
  // when it is created.
  inotify_add_watch(watch, (dir / "frames").c_str(), IN_CLOSE_WRITE | IN_MOVED_TO);
  std::vector<std::string> args{"--headless", "--frames", (dir / "frames").string()};
  // The recording goes beside `frames`, not into it, where closing it would look like a frame.
  if (record) args.insert(args.end(), {"--record", (dir / "show.mp4").string()});
  const auto start = Clock::now();
  const pid_t pid = Spawn(exe, args, exe.parent_path());
  double ms = -1;
  if (pid >= 0) {
    pollfd p{watch, POLLIN, 0};
    // No event within 20 s leaves `ms` at -1. The clock is read before the kill, so ending the
    // program costs nothing in the figure.
    if (poll(&p, 1, 20000) == 1) ms = Ms(Clock::now() - start);
    kill(pid, SIGKILL);
    int status = 0;
    // Waiting for the killed program's end keeps it from writing into the folder while that is
    // removed.
    waitpid(pid, &status, 0);
  }
  close(watch);
  fs::remove_all(dir);
  return ms;
}

template <typename F>
double Median(F&& once) {
  std::vector<double> times;
  for (int i = 0; i < kRuns; ++i) times.push_back(once());
  std::sort(times.begin(), times.end());
  // With 21 runs this is index 10: ten times sort before it and ten after.
  return times[times.size() / 2];
}

void Row(const std::string& name, double version, double frame, double recorded, double reference) {
  std::printf("%-22s %8.2f ms (%+6.2f) %8.2f ms (%+6.2f) %8.2f ms (%+6.2f)\n", name.c_str(), version,
              version - reference, frame, frame - reference, recorded, recorded - reference);
}

}  // namespace

int main(int argc, char** argv) {
  // The references are looked for beside this executable, whatever the current folder is.
  const fs::path self = fs::read_symlink("/proc/self/exe");
  const fs::path show = argc > 1 ? fs::path(argv[1]) : fs::path(RETRACE_SHOW_DIR);
  const fs::path earlier = argc > 2 ? fs::path(argv[2]) : fs::path();
  const fs::path reference = self.parent_path() / "startup_reference";
  const fs::path sdl_reference = self.parent_path() / "startup_reference_sdl";

  const double ref = Median([&] { return TimeToExit(reference, {}); });
  std::printf("median of %d runs; in brackets: more than the reference's exec to exit\n", kRuns);
  std::printf("%-22s %22s %22s %22s\n", "", "--version", "first headless frame", "first recorded frame");
  std::printf("%-22s %8.2f ms\n", "reference (C)", ref);
  if (fs::exists(sdl_reference)) {
    const double sdl = Median([&] { return TimeToExit(sdl_reference, {}); });
    std::printf("%-22s %8.2f ms (%+6.2f)   the reference linked with SDL2\n", "reference + SDL2", sdl, sdl - ref);
  }
  for (const parts::Part& part : parts::kShow) {
    const std::string program(part.name);
    for (const fs::path& folder : {show, earlier}) {
      if (folder.empty()) continue;
      const fs::path exe = fs::absolute(folder / program);
      if (!fs::exists(exe)) continue;
      const std::string name = program + (folder == show ? "" : " (earlier)");
      // Three medians of 21 runs make 63 starts for each row.
      Row(name, Median([&] { return TimeToExit(exe, {"--version"}); }), Median([&] { return TimeToFirstFrame(exe, false); }),
          Median([&] { return TimeToFirstFrame(exe, true); }), ref);
    }
  }
  return 0;
}
