// Each ending of a run times each capture: the program's own end, the stop signals, a
// reader that goes away, a file over its size limit, a full disk, a FIFO nobody reads, a
// closed standard output and (in a window) the display going away. Whatever the ending,
// the video decodes to its last frame, the frame log has whole lines and as many as the
// video has frames, every PNG decodes, and no temporary file is left behind.
#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/busy_machine.h"
#include "tests/support/support.h"
#ifdef RETRACE_ENDINGS_IN_WINDOW
#include "tests/window/x_harness.h"
#endif

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test_support::TempDir;

enum class Ending {
  kOwnExit,      // the program ends by itself
  kSigint,
  kSigterm,
  kSighup,
  kSigquit,
  kClosedReader,  // the frame log goes to a pipe whose reader stops reading and closes it
  kFileTooLarge,  // ulimit -f
  kDiskFull,      // a small tmpfs
  kStalledFifo,   // the frame log goes to a FIFO nobody reads; then Ctrl-C
  kClosedStdout,  // started with standard output closed
  kDisplayLost,   // the X server goes away (window only)
};

struct Case {
  const char* name;
  Ending ending;
  int status;              // expected exit status; -1: any failure status (not 0)
  bool window;
  const char* video;       // ".mp4" or ".mkv"
  const char* stdout_log = "-";  // the frame log's name when it goes to standard output
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// A child process with control over how it starts.
struct Launch {
  fs::path exe;
  std::vector<std::string> args;
  fs::path workdir;
  std::map<std::string, std::string> environment;
  bool close_stdout = false;
  int stdout_fd = -1;             // else /dev/null
  rlim_t file_size_limit = 0;     // 0: none
  int nice = 0;                   // the run's niceness
};

pid_t Start(const Launch& l) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  if (chdir(l.workdir.c_str()) != 0) _exit(120);
  const int null_in = open("/dev/null", O_RDONLY);
  dup2(null_in, 0);
  const int err = open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  dup2(err, 2);
  if (l.close_stdout) {
    close(1);
  } else {
    const int out = l.stdout_fd >= 0 ? l.stdout_fd : open("/dev/null", O_WRONLY);
    dup2(out, 1);
  }
  for (int fd = 3; fd < 256; ++fd) close(fd);
  if (l.file_size_limit) {
    rlimit r{l.file_size_limit, l.file_size_limit};
    setrlimit(RLIMIT_FSIZE, &r);
  }
  for (const auto& [k, v] : l.environment) setenv(k.c_str(), v.c_str(), 1);
  if (l.nice != 0 && setpriority(PRIO_PROCESS, 0, l.nice) != 0) _exit(121);
  std::vector<char*> argv;
  std::string exe = l.exe.string();
  argv.push_back(exe.data());
  std::vector<std::string> args = l.args;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  execv(exe.c_str(), argv.data());
  _exit(127);
}

// The exit status, or 128 + signal; nothing when the child has not ended by the deadline.
std::optional<int> WaitFor(pid_t pid, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    int status = 0;
    const pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
    std::this_thread::sleep_for(5ms);
  }
}

using test_support::Capture;

// Decodes the whole video; the number of frames, or -1 when it does not decode cleanly.
long DecodedFrames(const fs::path& video) {
  const std::string errors = Capture("ffmpeg -v error -i '" + video.string() + "' -f null - 2>&1");
  if (!errors.empty()) return -1;
  const std::string count = Capture("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                                    "stream=nb_read_frames -of csv=p=0 '" + video.string() + "' 2>/dev/null");
  return count.empty() ? -1 : std::stol(count);
}

// The lines of a frame log after its header; fails the test on a line cut short.
long WholeLogLines(const fs::path& log) {
  const std::string text = test_support::ReadFile(log);
  if (text.empty()) return 0;
  EXPECT_EQ(text.back(), '\n') << log << " ends inside a line";
  long lines = 0;
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t end = text.find('\n', begin);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(begin, end - begin);
    if (begin > 0) {
      EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 5) << "malformed line in " << log << ": " << line;
      ++lines;
    }
    begin = end + 1;
  }
  return lines;
}

long PngCount(const fs::path& dir) {
  std::error_code error;
  long count = 0;
  for (fs::directory_iterator it(dir, error), end; !error && it != end; it.increment(error))
    count += it->path().extension() == ".png";
  return count;
}

bool Mounted(const fs::path& dir, const char* size) {
  return mount("tmpfs", dir.c_str(), "tmpfs", 0, (std::string("size=") + size).c_str()) == 0;
}

// Every ending is tried on a busy machine: busy loops on every core, the run at the lowest
// priority, so that a slow encoder or a late stop is part of what is tested.
class Endings : public ::testing::TestWithParam<Case> {
 protected:
  test_support::BusyMachine busy_;
};

TEST_P(Endings, LeaveWholeCaptures) {
  const Case& c = GetParam();
  TempDir dir;
  const bool ends_by_itself = c.ending == Ending::kOwnExit || c.ending == Ending::kClosedStdout;
  // curtain ends by itself after about 26 s of show, headless in a second or two;
  // facets is long enough to be stopped in the middle.
  const std::string program = ends_by_itself ? "curtain" : "facets";
  const auto& all = test_support::ShowDataFiles(program);
  // facets' first four scenes are long enough for every ending.
  const std::vector<std::string> data(all.begin(), all.begin() + std::min<std::size_t>(all.size(), 4));
  for (const auto& f : data) fs::copy_file(test_support::ShowPath(f), dir / f);
  if (c.ending == Ending::kClosedStdout) fs::remove(dir / "orrery.pcx");  // curtain says so on standard output

  fs::path out = dir / "out";
  fs::create_directory(out);
  bool mounted = false;
  if (c.ending == Ending::kDiskFull) {
    if (!Mounted(out, "1m")) GTEST_SKIP() << "cannot mount a small tmpfs here";
    mounted = true;
  }
  struct Unmount {
    fs::path p;
    bool on;
    ~Unmount() {
      if (on) umount2(p.c_str(), MNT_DETACH);
    }
  } unmount{out, mounted};

  const fs::path video = out / (std::string("video") + c.video);
  fs::path log = out / "frames.tsv";
  // A copy without the show's data beside it: only the files copied here are found.
  Launch l{test_support::ProgramAlone(program), {}, dir.path(), {}, false, -1, 0, test_support::BusyRunNice()};
  // At the recording's smallest size: the encoder is slow enough at the run's priority.
  l.args = {"--record", video.string(), "--record-scale", "1", "--frames", (out / "png").string()};
  int pipe_fds[2] = {-1, -1};
  if (c.ending == Ending::kClosedReader) {
    ASSERT_EQ(pipe2(pipe_fds, O_CLOEXEC), 0);  // kept by no other child (the X server)
    l.stdout_fd = pipe_fds[1];
    l.args.insert(l.args.end(), {"--frame-log", c.stdout_log});
  } else if (c.ending == Ending::kStalledFifo) {
    const fs::path fifo = out / "stalled.fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    // A reader that opens the FIFO and never reads: the pipe fills and the writer blocks.
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    pipe_fds[0] = reader;
    l.args.insert(l.args.end(), {"--frame-log", fifo.string()});
  } else {
    l.args.insert(l.args.end(), {"--frame-log", log.string()});
  }
  if (c.ending == Ending::kClosedStdout) l.close_stdout = true;
  if (c.ending == Ending::kFileTooLarge) l.file_size_limit = 1 << 20;

#ifdef RETRACE_ENDINGS_IN_WINDOW
  std::unique_ptr<window_harness::Xvfb> server;
#endif
  if (c.window) {
#ifdef RETRACE_ENDINGS_IN_WINDOW
    if (window_harness::FindXvfb().empty()) GTEST_SKIP() << "Xvfb is not installed";
    std::string error;
    server = window_harness::Xvfb::Start(&error);
    ASSERT_TRUE(server) << error;
    // The OpenGL driver keeps allocations the leak check cannot tell apart (sanitizer builds).
    l.environment = {{"DISPLAY", server->display_name()}, {"SDL_VIDEODRIVER", "x11"},
                     {"ASAN_OPTIONS", "detect_leaks=0:abort_on_error=1"}};
    l.args.insert(l.args.end(), {"--scale", "1"});
#else
    GTEST_SKIP() << "built without the window backend";
#endif
  } else {
    l.args.push_back("--headless");
  }

  const pid_t pid = Start(l);
  if (pipe_fds[1] >= 0) close(pipe_fds[1]);
  // Let the run get well under way: on a busy machine that takes as long as it takes, so
  // wait for its first pictures, then a little more.
  const bool stopped_from_outside = c.ending != Ending::kOwnExit && c.ending != Ending::kClosedStdout &&
                                    c.ending != Ending::kFileTooLarge && c.ending != Ending::kDiskFull;
  std::optional<int> status;
  if (stopped_from_outside) {
    const auto deadline = std::chrono::steady_clock::now() + 120s;
    while (!status && PngCount(out / "png") < 2 && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(20ms);
      status = WaitFor(pid, 0ms);
    }
    EXPECT_FALSE(status) << "the run ended before it was stopped";
  }
  const auto settle = c.window ? 1000ms : 300ms;
  if (!status) switch (c.ending) {
    case Ending::kSigint:
    case Ending::kSigterm:
    case Ending::kSighup:
    case Ending::kSigquit: {
      std::this_thread::sleep_for(settle);
      const int s = c.ending == Ending::kSigint    ? SIGINT
                    : c.ending == Ending::kSigterm ? SIGTERM
                    : c.ending == Ending::kSighup  ? SIGHUP
                                                   : SIGQUIT;
      kill(pid, s);
      status = WaitFor(pid, 60s);
      break;
    }
    case Ending::kClosedReader: {
      // Read a few lines, then go away.
      char buffer[256];
      ASSERT_GT(read(pipe_fds[0], buffer, sizeof buffer), 0);
      std::this_thread::sleep_for(settle);
      close(pipe_fds[0]);
      status = WaitFor(pid, 60s);
      break;
    }
    case Ending::kStalledFifo: {
      std::this_thread::sleep_for(settle);
      kill(pid, SIGINT);
      const auto asked = std::chrono::steady_clock::now();
      status = WaitFor(pid, 10s);
      // Within a second of its own waiting (half a second for the blocked write, a second
      // for the log's reader), and what the busy machine's scheduler adds at the run's
      // low priority.
      EXPECT_LT(std::chrono::steady_clock::now() - asked, 8s) << "a stop must end a blocked run within a second";
      close(pipe_fds[0]);
      break;
    }
    case Ending::kDisplayLost: {
#ifdef RETRACE_ENDINGS_IN_WINDOW
      std::this_thread::sleep_for(settle);
      kill(server->pid(), SIGKILL);
      status = WaitFor(pid, 60s);
#endif
      break;
    }
    default:
      status = WaitFor(pid, 300s);
      break;
  }
  if (!status) {
    kill(pid, SIGKILL);
    WaitFor(pid, 5s);
  }
  ASSERT_TRUE(status) << "the run did not end";
  const std::string err = test_support::ReadFile(dir / "stderr.txt");
  if (c.status >= 0) {
    EXPECT_EQ(*status, c.status) << err;
  } else {
    EXPECT_NE(*status, 0) << err;
  }

  // Nothing half-written stays behind, under any name.
  for (const auto& entry : fs::recursive_directory_iterator(out)) {
    const std::string name = entry.path().filename().string();
    EXPECT_FALSE(name.ends_with(".part")) << "left behind: " << entry.path();
  }
  // Every PNG decodes.
  long pngs = 0;
  if (fs::is_directory(out / "png")) {
    for (const auto& entry : fs::directory_iterator(out / "png")) {
      const auto image = test_support::ReadIndexedPng(entry.path());
      EXPECT_EQ(image.width, 320) << entry.path();
      ++pngs;
    }
  }
  // A capture whose own file failed (full disk, size limit) may be absent, never broken.
  const bool outputs_may_fail = c.ending == Ending::kDiskFull || c.ending == Ending::kFileTooLarge;
  const bool has_log = c.ending != Ending::kClosedReader && c.ending != Ending::kStalledFifo;
  long log_lines = -1;
  if (has_log && fs::exists(log)) {
    log_lines = WholeLogLines(log);
  } else if (has_log) {
    EXPECT_TRUE(outputs_may_fail) << "no frame log";
  }
  if (fs::exists(video)) {
    const long frames = DecodedFrames(video);
    EXPECT_GT(frames, 0) << video << " does not decode to its end\n" << err;
    if (!outputs_may_fail) {
      if (log_lines >= 0) {
        EXPECT_EQ(frames, log_lines) << "the log and the video disagree";
      }
      EXPECT_EQ(frames, pngs) << "the PNGs and the video disagree";
    }
  } else {
    EXPECT_TRUE(outputs_may_fail) << "no video\n" << err;
  }
  if (c.ending == Ending::kClosedStdout) {
    EXPECT_NE(err.find("standard output"), std::string::npos) << err;
  }
}

const Case kCases[] = {
    {"own_exit_mp4", Ending::kOwnExit, 0, false, ".mp4"},
    {"own_exit_mkv", Ending::kOwnExit, 0, false, ".mkv"},
    {"sigint_mp4", Ending::kSigint, 130, false, ".mp4"},
    {"sigterm_mkv", Ending::kSigterm, 143, false, ".mkv"},
    {"sighup_mp4", Ending::kSighup, 129, false, ".mp4"},
    {"sigquit_mkv", Ending::kSigquit, 131, false, ".mkv"},
    {"closed_reader_mp4", Ending::kClosedReader, 141, false, ".mp4"},
    {"closed_reader_dev_stdout_mkv", Ending::kClosedReader, 141, false, ".mkv", "/dev/stdout"},
    {"file_too_large_mkv", Ending::kFileTooLarge, 3, false, ".mkv"},
    {"disk_full_mp4", Ending::kDiskFull, 3, false, ".mp4"},
    {"stalled_fifo_mkv", Ending::kStalledFifo, 130, false, ".mkv"},
    {"closed_stdout_mp4", Ending::kClosedStdout, 1, false, ".mp4"},
    {"window_own_exit_mkv", Ending::kOwnExit, 0, true, ".mkv"},
    {"window_sigint_mp4", Ending::kSigint, 130, true, ".mp4"},
    {"window_sigterm_mkv", Ending::kSigterm, 143, true, ".mkv"},
    {"window_sighup_mp4", Ending::kSighup, 129, true, ".mp4"},
    {"window_sigquit_mkv", Ending::kSigquit, 131, true, ".mkv"},
    {"window_closed_reader_mkv", Ending::kClosedReader, 141, true, ".mkv"},
    {"window_stalled_fifo_mp4", Ending::kStalledFifo, 130, true, ".mp4"},
    {"window_display_lost_mkv", Ending::kDisplayLost, -1, true, ".mkv"},
};

INSTANTIATE_TEST_SUITE_P(Runs, Endings, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
