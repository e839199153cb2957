// The nebula program from start to end, run headless as its own process. The same
// clock-seeded field is replayed here, so every displayed frame can be checked pixel by
// pixel against the stars it should show.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "nebula/nebula.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "pc/timing.h"
#include "pc/vga.h"
#include "pc/xlib.h"
#include "tests/support/support.h"

namespace {

using test_support::IndexedImage;

constexpr int kFadeFrames = 64;

std::string FramePath(const test_support::TempDir& dir, std::size_t frame) {
  char name[32];
  std::snprintf(name, sizeof name, "frames/%06zu.png", frame);
  return (dir.path() / name).string();
}

// The DAC a frame showed, back from the PNG's 8-bit palette.
pc::Palette DacOf(const IndexedImage& image) {
  pc::Palette dac{};
  for (std::size_t i = 0; i < dac.size(); ++i) dac[i] = image.palette[i] >> 2;
  return dac;
}

pc::Palette Toward(const pc::Palette& target, int step, bool in) {
  pc::Palette p{};
  for (std::size_t i = 0; i < p.size(); ++i)
    p[i] = static_cast<std::uint8_t>(in ? std::min<int>(step, target[i]) : std::max(0, target[i] - step));
  return p;
}

// The grey of a star at depth key sz (<= -1): 32 - 13 |sz| / 2216, rounded down.
int StarGrey(int sz) { return (32 * 2216 - 13 * -sz) / 2216; }

class NebulaRun : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new test_support::TempDir;
    result_ = new test_support::RunResult(test_support::RunProgram(
        test_support::ShowPath("nebula"),
        {"--headless", "--frames", (dir_->path() / "frames").string(), "--frame-log",
         (dir_->path() / "log.tsv").string()},
        dir_->path()));
    log_ = new std::vector<test_support::FrameLogRow>(
        test_support::ReadFrameLog(dir_->path() / "log.tsv"));
  }
  static void TearDownTestSuite() {
    delete log_;
    delete result_;
    delete dir_;
  }

  IndexedImage Frame(std::size_t i) { return test_support::ReadIndexedPng(FramePath(*dir_, i)); }

  // Frames before the first fade step: black pixels under the mode's default palette.
  std::size_t FirstStarFrame() {
    std::size_t i = 0;
    while (i < log_->size() && DacOf(Frame(i)) == pc::DefaultPalette()) ++i;
    return i;
  }

  static test_support::TempDir* dir_;
  static test_support::RunResult* result_;
  static std::vector<test_support::FrameLogRow>* log_;
};

test_support::TempDir* NebulaRun::dir_;
test_support::RunResult* NebulaRun::result_;
std::vector<test_support::FrameLogRow>* NebulaRun::log_;

TEST_F(NebulaRun, EndsWithStatusZeroAndShowsOneFramePerRetrace) {
  EXPECT_EQ(result_->status, 0) << result_->err;
  EXPECT_EQ(result_->out, "");
  ASSERT_GT(log_->size(), 1000u);
  for (std::size_t i = 1; i < log_->size(); ++i)
    ASSERT_EQ((*log_)[i].retrace, (*log_)[i - 1].retrace + 1) << "frame " << i;
}

TEST_F(NebulaRun, BlackWaitThenFadeInRunAndFadeOut) {
  const pc::Palette& standard = pc::DefaultPalette();
  const std::size_t first = FirstStarFrame();
  // 1200 ms of black screen under the default palette.
  const double wait_ms = static_cast<double>((*log_)[first].time_us) / 1000.0;
  EXPECT_GE(wait_ms, 1200.0);
  EXPECT_LT(wait_ms, 1200.0 + 2 * 16.7);
  for (std::size_t i = 0; i < first; ++i) {
    const IndexedImage image = Frame(i);
    ASSERT_EQ(image.pixels, std::vector<std::uint8_t>(pc::kScreenPixels, 0)) << "frame " << i;
  }

  // Fade-in: one unit a frame up to the default palette.
  for (int step = 1; step <= kFadeFrames; ++step)
    ASSERT_EQ(DacOf(Frame(first + step - 1)), Toward(standard, step, true)) << "fade-in step " << step;

  // Run: the default palette until the first fade-out step.
  std::size_t run_end = first + kFadeFrames;
  while (run_end < log_->size() && DacOf(Frame(run_end)) == standard) ++run_end;
  const double run_seconds =
      static_cast<double>((*log_)[run_end - 1].time_us - (*log_)[first + kFadeFrames - 1].time_us) / 1e6;
  EXPECT_GT(run_seconds, 15.0);
  EXPECT_LE(run_seconds, 16.0 + 0.017);

  // Fade-out: one unit a frame down to black. The last step is loaded right before the
  // switch to text mode, so the display never composes its frame: 63 steps are seen,
  // and the 63rd is already black.
  const std::size_t fade_out_frames = log_->size() - run_end;
  EXPECT_EQ(fade_out_frames, static_cast<std::size_t>(kFadeFrames - 1));
  for (std::size_t step = 1; step <= fade_out_frames; ++step)
    ASSERT_EQ(DacOf(Frame(run_end + step - 1)), Toward(standard, static_cast<int>(step), false))
        << "fade-out step " << step;
  EXPECT_EQ(DacOf(Frame(log_->size() - 1)), pc::Palette{});
}

TEST_F(NebulaRun, EveryFrameShowsExactlyItsOwnStars) {
  // Replay: the same clock-seeded field on a machine of our own.
  pc::Machine machine(std::make_unique<pc::VirtualClock>());
  pc::MachineScope scope(machine);
  dos::randomize();
  nebula::CreateLookupTables();
  x_set_mode(X_MODE_320x240, 320);
  x_set_doublebuffer(240);
  nebula::InitStarfield();

  const std::size_t first = FirstStarFrame();
  int most_lit = 0;
  for (std::size_t i = first; i < log_->size(); ++i) {
    nebula::UpdateStarfield();
    std::vector<std::uint8_t> expected(pc::kScreenPixels, 0);
    for (const nebula::StarTYPE& star : nebula::Starfield) {
      if (star.sx >= 0 && star.sx < 320 && star.sy >= 0 && star.sy < 240 && star.sz <= -1)
        expected[static_cast<std::size_t>(star.sy) * 320 + static_cast<std::size_t>(star.sx)] =
            static_cast<std::uint8_t>(StarGrey(star.sz));
    }
    const IndexedImage image = Frame(i);
    ASSERT_EQ(image.pixels, expected) << "frame " << i;

    int lit = 0;
    for (std::uint8_t p : image.pixels) {
      if (p == 0) continue;
      ++lit;
      ASSERT_GE(p, 18) << "frame " << i;
      ASSERT_LE(p, 31) << "frame " << i;
    }
    ASSERT_LE(lit, nebula::kNumStars) << "frame " << i;
    most_lit = std::max(most_lit, lit);
  }
  EXPECT_GT(most_lit, 10) << "the field is on screen";
}

TEST_F(NebulaRun, RunsTheSameEveryTime) {
  test_support::TempDir again;
  const test_support::RunResult second = test_support::RunProgram(
      test_support::ShowPath("nebula"), {"--headless", "--frame-log", (again / "log.tsv").string()},
      again.path());
  ASSERT_EQ(second.status, 0);
  EXPECT_EQ(test_support::ReadFile(again / "log.tsv"), test_support::ReadFile(dir_->path() / "log.tsv"));
}

}  // namespace
