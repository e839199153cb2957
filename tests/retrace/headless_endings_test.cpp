// Every way a headless show ends, as real processes with real signals: a stop sent to the
// player or to its process group finishes every capture with the show up to there (the
// video decodes to its end, with as many frames as the log has lines and as there are
// PNGs) and gives 128 + the signal; no part process outlives the player, even one killed
// with SIGKILL; no work folder or temporary file stays behind.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/support.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test_support::Capture;
using test_support::ShowPath;
using test_support::TempDir;

struct StopCase {
  const char* name;
  int signal;
  bool to_group;  // to the player's process group rather than its pid
  const char* video;
};
void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

// The player in a process group of its own, in the show folder, its messages in a file,
// and its temporary folder the one that file is in.
pid_t StartPlayer(const std::vector<std::string>& args, const fs::path& err, rlim_t file_size_limit = 0) {
  std::vector<std::string> argv_strings{ShowPath("retrace").string()};
  argv_strings.insert(argv_strings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argv_strings) argv.push_back(a.data());
  argv.push_back(nullptr);
  const std::string dir = ShowPath("retrace").parent_path().string();
  const pid_t pid = fork();
  if (pid != 0) return pid;
  setpgid(0, 0);
  if (file_size_limit) {
    const rlimit limit{file_size_limit, file_size_limit};
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  if (chdir(dir.c_str()) != 0) _exit(120);
  setenv("TMPDIR", err.parent_path().c_str(), 1);
  const int null_fd = open("/dev/null", O_RDWR);
  dup2(null_fd, 0);
  dup2(null_fd, 1);
  const int err_fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  dup2(err_fd, 2);
  execv(argv[0], argv.data());
  _exit(127);
}

std::optional<int> WaitFor(pid_t pid, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
    std::this_thread::sleep_for(10ms);
  }
}

// Processes whose command line names `path`: the player's parts write beneath it.
int ProcessesNaming(const fs::path& path) {
  int count = 0;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/proc", ec)) {
    const std::string pid = entry.path().filename().string();
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    std::string cmdline = test_support::ReadFile(entry.path() / "cmdline");
    if (cmdline.find(path.string()) != std::string::npos) ++count;
  }
  return count;
}

// True once no process names `path`, waiting at most `longest`.
bool NoneLeft(const fs::path& path, std::chrono::milliseconds longest) {
  const auto deadline = std::chrono::steady_clock::now() + longest;
  while (ProcessesNaming(path) > 0) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(50ms);
  }
  return true;
}

// Work folders and temporary files anywhere beneath `dir`.
std::vector<fs::path> LeftBehind(const fs::path& dir) {
  std::vector<fs::path> left;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(".retrace-work-") || name.ends_with(".part")) left.push_back(entry.path());
  }
  return left;
}

long LogLines(const fs::path& log) {
  const std::string text = test_support::ReadFile(log);
  EXPECT_TRUE(text.empty() || text.back() == '\n') << "the log ends inside a line";
  return std::max<long>(0, static_cast<long>(std::count(text.begin(), text.end(), '\n')) - 1);
}

long DecodedFrames(const fs::path& video) {
  std::string q = "'";
  q += video.string();
  q += "'";
  if (!Capture("ffmpeg -v error -i " + q + " -f null - 2>&1").empty()) return -1;
  const std::string n = Capture("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                                "stream=nb_read_frames -of csv=p=0 " + q);
  return n.empty() ? -1 : std::stol(n);
}

// Waits until a segment of the show has logged a few seconds of frames (its log in the
// work folder in `frames_dir`), so that a stop finds the show under way.
bool WaitUntilUnderWay(const fs::path& frames_dir, std::chrono::milliseconds longest) {
  const auto deadline = std::chrono::steady_clock::now() + longest;
  while (std::chrono::steady_clock::now() < deadline) {
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(frames_dir, ec)) {
      const std::string name = entry.path().filename().string();
      // A segment's log, whole or still under its temporary name.
      if (name.find(".log") != std::string::npos && name.find("-length.log") == std::string::npos &&
          entry.file_size(ec) > 4096 && !ec)
        return true;
    }
    std::this_thread::sleep_for(20ms);
  }
  return false;
}

class ShowStopped : public testing::TestWithParam<StopCase> {};

TEST_P(ShowStopped, FinishesEveryCaptureWithTheShowSoFarAndLeavesNothingRunning) {
  const StopCase& c = GetParam();
  if (Capture("command -v ffmpeg && command -v ffprobe").empty()) GTEST_SKIP() << "ffmpeg and ffprobe are needed";
  TempDir dir;
  const fs::path video = dir / (std::string("show") + c.video), log = dir / "show.log", png = dir / "png";
  // At scale 1 and on a few processes, so that the test stays light in memory and time
  // (the ending path is the same at every size).
  const pid_t pid = StartPlayer({"--headless", "--record", video.string(), "--record-scale", "1", "--jobs", "4",
                                 "--frame-log", log.string(), "--frames", png.string()},
                                dir / "err.txt");
  const bool under_way = WaitUntilUnderWay(png, 60s);
  ASSERT_EQ(kill(c.to_group ? -pid : pid, c.signal), 0);
  ASSERT_TRUE(under_way) << "the show did not get under way";
  const std::optional<int> status = WaitFor(pid, 30s);
  if (!status) {
    kill(-pid, SIGKILL);
    WaitFor(pid, 5s);
  }
  ASSERT_TRUE(status) << "the player did not end";
  const std::string err = test_support::ReadFile(dir / "err.txt");
  EXPECT_EQ(*status, 128 + c.signal) << err;
  EXPECT_TRUE(NoneLeft(dir.path(), 3s)) << "a part outlived the player";
  if (c.signal == SIGKILL) {
    // Nothing could clean up after the player; the next show does.
    const auto run = test_support::RunProgram(ShowPath("retrace"),
                                              {"--headless", "nebula", "--duration", "0.1", "--frames", png.string()},
                                              ShowPath("retrace").parent_path());
    EXPECT_EQ(run.status, 0) << run.err;
    // What SIGKILL leaves of any program: the temporary files of its own open outputs,
    // beside them (never the parts' files, which are in the work folder).
    for (const auto& entry : fs::directory_iterator(dir.path())) {
      const std::string name = entry.path().filename().string();
      if (name.ends_with(".part") && (name.starts_with(".show.log") || name.starts_with(".show.mp4")))
        fs::remove(entry.path());
    }
  } else {
    EXPECT_EQ(err.find(".retrace-work-"), std::string::npos) << "a message names a work file: " << err;
    const long lines = LogLines(log);
    EXPECT_GT(lines, 0) << err;
    EXPECT_EQ(DecodedFrames(video), lines) << "the video and the log disagree\n" << err;
    long pngs = 0;
    for (const auto& entry : fs::directory_iterator(png))
      if (entry.path().extension() == ".png") ++pngs;
    EXPECT_EQ(pngs, lines) << "the PNGs and the log disagree";
  }
  EXPECT_EQ(LeftBehind(dir.path()), std::vector<fs::path>{});
}

// A segment's recording that fails (here at the size limit, which every part inherits)
// stops the show with one message naming the user's file and the reason, status 3; the
// log keeps its whole lines, the video is not left half made.
TEST(ShowFailing, SaysSoOnceNamingTheUsersFile) {
  TempDir dir;
  // Lossless frames reach the limit within the first segments, at a light scale.
  const fs::path video = dir / "show.mkv", log = dir / "show.log";
  const pid_t pid = StartPlayer({"--headless", "--record", video.string(), "--record-scale", "1", "--frame-log",
                                 log.string(), "--duration", "60", "--jobs", "3"},
                                dir / "err.txt", 1 << 20);
  const std::optional<int> status = WaitFor(pid, 120s);
  if (!status) {
    kill(-pid, SIGKILL);
    WaitFor(pid, 5s);
  }
  ASSERT_TRUE(status);
  const std::string err = test_support::ReadFile(dir / "err.txt");
  EXPECT_EQ(*status, 3) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_NE(err.find("recording " + video.string() + ": "), std::string::npos) << err;
  EXPECT_NE(err.find("File too large"), std::string::npos) << err;
  EXPECT_FALSE(fs::exists(video));
  EXPECT_GT(LogLines(log), 0);
  EXPECT_TRUE(NoneLeft(dir.path(), 3s));
  EXPECT_EQ(LeftBehind(dir.path()), std::vector<fs::path>{});
}

INSTANTIATE_TEST_SUITE_P(Signals, ShowStopped,
                         testing::Values(StopCase{"sigint", SIGINT, false, ".mp4"},
                                         StopCase{"sigterm", SIGTERM, false, ".mkv"},
                                         StopCase{"sighup_to_the_group", SIGHUP, true, ".mp4"},
                                         StopCase{"sigquit", SIGQUIT, false, ".mkv"},
                                         StopCase{"sigterm_to_the_group", SIGTERM, true, ".mkv"},
                                         StopCase{"sigkill", SIGKILL, false, ".mp4"},
                                         StopCase{"sigkill_to_the_group", SIGKILL, true, ".mp4"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
