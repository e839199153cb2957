/*
 * Starts a program through fork and execv in its own process group, polls for its end, then
 * measures the files and processes it leaves. StartPlayer hands out the pid that WaitFor and
 * KillGroup work on. The video checks shell out to ffmpeg and ffprobe through
 * test_support::Capture, and ClockFaults pairs the log's retraces with the times from VideoTimes.
 * No state is kept between calls, but a process can be reaped just once, so a caller must keep the
 * status from the first successful WaitFor.
 */
#include "tests/retrace/show_processes.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <thread>

#include "tests/support/support.h"

namespace show_test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

std::string Quoted(const fs::path& p) {
  std::string quoted = "'";
  quoted += p.string();
  quoted += "'";
  return quoted;
}

}  // namespace

pid_t StartPlayer(const PlayerRun& run) {
  std::vector<std::string> strings{run.exe.string()};
  strings.insert(strings.end(), run.args.begin(), run.args.end());
  std::vector<char*> argv;
  for (auto& a : strings) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid != 0) return pid;
  setpgid(0, 0);
  // Resource limits survive execv, so a limit set here in the child binds the started program and
  // leaves the test process alone.
  if (run.file_size_limit) {
    const rlimit limit{static_cast<rlim_t>(run.file_size_limit), static_cast<rlim_t>(run.file_size_limit)};
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  if (chdir(run.workdir.c_str()) != 0) _exit(120);
  if (!run.tmpdir.empty()) setenv("TMPDIR", run.tmpdir.c_str(), 1);
  const int null_fd = open("/dev/null", O_RDWR);
  dup2(null_fd, 0);
  dup2(null_fd, 1);
  const int err_fd = open(run.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  dup2(err_fd, 2);
  execv(argv[0], argv.data());
  _exit(127);
}

std::optional<int> WaitFor(pid_t pid, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    int status = 0;
    // A process killed by signal 9 gives 128 + 9 = 137. The poll comes before the look at the
    // clock, so even a zero timeout finds a process that has already ended.
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
    std::this_thread::sleep_for(5ms);
  }
}

void KillGroup(pid_t pid) {
  kill(-pid, SIGKILL);
  WaitFor(pid, 5s);
}

long LogLines(const fs::path& log) {
  const std::string text = test_support::ReadFile(log);
  EXPECT_TRUE(text.empty() || text.back() == '\n') << "the log ends inside a line";
  // A header and three rows hold four newlines, which gives 3; an empty log would give -1 and is
  // raised to 0.
  return std::max<long>(0, static_cast<long>(std::count(text.begin(), text.end(), '\n')) - 1);
}

long DecodedFrames(const fs::path& video) {
  // stderr is folded into the captured output, so a single message from ffmpeg at error level is
  // enough for -1.
  if (!test_support::Capture("ffmpeg -v error -i " + Quoted(video) + " -f null - 2>&1").empty()) return -1;
  const std::string n = test_support::Capture(
      "ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames -of csv=p=0 " +
      Quoted(video));
  return n.empty() ? -1 : std::stol(n);
}

std::vector<double> VideoTimes(const fs::path& video) {
  std::istringstream text(test_support::Capture("ffprobe -v error -select_streams v:0 -show_entries packet=pts_time "
                                                "-of csv=p=0 " + Quoted(video)));
  std::vector<double> times;
  for (std::string line; std::getline(text, line);)
    if (!line.empty()) times.push_back(std::stod(line));
  // Packets are listed in stored order, which differs from presentation order when the codec
  // reorders frames.
  std::sort(times.begin(), times.end());
  return times;
}

std::string ClockFaults(const fs::path& video, const fs::path& log) {
  std::vector<long long> retraces;  // the show log's second column
  std::istringstream lines(test_support::ReadFile(log));
  std::string line;
  std::getline(lines, line);
  while (std::getline(lines, line)) {
    long long frame = 0, retrace = 0;
    if (std::sscanf(line.c_str(), "%lld\t%lld", &frame, &retrace) == 2) retraces.push_back(retrace);
  }
  const std::vector<double> times = VideoTimes(video);
  std::ostringstream faults;
  if (retraces.size() != times.size())
    faults << times.size() << " frames in the video, " << retraces.size() << " in the log\n";
  // One retrace lasts 420 000 / 25 175 000 s; Matroska keeps milliseconds.
  const double tick = video.extension() == ".mkv" ? 0.001 : 1e-6;
  int shown = 0;
  for (std::size_t i = 0; i < std::min(retraces.size(), times.size()); ++i) {
    // For a frame 60 retraces after the first this is 60 * 420000 / 25175000 = 1.000993 s.
    const double show = static_cast<double>(retraces[i] - retraces[0]) * 420000.0 / 25175000.0;
    // Rounding to the container's tick moves a time by up to half a tick, 0.5 ms for .mkv, and one
    // microsecond is allowed on top. shown++ is reached only by frames outside that, so at most
    // five are listed.
    if (std::abs(times[i] - show) > tick / 2 + 1e-6 && shown++ < 5)
      faults << "frame " << i << " (retrace " << retraces[i] << ") at " << times[i] << " s, the show's " << show
             << " s\n";
  }
  return faults.str();
}

std::vector<fs::path> LeftBehind(const fs::path& dir) {
  std::vector<fs::path> left;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.starts_with(".retrace-work-") || name.ends_with(".part")) left.push_back(it->path());
  }
  return left;
}

std::vector<pid_t> ProcessesNaming(const std::string& path) {
  std::vector<pid_t> pids;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/proc", ec)) {
    const std::string pid = entry.path().filename().string();
    // Processes appear in /proc under all-digit names; other entries, such as "self", are skipped.
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    std::string cmdline = test_support::ReadFile(entry.path() / "cmdline");
    if (cmdline.find(path) != std::string::npos) pids.push_back(std::stoi(pid));
  }
  return pids;
}

}  // namespace show_test
