// The curtain program run headless on fixture pictures, checked frame by frame through
// its frame log: what each frame shows (its pixels) and in which colours (its DAC).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "curtain/pcx.h"
#include "pc/timing.h"
#include "tests/curtain/test_pictures.h"
#include "tests/support/support.h"

namespace curtain_test {
namespace {

using test_support::FrameLogRow;

constexpr unsigned kPictureOnPage1 = 19200;  // both pictures are drawn on the second page
constexpr int kFadeSteps = 64;
constexpr pc::Ticks kHoldTicks = 5000 * pc::kTicksPerMs;
const std::string kMessage = "Sorry but couldn't load PCX file.\n\n";

std::uint32_t Crc(const Bytes& bytes) { return test_support::Crc32(bytes.data(), bytes.size()); }

// A picture as the program should show it: its 64000 pixels and its 6-bit palette.
struct Shown {
  Bytes pixels;
  Bytes palette;
};

Shown AsShown(const TestPicture& picture) { return {picture.pixels, picture.palette6()}; }

// The 320 x 240 screen with the picture in rows 0..199 and colour 0 below it.
std::uint32_t ScreenCrc(const Shown& picture) {
  Bytes screen = picture.pixels;
  screen.resize(320 * 240, 0);
  return Crc(screen);
}

const std::uint32_t kBlankScreen = Crc(Bytes(320 * 240, 0));
const std::uint32_t kBlack = Crc(Bytes(768, 0));

// The DAC after step k of a fade from black to `target`, and of a fade from `target` to black.
std::uint32_t FadeInStep(const Bytes& target, int k) {
  Bytes p(768);
  for (int c = 0; c < 768; ++c) p[c] = static_cast<std::uint8_t>(std::min<int>(target[c], k));
  return Crc(p);
}
std::uint32_t FadeOutStep(const Bytes& target, int k) {
  Bytes p(768);
  for (int c = 0; c < 768; ++c) p[c] = static_cast<std::uint8_t>(std::max<int>(target[c] - k, 0));
  return Crc(p);
}

struct CurtainRun {
  test_support::RunResult result;
  std::vector<FrameLogRow> frames;
};

// Runs curtain in a fresh folder holding the given files.
CurtainRun RunCurtain(const std::vector<std::pair<std::string, Bytes>>& files) {
  test_support::TempDir dir;
  for (const auto& [name, bytes] : files) WriteFile(dir / name, bytes);
  CurtainRun run;
  run.result = test_support::RunProgram(test_support::ProgramAlone("curtain"),
                                        {"--headless", "--frame-log", (dir / "frames.tsv").string()}, dir.path());
  run.frames = test_support::ReadFrameLog(dir / "frames.tsv");
  return run;
}

// Walks the frames of one picture from `at`: black until its fade-in begins, 64 fade-in
// steps on consecutive retraces, the hold at the picture's own palette for five seconds,
// then `fade_out_frames` fade-out steps on consecutive retraces. Returns the index of the
// first frame after them.
std::size_t ExpectPictureShown(const std::vector<FrameLogRow>& frames, std::size_t at, const Shown& picture,
                               int fade_out_frames) {
  const std::uint32_t screen = ScreenCrc(picture);
  const Bytes& palette = picture.palette;
  auto expect_picture = [&](std::size_t i, const char* phase) {
    EXPECT_EQ(frames[i].pixels, screen) << phase << ", frame " << i;
    EXPECT_EQ(frames[i].start, kPictureOnPage1) << phase << ", frame " << i;
  };

  while (at < frames.size() && frames[at].dac != FadeInStep(palette, 1)) {
    EXPECT_EQ(frames[at].dac, kBlack) << "frame " << at << " shows colours before the fade-in";
    ++at;
  }
  if (at + kFadeSteps > frames.size()) {
    ADD_FAILURE() << "no complete fade-in from frame " << at;
    return frames.size();
  }

  const std::size_t fade_in = at;
  for (int k = 1; k <= kFadeSteps; ++k, ++at) {
    expect_picture(at, "fade-in");
    EXPECT_EQ(frames[at].dac, FadeInStep(palette, k)) << "fade-in step " << k;
    EXPECT_EQ(frames[at].retrace, frames[fade_in].retrace + k - 1) << "fade-in step " << k;
  }

  const std::int64_t last_fade_in = frames[at - 1].retrace;
  while (at < frames.size() && frames[at].dac == Crc(palette)) {
    expect_picture(at, "hold");
    ++at;
  }
  // The fade-out starts 5000 ms after the last fade-in step; its first step is shown at
  // the retrace that follows.
  const std::int64_t fade_out_retrace =
      (pc::RetraceStart(last_fade_in) + kHoldTicks) / pc::kTicksPerFrame + 1;
  if (at + fade_out_frames > frames.size()) {
    ADD_FAILURE() << "no complete fade-out from frame " << at;
    return frames.size();
  }
  EXPECT_EQ(frames[at].retrace, fade_out_retrace) << "hold of the wrong length";

  const std::int64_t first_fade_out = frames[at].retrace;
  for (int k = 1; k <= fade_out_frames; ++k, ++at) {
    expect_picture(at, "fade-out");
    EXPECT_EQ(frames[at].dac, FadeOutStep(palette, k)) << "fade-out step " << k;
    EXPECT_EQ(frames[at].retrace, first_fade_out + k - 1) << "fade-out step " << k;
  }
  return at;
}

// Frames in which every colour is black, from `at` up to the next one that is not.
std::size_t SkipBlackFrames(const std::vector<FrameLogRow>& frames, std::size_t at) {
  while (at < frames.size() && frames[at].dac == kBlack) ++at;
  return at;
}

// A complete run: both pictures in turn, then text mode and status 0.
void ExpectCompleteRun(const CurtainRun& run, const Shown& first, const Shown& second) {
  EXPECT_EQ(run.result.status, 0) << run.result.err;
  EXPECT_EQ(run.result.out, "");
  const auto& frames = run.frames;
  ASSERT_FALSE(frames.empty());

  std::size_t at = ExpectPictureShown(frames, 0, first, kFadeSteps);

  // Between the pictures the DAC stays black while the pages are cleared and the second
  // picture is drawn and flipped in: it is never seen in any palette but its own.
  const std::size_t between = at;
  at = SkipBlackFrames(frames, at);
  ASSERT_GT(at, between);
  for (std::size_t i = between; i < at; ++i) {
    const std::uint32_t p = frames[i].pixels;
    EXPECT_TRUE(p == ScreenCrc(first) || p == kBlankScreen || p == ScreenCrc(second)) << "frame " << i;
  }
  EXPECT_EQ(frames[between].pixels, kBlankScreen) << "the cleared page is shown before the second picture";

  // The last fade-out step is written at the start of a retrace and the display switches
  // to text mode at once, before that frame would be composed: 63 steps are seen, and
  // step 63 is already black for components up to 63.
  at = ExpectPictureShown(frames, at, second, kFadeSteps - 1);
  EXPECT_EQ(at, frames.size()) << "frames shown after the second picture's fade-out";
  EXPECT_EQ(frames.back().dac, kBlack);
}

TEST(Curtain, ShowsBothPicturesFadedInHeldAndFadedOut) {
  const CurtainRun run = RunCurtain({{"presents.pcx", BlocksPicture().file()}, {"orrery.pcx", RingsPicture().file()}});
  ExpectCompleteRun(run, AsShown(BlocksPicture()), AsShown(RingsPicture()));
}

TEST(Curtain, ShowsTheShowsOwnPictures) {
  // The pictures the show ships with, run where they lie; what must be seen is what the
  // reader (tested on its own) makes of them.
  std::vector<Shown> expected;
  for (const char* name : {"presents.pcx", "orrery.pcx"}) {
    const std::filesystem::path path = test_support::ShowPath(name);
    if (!std::filesystem::exists(path)) GTEST_SKIP() << path << " has not been built";
    curtain::pcx_struct pcx{};
    curtain::Pcx loader;
    ASSERT_EQ(loader.load(path.c_str(), &pcx), 0) << path;
    expected.push_back({Bytes(pcx.image, pcx.image + kPixels), Bytes(pcx.palette, pcx.palette + 768)});
    std::free(pcx.image);
  }
  test_support::TempDir dir;
  CurtainRun run;
  run.result = test_support::RunProgram(test_support::ProgramAlone("curtain"),
                                        {"--headless", "--frame-log", (dir / "frames.tsv").string()},
                                        test_support::ShowPath(""));
  run.frames = test_support::ReadFrameLog(dir / "frames.tsv");
  ExpectCompleteRun(run, expected[0], expected[1]);
}

struct FailedLoadCase {
  const char* name;
  std::vector<std::pair<std::string, Bytes>> files;
  bool first_picture_shown;
};

void PrintTo(const FailedLoadCase& c, std::ostream* os) { *os << c.name; }

Bytes Truncated(Bytes file, std::size_t size) {
  file.resize(size);
  return file;
}

std::vector<FailedLoadCase> FailedLoadCases() {
  const Bytes first = BlocksPicture().file();
  const Bytes second = RingsPicture().file();
  return {
      {"WithoutPresents", {{"orrery.pcx", second}}, false},
      {"PresentsEndsInsideThePixels", {{"presents.pcx", Truncated(first, 4000)}, {"orrery.pcx", second}}, false},
      {"WithoutOrrery", {{"presents.pcx", first}}, true},
      {"OrreryEndsInsideThePixels", {{"presents.pcx", first}, {"orrery.pcx", Truncated(second, 20000)}}, true},
  };
}

class CurtainFailedLoad : public ::testing::TestWithParam<FailedLoadCase> {};

TEST_P(CurtainFailedLoad, WritesTheMessageAndEndsWithTheBadDataStatus) {
  const FailedLoadCase& c = GetParam();
  const CurtainRun run = RunCurtain(c.files);
  EXPECT_EQ(run.result.status, test_support::kBadDataStatus) << run.result.err;
  EXPECT_EQ(run.result.err.rfind("curtain: data file ", 0), 0u) << run.result.err;
  EXPECT_EQ(run.result.out, kMessage);
  const auto& frames = run.frames;

  std::size_t at = 0;
  if (c.first_picture_shown) at = ExpectPictureShown(frames, 0, AsShown(BlocksPicture()), kFadeSteps);
  // Nothing else is ever seen: the display stays in Mode X, black.
  for (; at < frames.size(); ++at) {
    EXPECT_EQ(frames[at].dac == kBlack || frames[at].pixels == kBlankScreen, true)
        << "frame " << at << " shows something after the failed load";
  }
}

INSTANTIATE_TEST_SUITE_P(Pictures, CurtainFailedLoad, ::testing::ValuesIn(FailedLoadCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Curtain, RowsBelowThePictureShowColourZeroOfItsPalette) {
  // Seen the way a viewer sees it: a frame of the first picture's hold, as a PNG.
  const TestPicture first = BlocksPicture();
  test_support::TempDir dir;
  WriteFile(dir / "presents.pcx", first.file());
  const auto result = test_support::RunProgram(test_support::ProgramAlone("curtain"),
                                               {"--headless", "--frames", (dir / "frames").string()}, dir.path());
  EXPECT_EQ(result.status, test_support::kBadDataStatus) << result.err;  // without the second picture
  // Frame 0 is the drawn picture in black, frames 1..64 the fade-in; 200 is in the hold.
  const auto frame = test_support::ReadIndexedPng(dir / "frames" / "000200.png");
  ASSERT_EQ(frame.pixels.size(), 320u * 240u);
  const Bytes palette = first.palette6();
  for (int y : {0, 120, 199, 200, 239}) {
    for (int x : {0, 159, 319}) {
      const std::uint8_t index = frame.pixels[y * 320 + x];
      EXPECT_EQ(index, y < 200 ? first.pixels[y * 320 + x] : 0) << "(" << x << ", " << y << ")";
      for (int c = 0; c < 3; ++c) {
        const int v = palette[3 * index + c];
        EXPECT_EQ(frame.palette[3 * index + c], (v << 2) | (v >> 4)) << "(" << x << ", " << y << ")";
      }
    }
  }
  EXPECT_EQ(frame.palette[0], 0);     // entry 0 is green: (0, 63, 0) ...
  EXPECT_EQ(frame.palette[1], 255);   // ... so the rows below the picture are green
  EXPECT_EQ(frame.palette[2], 0);
}

}  // namespace
}  // namespace curtain_test
