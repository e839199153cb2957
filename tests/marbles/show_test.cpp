// The whole show: played in this process with every frame checked against the balls of
// the frame it shows, and run as the real program, in the show folder and in an empty one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "marbles/marbles.h"
#include "marbles/palette.h"
#include "tests/marbles/marbles_fixture.h"
#include "tests/support/support.h"

namespace marbles_test {
namespace {

using namespace marbles;
namespace fs = std::filesystem;

const char* const kFiles[] = {"man.dot", "coil.dot", "sphere.dot", "emblem.dot"};
constexpr double kFrameSeconds = 16683.2e-6;

// What a page holds once drawn: the object (index into kFiles), the angles and the
// centres of the balls in drawing order.
struct PageContents {
  int object = -1;  // -1: nothing drawn yet
  std::int16_t x_angle = 0, y_angle = 0, z_angle = 0;
  std::vector<std::pair<int, int>> centres;
};

struct FrameRecord {
  std::int64_t time_us = 0;
  std::uint32_t crc = 0;
  int differences = 0;  // pixels that differ from the page's balls drawn on black
  bool show_palette = false;
  PageContents contents;
};

// The first ball of each file tells the objects apart.
struct FileKey {
  int count;
  std::int16_t x, y, z;
};

std::vector<FileKey> ReadFileKeys() {
  std::vector<FileKey> keys;
  for (const char* name : kFiles) {
    const std::string b = test_support::ReadFile(test_support::ShowPath(name));
    auto at = [&b](std::size_t i) {
      return static_cast<std::int16_t>(static_cast<std::uint8_t>(b[i]) | (static_cast<std::uint8_t>(b[i + 1]) << 8));
    };
    keys.push_back({at(0), at(2), at(4), at(6)});
  }
  return keys;
}

// Watches the show from inside. When a flip is pending, the page about to be shown holds
// the frame just drawn: its balls are noted then. Each composed frame is compared with the
// noted balls of the page it shows.
class Replay : public pc::FrameSink, public pc::EventSource {
 public:
  explicit Replay(std::vector<FileKey> keys) : keys_(std::move(keys)) {}

  void Pump(pc::Machine& m) override {
    const pc::Vga& vga = m.vga();
    if (vga.mode() != pc::Vga::Mode::kModeX || vga.start_address() == vga.latched_start()) return;
    PageContents& page = pages_[vga.start_address()];
    page.object = Identify();
    page.x_angle = XAngle;
    page.y_angle = YAngle;
    page.z_angle = ZAngle;
    page.centres.clear();
    for (int k = 0; k < NumOfBalls; ++k) {
      const BallTYPE& b = Ball[SBall[k]];
      if (b.wz < DEPTH) page.centres.push_back({b.sx, b.sy});
    }
  }

  void OnFrame(const pc::Frame& f) override {
    FrameRecord r;
    r.time_us = f.time_us();
    r.crc = test_support::Crc32(f.pixels.data(), f.pixels.size());
    r.contents = pages_[f.start];
    r.differences = Differences(Render(r.contents.centres), f.pixels.data());
    r.show_palette = std::equal(f.dac.begin(), f.dac.end(), marbles::palette.begin());
    frames.push_back(std::move(r));
  }

  std::vector<FrameRecord> frames;

 private:
  int Identify() const {
    for (std::size_t i = 0; i < keys_.size(); ++i) {
      const FileKey& k = keys_[i];
      if (NumOfBalls == k.count && Ball[0].ox == IntToFixed(k.x) && Ball[0].oy == IntToFixed(k.y) &&
          Ball[0].oz == IntToFixed(k.z))
        return static_cast<int>(i);
    }
    return -1;
  }

  std::vector<FileKey> keys_;
  std::map<unsigned, PageContents> pages_;
};

struct PlayedRun {
  int status = -1;
  std::vector<FrameRecord> frames;
  // Per object: index of its first and one past its last frame.
  std::vector<std::pair<std::size_t, std::size_t>> runs;
};

// Every test of the suite looks at the same played show.
const PlayedRun& PlayedShow() {
  static const PlayedRun run = [] {
    PlayedRun r;
    const fs::path previous = fs::current_path();
    fs::current_path(RETRACE_SHOW_DIR);
    Replay replay(ReadFileKeys());
    {
      pc::Machine machine(std::make_unique<pc::VirtualClock>());
      machine.AddSink(&replay);
      machine.SetEventSource(&replay);
      pc::MachineScope scope(machine);
      ResetProgramState();
      r.status = marbles::main();
    }
    fs::current_path(previous);
    r.frames = std::move(replay.frames);
    for (std::size_t i = 0; i < r.frames.size(); ++i) {
      const int object = r.frames[i].contents.object;
      if (object < 0) continue;
      if (r.runs.empty() || r.frames[r.runs.back().second - 1].contents.object != object ||
          r.runs.back().second != i)
        r.runs.push_back({i, i + 1});
      else
        r.runs.back().second = i + 1;
    }
    return r;
  }();
  return run;
}

TEST(Show, EndsWithStatusZero) { EXPECT_EQ(PlayedShow().status, 0); }

TEST(Show, EveryFrameHoldsItsOwnBallsOnBlackAndNothingElse) {
  const PlayedRun& run = PlayedShow();
  ASSERT_GT(run.frames.size(), 2400u);
  int failures = 0;
  for (std::size_t i = 0; i < run.frames.size(); ++i) {
    if (run.frames[i].differences != 0 && ++failures <= 5)
      ADD_FAILURE() << "frame " << i << ": " << run.frames[i].differences << " pixels differ";
  }
  EXPECT_EQ(failures, 0);
}

TEST(Show, PlaysTheFourObjectsInOrderWithTheShowsPalette) {
  const PlayedRun& run = PlayedShow();
  ASSERT_EQ(run.runs.size(), 4u);
  for (int k = 0; k < 4; ++k) {
    const auto [first, last] = run.runs[static_cast<std::size_t>(k)];
    EXPECT_EQ(run.frames[first].contents.object, k);
    for (std::size_t i = first; i < last; ++i) {
      ASSERT_TRUE(run.frames[i].show_palette) << "frame " << i;
      ASSERT_FALSE(run.frames[i].contents.centres.empty()) << "frame " << i;
    }
  }
  // Black frames on the black screen before the first object, and none between objects.
  EXPECT_NEAR(static_cast<double>(run.runs[0].first), 1.0 / kFrameSeconds, 3.0)
      << "about a second of black screen before the first object";
  for (std::size_t i = 0; i < run.runs[0].first; ++i) EXPECT_EQ(run.frames[i].contents.object, -1);
  for (int k = 1; k < 4; ++k) EXPECT_EQ(run.runs[static_cast<std::size_t>(k)].first, run.runs[static_cast<std::size_t>(k) - 1].second);
  EXPECT_EQ(run.runs[3].second, run.frames.size());
}

TEST(Show, TurnsEachObjectAtItsOwnStepsFromItsOwnStartingAngles) {
  const PlayedRun& run = PlayedShow();
  ASSERT_EQ(run.runs.size(), 4u);
  struct Steps {
    int x, y, z;
  };
  const Steps steps[4] = {{6, 4, 3}, {6, 6, 0}, {6, 6, 6}, {8, 8, 0}};
  auto angles = [&run](std::size_t i) {
    const PageContents& c = run.frames[i].contents;
    return std::array<int, 3>{c.x_angle, c.y_angle, c.z_angle};
  };
  const std::array<int, 3> coil_last = angles(run.runs[1].second - 1);
  const std::array<int, 3> first[4] = {
      {6, 4, 3}, {6, 6, 0}, {(coil_last[0] + 6) % 720, (coil_last[1] + 6) % 720, 6}, {368, 368, 0}};
  for (std::size_t k = 0; k < 4; ++k) {
    EXPECT_EQ(angles(run.runs[k].first), first[k]) << kFiles[k];
    for (std::size_t i = run.runs[k].first + 1; i < run.runs[k].second; ++i) {
      const std::array<int, 3> a = angles(i - 1), b = angles(i);
      const std::array<int, 3> expected = {(a[0] + steps[k].x) % 720, (a[1] + steps[k].y) % 720,
                                           (a[2] + steps[k].z) % 720};
      ASSERT_EQ(b, expected) << kFiles[k] << " frame " << i;
    }
  }
}

// The real program, headless in the show folder: its frames are the ones played here,
// and each object lasts ten to eleven seconds.
TEST(Show, RunsHeadlessWithEachObjectForTenToElevenSeconds) {
  const PlayedRun& run = PlayedShow();
  ASSERT_EQ(run.runs.size(), 4u);
  test_support::TempDir out;
  const auto result = test_support::RunProgram(test_support::ShowPath("marbles"),
                                               {"--headless", "--frame-log", (out / "log.tsv").string()},
                                               RETRACE_SHOW_DIR);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "");
  const auto log = test_support::ReadFrameLog(out / "log.tsv");
  ASSERT_EQ(log.size(), run.frames.size());
  for (std::size_t i = 0; i < log.size(); ++i) {
    ASSERT_EQ(log[i].pixels, run.frames[i].crc) << "frame " << i;
    ASSERT_EQ(log[i].time_us, run.frames[i].time_us) << "frame " << i;
  }
  for (std::size_t k = 0; k < 4; ++k) {
    const auto [first, last] = run.runs[k];
    const double seconds = (last < log.size() ? log[last].time_us - log[first].time_us
                                              : log[last - 1].time_us - log[first].time_us) * 1e-6 +
                           (last < log.size() ? 0 : kFrameSeconds);
    EXPECT_GT(seconds, 10.0) << kFiles[k];
    EXPECT_LE(seconds, 11.0 + kFrameSeconds) << kFiles[k];
  }
}

TEST(Show, WithoutBallFilesReportsEachAndShowsBlackFrames) {
  test_support::TempDir empty;
  const auto result = test_support::RunProgram(test_support::ProgramAlone("marbles"),
                                               {"--headless", "--frame-log", (empty / "log.tsv").string()},
                                               empty.path());
  EXPECT_EQ(result.status, test_support::kBadDataStatus) << result.err;
  EXPECT_NE(result.err.find("marbles: data file "), std::string::npos) << result.err;
  const std::string message = "\n\nCannot open input file.\n";
  EXPECT_EQ(result.out, message + message + message + message);
  const auto log = test_support::ReadFrameLog(empty / "log.tsv");
  ASSERT_GT(log.size(), 2400u);
  const std::vector<std::uint8_t> black(pc::kScreenPixels, 0);
  const std::uint32_t black_crc = test_support::Crc32(black.data(), black.size());
  for (const auto& row : log) ASSERT_EQ(row.pixels, black_crc) << "frame " << row.frame;
}

}  // namespace
}  // namespace marbles_test
