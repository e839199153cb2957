// Headless speed: each program run headless with a frame log, in frames per second, against
// the floor of one logged frame measured in the same run (copy the 76 800 visible indexes out
// of video memory and take the CRC-32 of them and of the DAC; nothing drawn).
//
// Each program runs in a child forked from this process (fresh globals, the libraries already
// loaded), and once more as its own executable, where the dynamic loader's start-up counts too.
//
//   headless_bench [SHOW_DIR] [RUNS]
#include <fcntl.h>
#include <libdeflate.h>
#include <zlib.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/run/run.h"
#include "parts/part_entries.h"
#include "parts/show_parts.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

struct Program {
  const char* name;
  int (*entry)();
  std::vector<std::string> arguments;  // after --headless
};

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// Lines after the header of a frame log.
long CountFrames(const std::filesystem::path& log) {
  std::ifstream in(log);
  long lines = 0;
  for (std::string line; std::getline(in, line);) ++lines;
  return lines > 0 ? lines - 1 : 0;
}

// The program's arguments: headless, with the frame log unless `log` is empty.
std::vector<std::string> Arguments(const Program& p, const std::filesystem::path& log) {
  std::vector<std::string> args = {p.name, "--headless"};
  if (!log.empty()) args.insert(args.end(), {"--frame-log", log.string()});
  args.insert(args.end(), p.arguments.begin(), p.arguments.end());
  return args;
}

int Wait(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Seconds of one run in a forked child, or a negative value when the run failed.
double RunForked(const Program& p, const std::filesystem::path& show, const std::filesystem::path& log) {
  std::fflush(nullptr);
  const auto start = Clock::now();
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    if (chdir(show.c_str()) != 0) _exit(120);
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, STDOUT_FILENO);
    std::vector<std::string> args = Arguments(p, log);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int status = host::Run(static_cast<int>(args.size()), argv.data(), p.name, p.entry);
    std::fflush(nullptr);
    _exit(status);
  }
  const int status = Wait(pid);
  const double seconds = Seconds(start);
  return status == 0 ? seconds : -1;
}

// Seconds of one run of the program's own executable, start-up included.
double RunExecutable(const Program& p, const std::filesystem::path& show, const std::filesystem::path& log) {
  std::vector<std::string> args = Arguments(p, log);
  args[0] = (show / p.name).string();
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  const std::string cwd = show.string();
  const auto start = Clock::now();
  pid_t pid = 0;
  // The executable reads its data files from the current folder: spawn it through a chdir.
  const std::string old_cwd = std::filesystem::current_path().string();
  if (chdir(cwd.c_str()) != 0) return -1;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  if (chdir(old_cwd.c_str()) != 0) return -1;
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  const int status = Wait(pid);
  const double seconds = Seconds(start);
  return status == 0 ? seconds : -1;
}

using Crc = std::uint32_t (*)(const unsigned char*, std::size_t);
std::uint32_t LibdeflateCrc(const unsigned char* p, std::size_t n) { return libdeflate_crc32(0, p, n); }
std::uint32_t ZlibCrc(const unsigned char* p, std::size_t n) {
  return static_cast<std::uint32_t>(crc32(0L, p, static_cast<uInt>(n)));
}

// The floor: frames per second of copying the visible window out of video memory and taking
// both CRCs, the two pages taking turns, for about `seconds`.
double FloorFramesPerSecond(double seconds, Crc crc) {
  std::vector<unsigned char> memory(4 * 65536);
  for (std::size_t i = 0; i < memory.size(); ++i) memory[i] = static_cast<unsigned char>(i * 2654435761u >> 24);
  std::vector<unsigned char> dac(768, 21);
  std::vector<unsigned char> window(76800);
  unsigned sink = 0;
  long frames = 0;
  const auto start = Clock::now();
  double elapsed = 0;
  do {
    for (int k = 0; k < 64; ++k, ++frames) {
      const std::size_t first = (frames & 1) ? 4 * 19200 : 0;
      std::memcpy(window.data(), memory.data() + first, window.size());
      sink ^= crc(window.data(), window.size());
      sink ^= crc(dac.data(), dac.size());
      memory[first + static_cast<std::size_t>(frames % 76800)] ^= 1;  // no two frames alike
    }
    elapsed = Seconds(start);
  } while (elapsed < seconds);
  if (sink == 0x12345678u) std::puts("");  // keeps the work
  return static_cast<double>(frames) / elapsed;
}

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path show = std::filesystem::absolute(argc > 1 ? argv[1] : RETRACE_SHOW_DIR);
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  const std::filesystem::path log = std::filesystem::temp_directory_path() /
                                    ("headless_bench." + std::to_string(getpid()) + ".log");
  // Every part; one that waits for a key gets it at 40 s, as its pinned log does.
  std::vector<Program> programs;
  for (std::size_t i = 0; i < std::size(parts::kShow); ++i) {
    std::vector<std::string> arguments;
    if (parts::kShow[i].waits_for_key) arguments.push_back("--keys=40000");
    programs.push_back({parts::kShow[i].name.data(), parts::kEntries[i].main, arguments});
  }

  // The floor, best of a few tries, before and after the programs: with libdeflate's CRC
  // (the one the frame log uses) and with zlib's.
  double floor = 0, zlib_floor = 0;
  auto measure_floors = [&] {
    for (int i = 0; i < 3; ++i) {
      floor = std::max(floor, FloorFramesPerSecond(0.2, LibdeflateCrc));
      zlib_floor = std::max(zlib_floor, FloorFramesPerSecond(0.2, ZlibCrc));
    }
  };
  measure_floors();

  struct Row {
    const char* name;
    long frames;
    double forked, spawned, unlogged;  // best seconds
  };
  std::vector<Row> rows;
  for (const Program& p : programs) {
    Row row{p.name, 0, 1e30, 1e30, 1e30};
    for (int i = 0; i < runs; ++i) {
      const double forked = RunForked(p, show, log);
      const long frames = CountFrames(log);
      const double spawned = RunExecutable(p, show, log);
      if (forked < 0 || spawned < 0 || frames == 0 || (row.frames != 0 && frames != row.frames)) {
        std::fprintf(stderr, "headless_bench: %s did not run headless in %s\n", p.name, show.c_str());
        std::filesystem::remove(log);
        return 1;
      }
      row.frames = frames;
      row.forked = std::min(row.forked, forked);
      row.spawned = std::min(row.spawned, spawned);
      const double unlogged = RunForked(p, show, {});
      if (unlogged > 0) row.unlogged = std::min(row.unlogged, unlogged);
    }
    rows.push_back(row);
  }
  measure_floors();
  std::filesystem::remove(log);

  std::printf("floor (copy the window, CRC-32 of it and of the DAC): %.0f frames/s with libdeflate, "
              "%.0f with zlib\n\n",
              floor, zlib_floor);
  std::printf("%-9s %7s %10s %7s %7s %16s %7s %14s\n", "program", "frames", "frames/s", "ratio", "(zlib)",
              "frames/s (exec)", "ratio", "without log");
  for (const Row& r : rows) {
    const double forked = static_cast<double>(r.frames) / r.forked;
    const double spawned = static_cast<double>(r.frames) / r.spawned;
    std::printf("%-9s %7ld %10.0f %7.2f %7.2f %16.0f %7.2f %14.0f\n", r.name, r.frames, forked, forked / floor,
                forked / zlib_floor, spawned, spawned / floor, static_cast<double>(r.frames) / r.unlogged);
  }
  std::printf("\nframes/s: headless with --frame-log, best of %d runs in a child of this process;\n"
              "ratio: to the floor with libdeflate, (zlib): to the floor with zlib's CRC;\n"
              "(exec): the program's own executable, process start-up included;\n"
              "without log: frames/s of the same run with no capture at all (the program and the kit).\n",
              runs);
  return 0;
}
