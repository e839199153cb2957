// The kit's drawing rules, pixel by pixel.
#include <gtest/gtest.h>

#include <string>

#include "pc/dos.h"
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
