// A headless show recorded in segments side by side and joined without re-encoding gives
// the frames of an unbroken recording: the same count, the same times, the same pictures
// (exactly when lossless; within the quality's own bound for H.264, joins included). The
// whole show's video keeps the show's clock: every frame at its show time in the log,
// the gaps between parts included, a chapter from each part's first frame.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/retrace/show_processes.h"
#include "tests/support/support.h"

namespace {

namespace fs = std::filesystem;
using test_support::Capture;
using test_support::RunProgram;
using test_support::ShowPath;
using test_support::TempDir;

// nebula plays 19 s: with four processes, segments of five seconds, so three joins.
const std::vector<std::string> kSegmented = {"--headless", "nebula", "--jobs", "4", "--record-scale", "1"};

std::string Quoted(const fs::path& p) {
  std::string quoted = "'";
  quoted += p.string();
  quoted += "'";
  return quoted;
}

// Every decoded frame: its time, duration and a digest of its pixels, one line each.
std::vector<std::string> FrameDigests(const fs::path& video) {
  std::istringstream text(Capture("ffmpeg -v error -i " + Quoted(video) + " -f framemd5 - 2>&1"));
  std::vector<std::string> lines;
  for (std::string line; std::getline(text, line);)
    if (!line.empty() && line[0] != '#') lines.push_back(line);
  return lines;
}

// Every decoded frame's time, in the stream's time base.
std::vector<long long> FrameTimes(const fs::path& video) {
  std::istringstream text(
      Capture("ffprobe -v error -select_streams v:0 -show_entries frame=pts -of csv=p=0 " + Quoted(video)));
  std::vector<long long> times;
  // A key frame's line carries its side data after a comma, and a line of its own.
  for (std::string line; std::getline(text, line);)
    if (!line.empty()) times.push_back(std::stoll(line));
  return times;
}

// The worst PSNR of any frame of `test` against `reference`, in RGB, in dB.
double WorstPsnr(const fs::path& reference, const fs::path& test) {
  const std::string stats = Capture(
      "ffmpeg -v error -i " + Quoted(reference) + " -i " + Quoted(test) +
      " -lavfi '[0:v]settb=1/1000,setpts=N,format=gbrp[a];[1:v]settb=1/1000,setpts=N,"
      "scale=in_color_matrix=bt709:in_range=tv:flags=neighbor,format=gbrp[b];[a][b]psnr=stats_file=-' -f null - "
      "2>/dev/null");
  double worst = 1e9;
  std::istringstream lines(stats);
  for (std::string line; std::getline(lines, line);) {
    const auto at = line.find("psnr_avg:");
    if (at == std::string::npos) continue;
    const std::string value = line.substr(at + 9, line.find(' ', at) - at - 9);
    worst = std::min(worst, value == "inf" ? 99.0 : std::stod(value));
  }
  return worst;
}

class SegmentedRecording : public testing::Test {
 protected:
  void SetUp() override {
    if (Capture("command -v ffmpeg && command -v ffprobe").empty()) GTEST_SKIP() << "ffmpeg and ffprobe are needed";
  }
  // Records with `program` (retrace or nebula) into `name`.
  void Record(const std::string& program, const std::string& name, std::vector<std::string> args) {
    args.push_back("--record");
    args.push_back((dir_ / name).string());
    const auto run = RunProgram(ShowPath(program), args, ShowPath(program).parent_path());
    ASSERT_EQ(run.status, 0) << name << ": " << run.err;
  }
  TempDir dir_;
};

TEST_F(SegmentedRecording, LosslessEqualsTheUnbrokenRecordingFrameForFrame) {
  Record("nebula", "unbroken.mkv", {"--headless", "--record-scale", "1"});
  Record("retrace", "segmented.mkv", kSegmented);
  const auto unbroken = FrameDigests(dir_ / "unbroken.mkv");
  ASSERT_GT(unbroken.size(), 1000u);
  EXPECT_EQ(FrameDigests(dir_ / "segmented.mkv"), unbroken);
}

TEST_F(SegmentedRecording, SharedQualityHasTheUnbrokenTimesAndItsBoundAtEveryFrame) {
  Record("nebula", "lossless.mkv", {"--headless", "--record-scale", "1"});
  Record("nebula", "unbroken.mp4", {"--headless", "--record-scale", "1"});
  Record("retrace", "segmented.mp4", kSegmented);
  EXPECT_EQ(Capture("ffmpeg -v error -i " + Quoted(dir_ / "segmented.mp4") + " -f null - 2>&1"), "")
      << "the joined video decodes cleanly";
  const auto times = FrameTimes(dir_ / "unbroken.mp4");
  ASSERT_GT(times.size(), 1000u);
  EXPECT_EQ(FrameTimes(dir_ / "segmented.mp4"), times);
  EXPECT_GE(WorstPsnr(dir_ / "lossless.mkv", dir_ / "segmented.mp4"), 45.0);
}

TEST_F(SegmentedRecording, TheWholeShowsFramesAreAtTheLogsShowTimesAndTheChaptersOnEachPartsFirst) {
  const fs::path video = dir_ / "show.mkv", log = dir_ / "show.log";
  Record("retrace", "show.mkv", {"--headless", "--record-scale", "1", "--jobs", "6", "--frame-log", log.string()});
  EXPECT_EQ(show_test::ClockFaults(video, log), "");
  // Each part's first frame: its retrace in the show, and where its chapter begins.
  std::istringstream lines(test_support::ReadFile(log));
  std::string line, part;
  std::getline(lines, line);
  std::vector<std::pair<std::string, long long>> firsts;
  while (std::getline(lines, line)) {
    const std::string name = line.substr(line.rfind('\t') + 1);
    if (name != part) firsts.emplace_back(name, std::stoll(line.substr(line.find('\t') + 1)));
    part = name;
  }
  ASSERT_EQ(firsts.size(), 5u);
  std::istringstream chapters(Capture("ffprobe -v error -of csv=p=0 -show_entries chapter=start_time:chapter_tags=title " +
                                      Quoted(video)));
  for (const auto& [name, retrace] : firsts) {
    ASSERT_TRUE(std::getline(chapters, line)) << "no chapter for " << name;
    double start = 0;
    char title[32] = {};
    ASSERT_EQ(std::sscanf(line.c_str(), "%lf,%31s", &start, title), 2) << line;
    EXPECT_EQ(title, name);
    EXPECT_NEAR(start, static_cast<double>(retrace - firsts.front().second) * 84 / 5035, 0.0005) << name;
  }
}

}  // namespace
