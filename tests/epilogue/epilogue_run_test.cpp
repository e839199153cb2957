// The epilogue program on its real font and credits: headless runs of the executable,
// checked frame by frame against the engine replayed here, and the band invariant over
// the whole text.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "epilogue/font.h"
#include "epilogue/scroller.h"
#include "pc/machine.h"
#include "pc/timing.h"
#include "pc/vga.h"
#include "pc/xlib.h"
#include "tests/support/support.h"

namespace epilogue {
namespace {

using test_support::FrameLogRow;

constexpr int kClosingSteps = 250;

// Checksum of a screen whose pixels are all colour index 0; the palette plays no part in it.
std::uint32_t BlackCrc() {
  static const std::vector<std::uint8_t> black(pc::kScreenPixels, 0);
  return test_support::Crc32(black.data(), black.size());
}

// Consecutive frames that were shown from the same display start.
struct StartRun {
  unsigned start;
  std::vector<FrameLogRow> frames;
};

// Frames grouped by display start, in order.
std::vector<StartRun> Runs(const std::vector<FrameLogRow>& log) {
  std::vector<StartRun> runs;
  for (const FrameLogRow& row : log) {
    // Only neighbouring rows are merged, because starts recur once the scroll wraps. Starts 0, 0,
    // 80, 80, 160 give three runs of 2, 2 and 1 frames.
    if (runs.empty() || runs.back().start != row.start) runs.push_back({row.start, {}});
    runs.back().frames.push_back(row);
  }
  return runs;
}

// Hands the exit status back for the caller to judge, but expects an empty error output itself.
// The log is read before the temporary folder is removed.
std::vector<FrameLogRow> RunHeadless(const std::vector<std::string>& extra, int* status) {
  test_support::TempDir dir;
  std::vector<std::string> args = {"--headless", "--frame-log", (dir / "log.tsv").string()};
  args.insert(args.end(), extra.begin(), extra.end());
  const test_support::RunResult result =
      test_support::RunProgram(test_support::ShowPath("epilogue"), args, dir.path());
  *status = result.status;
  EXPECT_EQ(result.err, "");
  return test_support::ReadFrameLog(dir / "log.tsv");
}

// VS is a global that outlives each test, so it is cleared before VS_Init. machine_ has to stay
// declared ahead of scope_, which is built from it and must be destroyed first.
class EngineOnRealText : public ::testing::Test {
 protected:
  EngineOnRealText() : machine_(std::make_unique<pc::VirtualClock>()), scope_(machine_) {
    x_set_mode(X_MODE_320x240, 320);
    VS = VS_TYPE{};
    VS_Init();
  }
  // Memory is indexed here by pixel, 320 to a line, whereas display starts count 80 to a line.
  const std::uint8_t* Line(int y) { return &machine_.vga().memory()[static_cast<std::size_t>(y) * 320]; }

  pc::Machine machine_;
  pc::MachineScope scope_;
};

TEST_F(EngineOnRealText, BandLinesAgreeAfterEveryStep) {
  const int steps = kScrollTextLines * kGlyphRows;
  // Makes steps - 1 updates, the same number the replay in the next test makes.
  for (int step = 0; step < steps - 1; ++step) {
    VS_Update();
    for (int line = 0; line <= 240; ++line)
      ASSERT_EQ(std::memcmp(Line(line), Line(line + 241), 320), 0) << "step " << step << " line " << line;
    ASSERT_GE(VS.sx, 0) << "every credits line fits the screen";
  }
}

TEST(EpilogueRun, WholeTextRisesALineEveryTwoFramesThenScrollsAwayToBlack) {
  int status = -1;
  const std::vector<FrameLogRow> log = RunHeadless({}, &status);
  EXPECT_EQ(status, 0);
  const std::vector<StartRun> runs = Runs(log);
  const int steps = kScrollTextLines * kGlyphRows;
  // A black start, every text step, and the closing scroll but its last step, whose
  // frame text mode overtakes.
  ASSERT_EQ(runs.size(), static_cast<std::size_t>(1 + steps + kClosingSteps - 1));
  EXPECT_EQ(runs[0].start, 0u);
  for (const FrameLogRow& row : runs[0].frames) EXPECT_EQ(row.pixels, BlackCrc());
  // Times are in microseconds, so the black start lasts until at least one second into the run.
  EXPECT_GE(runs[0].frames.back().time_us, 1'000'000);

  // Replay the engine and compare every shown window with what it composed.
  pc::Machine machine(std::make_unique<pc::VirtualClock>());
  // The x_ and VS_ calls below take no machine argument; the scope has to be in place before them.
  pc::MachineScope scope(machine);
  x_set_mode(X_MODE_320x240, 320);
  VS = VS_TYPE{};
  VS_Init();
  std::vector<std::uint8_t> window(pc::kScreenPixels);
  for (std::size_t i = 1; i < runs.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "step " << i - 1);
    const int line = static_cast<int>((i - 1) % 241) + 1;
    ASSERT_EQ(runs[i].start, static_cast<unsigned>(line * 80));
    ASSERT_EQ(runs[i].frames.size(), 2u);
    ASSERT_EQ(runs[i].frames[1].retrace, runs[i].frames[0].retrace + 1);
    // Beyond the text steps the engine is no longer replayed, and only the start and the pacing of
    // each run are checked.
    if (i <= static_cast<std::size_t>(steps - 1)) {
      VS_Update();
      machine.vga().ReadWindow(static_cast<std::uint16_t>(line * 80), window.data());
      const std::uint32_t crc = test_support::Crc32(window.data(), window.size());
      ASSERT_EQ(runs[i].frames[0].pixels, crc);
      ASSERT_EQ(runs[i].frames[1].pixels, crc);
    }
  }
  EXPECT_NE(runs[steps / 2].frames[0].pixels, BlackCrc()) << "text on screen mid-way";
  // The subtraction cannot wrap below zero, as the run count asserted above already guarantees
  // more than 20 frames.
  for (std::size_t i = log.size() - 20; i < log.size(); ++i) EXPECT_EQ(log[i].pixels, BlackCrc()) << "frame " << i;
  // The font's palette throughout the scroll.
  for (std::size_t i = 1; i < runs.size(); ++i) EXPECT_EQ(runs[i].frames[0].dac, runs[1].frames[0].dac);
}

TEST(EpilogueRun, KeyAtFiveSecondsEndsAtOnceWithoutTheClosingScroll) {
  int status = -1;
  const std::vector<FrameLogRow> log = RunHeadless({"--keys", "5000"}, &status);
  EXPECT_EQ(status, 0);
  ASSERT_FALSE(log.empty());
  const double end_ms = static_cast<double>(log.back().time_us) / 1000.0;
  // Allows two frames of about 16.7 ms either way, so the end must fall between 4966.6 and 5033.4
  // ms.
  EXPECT_GE(end_ms, 5000.0 - 2 * 16.7);
  EXPECT_LE(end_ms, 5000.0 + 2 * 16.7);
  EXPECT_NE(log.back().pixels, BlackCrc()) << "the text is still on screen when it ends";
  const std::vector<StartRun> runs = Runs(log);
  for (std::size_t i = 2; i < runs.size(); ++i) EXPECT_EQ(runs[i].start, runs[i - 1].start + 80);
}

}  // namespace
}  // namespace epilogue
