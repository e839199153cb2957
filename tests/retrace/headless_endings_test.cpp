// Every way a headless show ends, as real processes with real signals: a stop sent to the
// player or to its process group, while the segments record, while they are joined, with
// a part stalled or again and again, finishes every capture with the show up to there
// (the video decodes to its end, each frame at the log's show time, with as many frames
// as the log has lines and as there are PNGs) and gives 128 + the signal; no part process
// outlives the player, even one killed with SIGKILL; no work folder or temporary file
// stays behind (after SIGKILL, once the next show has run beside them).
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

#include "tests/retrace/show_processes.h"
#include "tests/support/support.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace show_test;
using test_support::Capture;
using test_support::ShowPath;
using test_support::TempDir;

// When the stop comes.
enum class When {
  kUnderWay,        // while the segments record
  kJoining,         // while the segments' videos are joined
  kSegmentStalled,  // with one segment's process stopped (SIGSTOP)
  kRepeated,        // again and again, every 3 ms, as a quick hand on Ctrl-C
};

struct StopCase {
  const char* name;
  int signal;
  bool to_group;  // to the player's process group rather than its pid
  const char* video;
  When when = When::kUnderWay;
};
void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

// True once no process names `path`, waiting at most `longest`.
bool NoneLeft(const fs::path& path, std::chrono::milliseconds longest) {
  const auto deadline = std::chrono::steady_clock::now() + longest;
  while (!ProcessesNaming(path.string()).empty()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(50ms);
  }
  return true;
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

// Waits until the show's video is being joined: its temporary file (beside it) has
// begun to fill.
bool WaitUntilJoining(const fs::path& dir, pid_t player, std::chrono::milliseconds longest) {
  const auto deadline = std::chrono::steady_clock::now() + longest;
  while (std::chrono::steady_clock::now() < deadline && kill(player, 0) == 0) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec))
      if (entry.path().filename().string().starts_with(".show.") && entry.path().extension() == ".part" &&
          entry.file_size(ec) > 0 && !ec)
        return true;
    std::this_thread::sleep_for(1ms);
  }
  return false;
}

// Sends `signal` every 3 ms until the player has ended (or for two seconds).
void SendAgainAndAgain(pid_t target, pid_t player, int signal) {
  const auto until = std::chrono::steady_clock::now() + 2s;
  while (std::chrono::steady_clock::now() < until) {
    int status = 0;
    if (kill(target, signal) != 0 || waitpid(player, &status, WNOHANG | WNOWAIT) == player) return;
    std::this_thread::sleep_for(3ms);
  }
}

class ShowStopped : public testing::TestWithParam<StopCase> {};

TEST_P(ShowStopped, FinishesEveryCaptureWithTheShowSoFarAndLeavesNothingRunning) {
  const StopCase& c = GetParam();
  if (Capture("command -v ffmpeg && command -v ffprobe").empty()) GTEST_SKIP() << "ffmpeg and ffprobe are needed";
  TempDir dir;
  const fs::path video = dir / (std::string("show") + c.video), log = dir / "show.log", png = dir / "png";
  // At a small scale and on a few processes, so that the test stays light in memory and
  // time (the ending path is the same at every size).
  const bool joining = c.when == When::kJoining;
  std::vector<std::string> args{"--headless", "--record", video.string(), "--record-scale", "1",
                                "--jobs", "4", "--frame-log", log.string()};
  if (!joining) args.insert(args.end(), {"--frames", png.string()});
  const pid_t pid = StartPlayer({ShowPath("retrace"), args, ShowPath("retrace").parent_path(), dir.path(),
                                 dir / "err.txt"});
  const pid_t target = c.to_group ? -pid : pid;
  bool ready = false;
  if (joining) {
    ready = WaitUntilJoining(dir.path(), pid, 120s);
  } else {
    ready = WaitUntilUnderWay(png, 60s);
  }
  if (ready && c.when == When::kSegmentStalled) {
    const std::vector<pid_t> parts = ProcessesNaming((png / ".retrace-work-").string());
    ready = !parts.empty() && kill(parts.front(), SIGSTOP) == 0;
    std::this_thread::sleep_for(200ms);
  }
  if (!ready) KillGroup(pid);
  ASSERT_TRUE(ready) << "the show did not get to the moment of the stop";
  const auto stop = std::chrono::steady_clock::now();
  ASSERT_EQ(kill(target, c.signal), 0);
  if (c.when == When::kRepeated) SendAgainAndAgain(target, pid, c.signal);
  // Within a second, where nothing else loads the machine; a stalled part or a join
  // long under way must not hold it for the seconds a part's own end would take.
  const std::optional<int> status = WaitFor(pid, c.when == When::kUnderWay ? 30s : 5s);
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - stop).count();
  if (!status) KillGroup(pid);
  ASSERT_TRUE(status) << "the player did not end in " << took << " s";
  const std::string err = test_support::ReadFile(dir / "err.txt");
  EXPECT_EQ(*status, 128 + c.signal) << err;
  EXPECT_TRUE(NoneLeft(dir.path(), 3s)) << "a part outlived the player";
  if (c.signal == SIGKILL) {
    EXPECT_FALSE(LeftBehind(dir.path()).empty()) << "SIGKILL leaves no time to clean up";
    // Nothing could clean up after the player; the next show that writes beside its
    // files does: its work folder and the temporary files of its outputs go.
    const auto run = test_support::RunProgram(
        ShowPath("retrace"), {"--headless", "nebula", "--duration", "0.1", "--frames", png.string(), "--frame-log",
                              (dir / "next.log").string()},
        ShowPath("retrace").parent_path());
    EXPECT_EQ(run.status, 0) << run.err;
  } else {
    EXPECT_EQ(err.find(".retrace-work-"), std::string::npos) << "a message names a work file: " << err;
    const long lines = LogLines(log);
    EXPECT_GT(lines, 0) << err;
    EXPECT_EQ(DecodedFrames(video), lines) << "the video and the log disagree\n" << err;
    EXPECT_EQ(ClockFaults(video, log), "");
    if (!joining) {
      long pngs = 0;
      for (const auto& entry : fs::directory_iterator(png))
        if (entry.path().extension() == ".png") ++pngs;
      EXPECT_EQ(pngs, lines) << "the PNGs and the log disagree";
    }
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
  const pid_t pid = StartPlayer({ShowPath("retrace"),
                                 {"--headless", "--record", video.string(), "--record-scale", "1", "--frame-log",
                                  log.string(), "--duration", "60", "--jobs", "3"},
                                 ShowPath("retrace").parent_path(), dir.path(), dir / "err.txt", 1 << 20});
  const std::optional<int> status = WaitFor(pid, 120s);
  if (!status) KillGroup(pid);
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
                                         StopCase{"sigkill_to_the_group", SIGKILL, true, ".mp4"},
                                         StopCase{"sigint_while_joining", SIGINT, false, ".mkv", When::kJoining},
                                         StopCase{"sigterm_while_joining", SIGTERM, false, ".mp4", When::kJoining},
                                         StopCase{"sighup_while_joining", SIGHUP, true, ".mkv", When::kJoining},
                                         StopCase{"sigint_with_a_part_stalled", SIGINT, false, ".mp4",
                                                  When::kSegmentStalled},
                                         StopCase{"sigterm_to_the_group_with_a_part_stalled", SIGTERM, true, ".mkv",
                                                  When::kSegmentStalled},
                                         StopCase{"sigint_again_and_again", SIGINT, false, ".mp4", When::kRepeated},
                                         StopCase{"sigint_again_and_again_to_the_group", SIGINT, true, ".mkv",
                                                  When::kRepeated}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
