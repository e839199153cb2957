// The kit's drawing rules, pixel by pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <limits>
#include <random>
#include <string>

#include "pc/dos.h"
#include "pc/kit_state.h"
#include "tests/pc/pc_fixture.h"

namespace {

using test_support::VirtualPc;

class Kit : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(x_set_mode(1, 320), 320);
    x_set_doublebuffer(240);
    x_set_cliprect(0, 0, 79, 239);
  }
  // Rows y0..y1 of columns x0..x1 of the hidden page as text: '#' for colour c, '.' for 0.
  std::string Picture(int x0, int y0, int x1, int y1) {
    std::string s;
    for (int y = y0; y <= y1; ++y) {
      for (int x = x0; x <= x1; ++x) s += pc.pixel(HiddenPageOffs, x, y) ? '#' : '.';
      s += '\n';
    }
    return s;
  }
  int CountPainted() {
    int n = 0;
    for (int y = 0; y < 240; ++y)
      for (int x = 0; x < 320; ++x) n += pc.pixel(HiddenPageOffs, x, y) != 0;
    return n;
  }
  VirtualPc pc;
};

TEST_F(Kit, DoubleBufferPages) {
  EXPECT_EQ(VisiblePageOffs, 0);
  EXPECT_EQ(HiddenPageOffs, 19200);
  x_page_flip(0, 0);
  EXPECT_EQ(VisiblePageOffs, 19200);
  EXPECT_EQ(HiddenPageOffs, 0);
}

TEST_F(Kit, TriangleTopRowIsNeverDrawnAndTheBottomRowIs) {
  x_triangle(0, 0, 8, 0, 0, 4, 5, HiddenPageOffs);
  // Left edge x = 0; the long edge from (8, 0) to (0, 4) gives 8 - ceil(2k) -> 6, 4, 2, 0.
  EXPECT_EQ(Picture(0, 0, 9, 4),
            "..........\n"
            "#######...\n"
            "#####.....\n"
            "###.......\n"
            "..........\n");  // the last row has left == right: one pixel or less stays empty
  EXPECT_EQ(pc.pixel(HiddenPageOffs, 0, 1), 5);
}

TEST_F(Kit, TriangleEdgesRoundUp) {
  // Edge from (0, 0) to (3, 2): rows 1, 2 at ceil(1.5) = 2 and 3; the other edge x = 10.
  x_triangle(0, 0, 3, 2, 10, 2, 1, HiddenPageOffs);
  x_triangle(0, 0, 10, 0, 10, 2, 1, HiddenPageOffs);  // nothing sits on row 0 of either
  EXPECT_EQ(Picture(0, 0, 11, 2),
            "............\n"
            "..#########.\n"
            "...########.\n");
}

TEST_F(Kit, TriangleCornerOrderDoesNotMatter) {
  const int corners[3][2] = {{30, 10}, {70, 50}, {12, 44}};
  std::string first;
  const int orders[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
  for (const auto& o : orders) {
    x_rect_fill(0, 0, 320, 240, HiddenPageOffs, 0);
    x_triangle(corners[o[0]][0], corners[o[0]][1], corners[o[1]][0], corners[o[1]][1], corners[o[2]][0],
               corners[o[2]][1], 3, HiddenPageOffs);
    const std::string p = Picture(0, 0, 80, 60);
    if (first.empty()) first = p;
    EXPECT_EQ(p, first);
  }
}

TEST_F(Kit, TriangleDegenerateCasesDrawNothing) {
  x_triangle(10, 5, 50, 5, 90, 5, 1, HiddenPageOffs);  // all y equal
  x_triangle(0, 0, 10, 10, 20, 20, 1, HiddenPageOffs);  // collinear
  EXPECT_EQ(CountPainted(), 0);
}

TEST_F(Kit, TriangleUsesTheLowByteOfTheColour) {
  x_triangle(0, 0, 20, 0, 0, 20, 0x1234, HiddenPageOffs);
  EXPECT_EQ(pc.pixel(HiddenPageOffs, 1, 1), 0x34);
}

TEST_F(Kit, TriangleStaysInsideItsBoundingBoxAndTheClipRectangle) {
  x_triangle(-100, -50, 500, 100, 200, 400, 2, HiddenPageOffs);
  for (int y = 0; y < 240; ++y)
    for (int x = 316; x < 320; ++x) ASSERT_EQ(pc.pixel(HiddenPageOffs, x, y), 0) << x << "," << y;
  EXPECT_EQ(pc.pixel(HiddenPageOffs, 315, 100), 2);
  EXPECT_EQ(pc.pixel(HiddenPageOffs, 0, 0), 2);
  EXPECT_EQ(pc.pixel(HiddenPageOffs, 200, 239), 2);
  // The other page is never touched.
  for (int i = 0; i < 19200 * 4; ++i) ASSERT_EQ(pc.machine.vga().memory()[i], 0);
}

// The fill rule written out directly, a division per row and a pixel at a time through the
// VGA's own addressing: the kit's fast fill must paint exactly these pixels.
void ReferenceTriangle(pc::Vga& vga, int byte_width, const xlib::KitState& clip, std::array<std::int64_t, 6> v,
                       std::uint8_t colour, unsigned page) {
  struct P {
    std::int64_t x, y;
  };
  P c[3] = {{v[0], v[1]}, {v[2], v[3]}, {v[4], v[5]}};
  using Wide = __int128;  // no product of int corners overflows it
  if (Wide{c[1].x - c[0].x} * (c[2].y - c[0].y) == Wide{c[1].y - c[0].y} * (c[2].x - c[0].x)) return;
  std::stable_sort(c, c + 3, [](const P& a, const P& b) { return a.y < b.y; });
  auto ceil_div = [](Wide a, Wide b) { return static_cast<std::int64_t>(a / b + (a % b != 0 && a > 0)); };
  auto edge = [&](const P& a, const P& b, std::int64_t y) {
    return a.x + ceil_div(Wide{y - a.y} * (b.x - a.x), b.y - a.y);
  };
  for (std::int64_t y = std::max<std::int64_t>(c[0].y + 1, clip.clip_top); y <= std::min<std::int64_t>(c[2].y, clip.clip_bottom); ++y) {
    const std::int64_t e1 = edge(c[0], c[2], y);
    const std::int64_t e2 = y <= c[1].y ? edge(c[0], c[1], y) : edge(c[1], c[2], y);
    if (std::min(e1, e2) >= std::max(e1, e2)) continue;
    for (std::int64_t x = std::max<std::int64_t>(std::min(e1, e2), clip.clip_left);
         x <= std::min<std::int64_t>(std::max(e1, e2), clip.clip_right - 1); ++x)
      vga.Pixel(page, byte_width, static_cast<int>(x), static_cast<int>(y)) = colour;
  }
}

TEST_F(Kit, TrianglesPaintExactlyThePixelsOfTheRule) {
  struct Case {
    const char* name;
    int coordinate_range;  // corners in -range .. range + 320; -1: any int
    int clip[4];           // x_set_cliprect's arguments
    unsigned page;
  };
  const Case cases[] = {
      {"on screen", 0, {0, 0, 79, 239}, 19200},
      {"far off screen", 2000, {0, 0, 79, 239}, 19200},
      {"small clip rectangle", 200, {10, 30, 50, 120}, 0},
      {"clip past the page", 200, {-5, -20, 90, 300}, 19200},
      {"page ending where video memory ends", 100, {0, 0, 80, 239}, 65536 - 240 * 80},
      {"page at the end of video memory (wraps)", 100, {0, 0, 80, 239}, 65000},
      {"corners anywhere an int reaches", -1, {0, 0, 79, 239}, 19200},
  };
  std::mt19937 gen(19);
  for (const Case& c : cases) {
    pc::Machine reference(std::make_unique<pc::VirtualClock>());
    pc.machine.vga().ClearMemory();
    x_set_cliprect(c.clip[0], c.clip[1], c.clip[2], c.clip[3]);
    const xlib::KitState clip = pc.machine.kit();
    std::uniform_int_distribution<int> coordinate = c.coordinate_range < 0
        ? std::uniform_int_distribution<int>(std::numeric_limits<int>::min(), std::numeric_limits<int>::max())
        : std::uniform_int_distribution<int>(-c.coordinate_range, 320 + c.coordinate_range);
    std::uniform_int_distribution<int> small(-3, 3);
    for (int i = 0; i < 3000; ++i) {
      std::array<std::int64_t, 6> v;
      for (auto& x : v) x = coordinate(gen);
      if (i % 3 == 0)  // slivers and shared rows: corners a few pixels from the first
        for (int k = 2; k < 6; ++k)
          v[k] = std::clamp<std::int64_t>(v[k % 2] + small(gen), std::numeric_limits<int>::min(),
                                          std::numeric_limits<int>::max());
      const auto colour = static_cast<std::uint8_t>(1 + i % 250);
      x_triangle(static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2]), static_cast<int>(v[3]),
                 static_cast<int>(v[4]), static_cast<int>(v[5]), colour, c.page);
      ReferenceTriangle(reference.vga(), 80, clip, v, colour, c.page);
    }
    EXPECT_TRUE(pc.machine.vga().memory() == reference.vga().memory()) << c.name;
  }
}

TEST_F(Kit, RectFillHasExclusiveEndsAndIgnoresEmptyRectangles) {
  x_rect_fill(2, 1, 5, 3, HiddenPageOffs, 7);
  x_rect_fill(10, 10, 10, 20, HiddenPageOffs, 7);  // EndX == StartX
  x_rect_fill(10, 10, 20, 9, HiddenPageOffs, 7);   // EndY < StartY
  x_rect_fill(320, 0, 0, 240, HiddenPageOffs, 7);  // an inverted box
  EXPECT_EQ(Picture(0, 0, 6, 3),
            ".......\n"
            "..###..\n"
            "..###..\n"
            ".......\n");
  EXPECT_EQ(CountPainted(), 6);
}

TEST_F(Kit, RectFillIsClippedToThePage) {
  x_rect_fill(-12, -12, 16, 16, HiddenPageOffs, 1);
  x_rect_fill(300, 230, 340, 260, HiddenPageOffs, 1);
  EXPECT_EQ(CountPainted(), 16 * 16 + 20 * 10);
  // Nothing spilled onto the other page (below the hidden page is the end of the page pair).
  for (int i = 0; i < 19200 * 4; ++i) ASSERT_EQ(pc.machine.vga().memory()[i], 0);
}

TEST_F(Kit, MaskedBitmapSkipsZeroBytesAndIsClipped) {
  // 2 groups (8 pixels) by 2 rows; pixel (x, y) at 2 + 4 * (x % 4) + 2 * y + x / 4.
  unsigned char bitmap[2 + 16] = {2, 2};
  auto at = [&](int x, int y) -> unsigned char& { return bitmap[2 + 4 * (x % 4) + 2 * y + x / 4]; };
  at(0, 0) = 9;
  at(5, 0) = 8;
  at(7, 1) = 6;
  x_rect_fill(0, 0, 320, 240, HiddenPageOffs, 1);
  x_put_masked_pbm(100, 50, HiddenPageOffs, bitmap);
  EXPECT_EQ(pc.pixel(HiddenPageOffs, 100, 50), 9);
  EXPECT_EQ(pc.pixel(HiddenPageOffs, 105, 50), 8);
  EXPECT_EQ(pc.pixel(HiddenPageOffs, 107, 51), 6);
  EXPECT_EQ(pc.pixel(HiddenPageOffs, 101, 50), 1);  // transparent
  // Partly off the top-left and bottom-right corners.
  x_put_masked_pbm(-5, -1, HiddenPageOffs, bitmap);
  EXPECT_EQ(pc.pixel(HiddenPageOffs, 0, 0), 1);  // bitmap (5, 1) is transparent
  EXPECT_EQ(pc.pixel(HiddenPageOffs, 2, 0), 6);
  x_put_masked_pbm(316, 239, HiddenPageOffs, bitmap);
  EXPECT_EQ(pc.pixel(HiddenPageOffs, 316, 239), 9);
  for (int i = 0; i < 19200 * 4; ++i) ASSERT_EQ(pc.machine.vga().memory()[i], 0);
}

TEST_F(Kit, LineIncludesBothEnds) {
  x_line(0, 3, 319, 3, 4, HiddenPageOffs);
  EXPECT_EQ(pc.pixel(HiddenPageOffs, 0, 3), 4);
  EXPECT_EQ(pc.pixel(HiddenPageOffs, 319, 3), 4);
  EXPECT_EQ(CountPainted(), 320);
  x_line(10, 10, 13, 16, 5, HiddenPageOffs);
  EXPECT_EQ(pc.pixel(HiddenPageOffs, 10, 10), 5);
  EXPECT_EQ(pc.pixel(HiddenPageOffs, 13, 16), 5);
}

TEST_F(Kit, PutPixIsNotClippedButStaysInVideoMemory) {
  x_put_pix(0, 481, 0, 7);  // a line far below both pages
  EXPECT_EQ(pc.machine.vga().memory()[481 * 320], 7);
  x_put_pix(0, 1000, 0, 7);  // wraps within the plane
  EXPECT_EQ(pc.machine.vga().memory()[(1000 * 80 % 65536) * 4], 7);
}

TEST_F(Kit, PutPalRawLoadsEveryEntryOverTwoRetraces) {
  unsigned char pal[768];
  for (int i = 0; i < 768; ++i) pal[i] = static_cast<unsigned char>(i % 64);
  x_put_pal_raw(pal, 256, 0);
  EXPECT_EQ(pc.now(), pc::RetraceStart(2));
  for (int i = 0; i < 768; ++i) ASSERT_EQ(pc.machine.vga().dac()[i], i % 64);
  unsigned char three[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  x_put_pal_raw(three, 3, 254);  // wraps from entry 255 to entry 0
  EXPECT_EQ(pc.machine.vga().dac()[762], 1);
  EXPECT_EQ(pc.machine.vga().dac()[0], 7);
}

TEST_F(Kit, MaskedBitmapDrawnAgainAfterAChangeShowsTheChange) {
  unsigned char bitmap[2 + 16] = {2, 2};
  bitmap[2] = 9;  // pixel (0, 0)
  x_put_masked_pbm(10, 10, HiddenPageOffs, bitmap);
  bitmap[2] = 4;
  bitmap[2 + 3] = 5;  // pixel (4, 1)
  x_put_masked_pbm(20, 10, HiddenPageOffs, bitmap);
  EXPECT_EQ(pc.pixel(HiddenPageOffs, 10, 10), 9);
  EXPECT_EQ(pc.pixel(HiddenPageOffs, 20, 10), 4);
  EXPECT_EQ(pc.pixel(HiddenPageOffs, 24, 11), 5);
}

TEST_F(Kit, MaskedBitmapWrapsAtTheEndOfVideoMemory) {
  unsigned char bitmap[2 + 4] = {1, 1, 1, 2, 3, 4};  // one group: pixels 1 2 3 4
  x_set_mode(1, 320);
  // Line 818 of a page at plane address 20 runs from 65460 past the end of the plane.
  x_put_masked_pbm(316, 818, 20, bitmap);
  const pc::Vga& vga = pc.machine.vga();
  EXPECT_EQ((std::array<int, 4>{vga.Cell(3, 0), vga.Cell(3, 1), vga.Cell(3, 2), vga.Cell(3, 3)}),
            (std::array<int, 4>{1, 2, 3, 4}));
  EXPECT_EQ(vga.Cell(65535, 3), 0);
}

TEST_F(Kit, AFreshMachineHasAFreshKit) {
  x_set_cliprect(2, 2, 3, 3);
  test_support::VirtualPc fresh;
  x_triangle(0, 0, 400, 0, 0, 400, 1, 0);
  // The default clip rectangle is the whole screen, not the other machine's.
  EXPECT_EQ(fresh.pixel(0, 0, 1), 1);
  EXPECT_EQ(fresh.pixel(0, 319, 1), 1);
}

TEST_F(Kit, FlipsInZeroTimeShowOneFramePerRetrace) {
  for (int i = 0; i < 10; ++i) {
    x_put_pix(i, 0, HiddenPageOffs, 1 + i);
    x_page_flip(0, 0);
  }
  pc.machine.WaitUntil(pc::CompositionTime(10));
  const auto& frames = pc.recorder.frames;
  ASSERT_EQ(frames.size(), 10u);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(frames[i].retrace, i + 1);
    // The flip's start address is latched at the retrace the flip returns in.
    EXPECT_EQ(frames[i].start, i % 2 == 0 ? 19200 : 0) << i;
    EXPECT_EQ(frames[i].pixels[i], 1 + i) << i;
  }
}

TEST_F(Kit, StartAddressWrittenDuringTheDisplayWaitsForTheNextRetrace) {
  dos::delay(5);
  dos::outp(0x3D4, 0x0C);
  dos::outp(0x3D5, 0x4B);  // 19200
  dos::outp(0x3D4, 0x0D);
  dos::outp(0x3D5, 0x00);
  pc.machine.WaitUntil(pc::CompositionTime(2));
  ASSERT_EQ(pc.recorder.frames.size(), 2u);
  EXPECT_EQ(pc.recorder.frames[0].start, 19200);
  // Written exactly at a retrace's start: too late for that retrace.
  pc.machine.WaitUntil(pc::RetraceStart(3));
  dos::outp(0x3D5, 0x80);
  pc.machine.WaitUntil(pc::CompositionTime(4));
  EXPECT_EQ(pc.recorder.frames[2].start, 19200);
  EXPECT_EQ(pc.recorder.frames[3].start, 19200 + 0x80);
}

TEST_F(Kit, FlipWithoutDoubleBufferingMovesTheDisplayStart) {
  ASSERT_EQ(x_set_mode(1, 320), 320);
  x_page_flip(0, 241);
  EXPECT_EQ(pc.machine.vga().start_address(), 241 * 80);
  EXPECT_EQ(VisiblePageOffs, 0);
}

TEST_F(Kit, PageFlippedJustBeforeTextModeIsNeverShown) {
  x_page_flip(0, 0);
  const std::size_t shown = pc.recorder.frames.size();
  x_text_mode();
  dos::delay(100);
  EXPECT_EQ(pc.recorder.frames.size(), shown);
  for (std::uint8_t b : pc.machine.vga().memory()) ASSERT_EQ(b, 0);
}

TEST_F(Kit, UnsupportedModeIsRefused) { EXPECT_EQ(x_set_mode(7, 320), -1); }

}  // namespace
