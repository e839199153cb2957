// The scroller engine and program flow on the fixture font and text: composition and
// centring, the persistent glyph selection, the seamless band, the pace of the display
// start, the closing scroll and the key.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "epilogue/scroller.h"
#include "pc/machine.h"
#include "pc/xlib.h"
#include "tests/epilogue/fixture_text.h"

namespace epilogue {
namespace {

using Row = std::vector<std::uint8_t>;

// Glyph rows laid side by side from screen x `x`, cut at the right edge.
Row Compose(int x, const std::string& glyphs, int fy) {
  Row line(320, 0);
  for (char g : glyphs)
    for (std::uint8_t p : fixture::GlyphRow(g, fy))
      if (x < 320) line[x++] = p;
  return line;
}

class ScrollerTest : public ::testing::Test {
 protected:
  ScrollerTest() : machine_(std::make_unique<pc::VirtualClock>()), scope_(machine_) {
    x_set_mode(X_MODE_320x240, 320);
    VS = VS_TYPE{};  // as at program load: no glyph selected yet
    std::memset(pixels, 0, sizeof pixels);
    VS_Init();
  }

  Row Line(int y) {
    Row line(320);
    for (int x = 0; x < 320; ++x) line[x] = machine_.vga().Pixel(0, 80, x, y);
    return line;
  }
  void Fill(int y, std::uint8_t colour) {
    for (int x = 0; x < 320; ++x) machine_.vga().Pixel(0, 80, x, y) = colour;
  }
  std::vector<Row> Window(int start) {
    std::vector<Row> w;
    for (int y = start; y < start + 240; ++y) w.push_back(Line(y));
    return w;
  }

  pc::Machine machine_;
  pc::MachineScope scope_;
};

TEST_F(ScrollerTest, ComposesEachLineCentred) {
  const struct {
    const char* what;
    int line, fy;
    char selected;  // glyph selected before the step, 0 for none
    int sx, pw;
    std::string shown;
  } cases[] = {
      {"no glyph before any selection adds nothing", fixture::kFirstWithoutGlyph, 0, 0, 146, 28, "AA"},
      {"no glyph repeats the step before's last glyph", fixture::kFirstWithoutGlyph, 3, 'A', 139, 42, "AAA"},
      {"an empty line clears both lines", fixture::kEmpty, 5, 'A', 160, 0, ""},
      {"a 255-pixel line starts at x 32", fixture::kWide255, 7, 0, 32, 255, std::string(17, 'W')},
      {"an odd remainder leaves the extra pixel right", fixture::kOdd, 2, 0, 152, 15, "W"},
      {"a space is six blank pixels", fixture::kSpaced, 15, 0, 143, 34, "A A"},
      {"a line without a glyph at its start", fixture::kStartWithoutGlyph, 0, 'B', 150, 20, "BA"},
      {"... in a later row", fixture::kStartWithoutGlyph, 9, 'A', 146, 28, "AA"},
      {"a line wider than the screen is cut at its right edge", fixture::kTooWide, 4, 0, 0, 320,
       std::string(22, 'W')},
      {"a line without a tilde ends after 32 characters", fixture::kNoTilde, 1, 0, 64, 192,
       std::string(32, 'B')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    VS.ty = static_cast<std::int16_t>(c.line);
    VS.fy = static_cast<std::int16_t>(c.fy);
    VS.scanline = 100;
    VS.bitmap = c.selected ? fixture::GlyphOf(c.selected) : nullptr;
    VS.fw = c.selected ? static_cast<std::int16_t>(fixture::GlyphRow(c.selected, 0).size()) : 0;
    Fill(99, 0x55);
    Fill(340, 0x55);
    VS_Update();
    EXPECT_EQ(VS.sx, c.sx);
    EXPECT_EQ(VS.pw, c.pw);
    const Row expected = Compose(c.sx, c.shown, c.fy);
    EXPECT_EQ(Line(99), expected) << "above the window";
    EXPECT_EQ(Line(340), expected) << "below the window";
  }
}

TEST_F(ScrollerTest, GlyphSelectionCarriesIntoTheNextStep) {
  VS_Update();  // "%A%", first row: nothing selected before the first A
  EXPECT_EQ(VS.pw, 28);
  VS_Update();  // second row: the leading % now repeats the A the step before ended on
  EXPECT_EQ(VS.pw, 42);
  EXPECT_EQ(Line(1), Compose(139, "AAA", 1));
}

TEST_F(ScrollerTest, WritesTheRowJustOutsideTheWindowAndWraps) {
  const struct {
    int scanline, above, below, next;
  } cases[] = {{1, 0, 241, 2}, {120, 119, 360, 121}, {241, 240, 481, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "scanline " << c.scanline);
    VS.ty = fixture::kOdd;
    VS.fy = 4;
    VS.scanline = static_cast<std::int16_t>(c.scanline);
    VS_Update();
    EXPECT_EQ(Line(c.above), Compose(152, "W", 4));
    EXPECT_EQ(Line(c.below), Compose(152, "W", 4));
    EXPECT_EQ(VS.scanline, c.next);
    EXPECT_EQ(VS.fy, 5);
    EXPECT_EQ(VS.tx, 0);
  }
}

// Over the whole text, across the wrap of the window: after every step lines L and
// L + 241 agree, and the next window is the last one risen by a line, with the new row
// at the bottom.
TEST_F(ScrollerTest, BandStaysSeamlessOverTheWholeText) {
  const int steps = fixture::kLines * 16;
  int wraps = 0;
  for (int step = 0; step < steps - 1; ++step) {
    SCOPED_TRACE(testing::Message() << "step " << step);
    const int s = VS.scanline;
    const std::vector<Row> before = Window(s);
    VS_Update();
    const int next = VS.scanline;
    ASSERT_EQ(next, s == 241 ? 1 : s + 1);
    wraps += s == 241;
    for (int line = 0; line <= 240; ++line) ASSERT_EQ(Line(line), Line(line + 241)) << "line " << line;
    const std::vector<Row> after = Window(next);
    for (int y = 0; y < 239; ++y) ASSERT_EQ(after[y], before[y + 1]) << "window line " << y;
    ASSERT_EQ(after[239], Line(s - 1));
  }
  EXPECT_EQ(wraps, 1);
  EXPECT_EQ(VS.ty, fixture::kLines - 1);
  EXPECT_EQ(VS.fy, 15);
}

TEST_F(ScrollerTest, LastRowStartsTheClosingScrollWhichEndsTheProgram) {
  VS.ty = fixture::kLines - 1;
  VS.fy = 15;
  try {
    VS_Update();
    FAIL() << "the last row returned";
  } catch (const pc::ProgramExit& e) {
    EXPECT_EQ(e.status, 0);
  }
  EXPECT_EQ(machine_.vga().mode(), pc::Vga::Mode::kText);
}

// --- the whole program flow, on the fixture text ---

struct Shown {
  std::uint16_t start;
  bool black;
  std::int64_t retrace;
};

class Recorder : public pc::FrameSink {
 public:
  void OnFrame(const pc::Frame& frame) override {
    bool black = true;
    for (std::uint8_t p : frame.pixels) black &= p == 0;
    frames.push_back({frame.start, black, frame.retrace});
  }
  std::vector<Shown> frames;
};

// Runs of equal display start, in order.
std::vector<std::pair<std::uint16_t, int>> Runs(const std::vector<Shown>& frames) {
  std::vector<std::pair<std::uint16_t, int>> runs;
  for (const Shown& f : frames) {
    if (runs.empty() || runs.back().first != f.start) runs.push_back({f.start, 0});
    ++runs.back().second;
  }
  return runs;
}

class ProgramTest : public ::testing::Test {
 protected:
  ProgramTest() : machine_(std::make_unique<pc::VirtualClock>()), scope_(machine_) {
    machine_.AddSink(&recorder_);
    VS = VS_TYPE{};
  }
  void Key(int ms) { machine_.ScheduleKey({ms * pc::kTicksPerMs, ' '}); }

  pc::Machine machine_;
  pc::MachineScope scope_;
  Recorder recorder_;
};

TEST_F(ProgramTest, ScrollsTheWholeTextThenClosesWithAKeyLeftUnread) {
  const int steps = fixture::kLines * 16;
  const int closing_steps = 250;
  Key(15000);  // during the closing scroll, which never reads the keyboard
  int status = -1;
  try {
    main();
  } catch (const pc::ProgramExit& e) {
    status = e.status;
  }
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(machine_.KeyWaiting());

  // Two frames a step. The last closing step's frame is never composed: text mode comes
  // right after its flip.
  const auto runs = Runs(recorder_.frames);
  ASSERT_EQ(runs.size(), 1u + steps + closing_steps - 1);
  // The black second after the mode set, and the palette load's two retraces.
  EXPECT_EQ(runs[0].first, 0);
  EXPECT_GE(runs[0].second * 16.6832, 1000.0 + 2 * 16.6832);
  EXPECT_LE(runs[0].second * 16.6832, 1000.0 + 4 * 16.6832);
  for (std::size_t i = 1; i < runs.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "step " << i - 1);
    const int line = static_cast<int>((i - 1) % 241) + 1;
    EXPECT_EQ(runs[i].first, line * 80);
    EXPECT_EQ(runs[i].second, 2);
  }

  // The last row rises off the top 240 steps into the closing scroll. Each closing step
  // clears the top line of the window still on screen, right after the flip and before
  // the display reaches it, so the row is gone one step early: ten steps of black.
  const std::size_t n = recorder_.frames.size();
  for (std::size_t i = n - 20; i < n; ++i) EXPECT_TRUE(recorder_.frames[i].black) << "frame " << i;
  EXPECT_FALSE(recorder_.frames[n - 21].black);
}

TEST_F(ProgramTest, KeyEndsTheScrollAtOnceWithoutTheClosingScroll) {
  Key(5000);
  EXPECT_EQ(main(), 0);
  EXPECT_FALSE(machine_.KeyWaiting()) << "the key is read";
  EXPECT_EQ(machine_.vga().mode(), pc::Vga::Mode::kText);
  const Shown& last = recorder_.frames.back();
  EXPECT_NEAR(static_cast<double>(pc::RetraceMicroseconds(last.retrace)) / 1000.0, 5000.0, 2 * 16.7);
  EXPECT_FALSE(last.black) << "the text was still on screen";
  const auto runs = Runs(recorder_.frames);
  for (std::size_t i = 2; i < runs.size(); ++i) EXPECT_EQ(runs[i].first, runs[i - 1].first + 80);
}

}  // namespace
}  // namespace epilogue
