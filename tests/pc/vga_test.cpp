/*
 * Drives the VGA model through its ports and its memory: palette access, the start address,
 * wrapping plane addresses and the window read for the display, then the default palette. The
 * register and memory tests use a bare pc::Vga. The mode set test binds a whole PC, because
 * x_set_mode and dos::outp act on the current machine. Memory interleaves four planes, so a cell
 * lies at address * 4 + plane.
 */
#include <gtest/gtest.h>

#include "pc/dos.h"
#include "pc/vga.h"
#include "tests/pc/pc_fixture.h"

namespace {

using test_support::VirtualPc;

TEST(Vga, DacWritesAutoIncrementAndKeepSixBits) {
  pc::Vga vga;
  vga.Out(0x3C8, 255);
  for (int v : {70, 1, 2, 3, 4, 5}) vga.Out(0x3C9, static_cast<std::uint8_t>(v));
  // Entry 255 starts at byte 255 * 3 = 765, and 70 keeps only its low six bits, which leaves 6.
  EXPECT_EQ(vga.dac()[765], 70 & 63);
  EXPECT_EQ(vga.dac()[766], 1);
  EXPECT_EQ(vga.dac()[767], 2);
  // After entry 255 the index wraps to entry 0.
  EXPECT_EQ(vga.dac()[0], 3);
  EXPECT_EQ(vga.dac()[2], 5);
}

TEST(Vga, DacReadsAutoIncrementAfterEveryThirdAccess) {
  pc::Vga vga;
  vga.Out(0x3C8, 10);
  for (int v = 1; v <= 6; ++v) vga.Out(0x3C9, static_cast<std::uint8_t>(v));
  vga.Out(0x3C7, 10);
  std::vector<int> read;
  for (int i = 0; i < 6; ++i) read.push_back(vga.In(0x3C9));
  EXPECT_EQ(read, (std::vector<int>{1, 2, 3, 4, 5, 6}));
  // Writing the read index starts again with red.
  vga.In(0x3C9);
  // The extra read above stopped after one component. Without the restart the next read would give
  // green, 5, instead of red, 4.
  vga.Out(0x3C7, 11);
  EXPECT_EQ(vga.In(0x3C9), 4);
}

TEST(Vga, CrtcStartAddressRegisters) {
  pc::Vga vga;
  vga.Out(0x3D4, 0x0C);
  vga.Out(0x3D5, 0x4B);
  vga.Out(0x3D4, 0x0D);
  vga.Out(0x3D5, 0x00);
  // 0x4B00 is 19200, or 240 lines of 80 bytes: the start of a second page.
  EXPECT_EQ(vga.start_address(), 19200);
  EXPECT_EQ(vga.latched_start(), 0);  // only a retrace latches it
  vga.LatchStartAddress();
  EXPECT_EQ(vga.latched_start(), 19200);
}

TEST(Vga, AddressesWrapInsideAPlane) {
  pc::Vga vga;
  vga.Cell(65536 + 5, 2) = 7;
  EXPECT_EQ(vga.Cell(5, 2), 7);
  // Address 65541 wraps to 5, so the byte is 5 * 4 + 2 = 22.
  EXPECT_EQ(vga.memory()[5 * 4 + 2], 7);
  // Line 819 of an 80-byte-wide surface lies past the end of the plane and wraps.
  vga.Pixel(0, 80, 3, 820) = 9;
  // 820 * 80 = 65600 wraps to address 64, and x = 3 falls in the first address of the line, in
  // plane 3.
  EXPECT_EQ(vga.Cell((820 * 80) % 65536, 3), 9);
}

TEST(Vga, WindowWrapsAtTheEndOfVideoMemory) {
  pc::Vga vga;
  vga.Cell(65535, 3) = 1;  // last byte of video memory
  vga.Cell(0, 0) = 2;      // first byte
  std::vector<std::uint8_t> window(pc::kScreenPixels);
  vga.ReadWindow(65535, window.data());
  EXPECT_EQ(window[3], 1);
  EXPECT_EQ(window[4], 2);
}

struct PaletteCase {
  int entry;
  std::array<int, 3> rgb;
};

class DefaultPaletteTest : public ::testing::TestWithParam<PaletteCase> {};

TEST_P(DefaultPaletteTest, Entry) {
  const PaletteCase& c = GetParam();
  const pc::Palette& p = pc::DefaultPalette();
  // The palette is flat, three bytes an entry: entry 9 is bytes 27 to 29 and holds 21, 21, 63.
  EXPECT_EQ((std::array<int, 3>{p[3 * c.entry], p[3 * c.entry + 1], p[3 * c.entry + 2]}), c.rgb);
}

// From entry 32 on come nine circles of 24 colours, each starting at blue: the second at 56, the
// fifth at 32 + 4 * 24 = 128, the last at 224. Entries 248 to 255 are black.
INSTANTIATE_TEST_SUITE_P(
    Vga, DefaultPaletteTest,
    ::testing::Values(PaletteCase{0, {0, 0, 0}}, PaletteCase{1, {0, 0, 42}}, PaletteCase{6, {42, 21, 0}},
                      PaletteCase{9, {21, 21, 63}}, PaletteCase{15, {63, 63, 63}}, PaletteCase{16, {0, 0, 0}},
                      PaletteCase{18, {8, 8, 8}}, PaletteCase{23, {24, 24, 24}}, PaletteCase{31, {63, 63, 63}},
                      // first circle, levels 0 16 31 47 63
                      PaletteCase{32, {0, 0, 63}}, PaletteCase{33, {16, 0, 63}}, PaletteCase{40, {63, 0, 0}},
                      PaletteCase{44, {63, 63, 0}}, PaletteCase{55, {0, 16, 63}},
                      // second circle (31 39 47 55 63), fifth (14 17 21 24 28), last (11 12 13 15 16)
                      PaletteCase{56, {31, 31, 63}}, PaletteCase{57, {39, 31, 63}},
                      PaletteCase{128, {14, 14, 28}}, PaletteCase{129, {17, 14, 28}},
                      PaletteCase{224, {11, 11, 16}}, PaletteCase{247, {11, 12, 16}},
                      PaletteCase{248, {0, 0, 0}}, PaletteCase{255, {0, 0, 0}}));

TEST(Vga, ModeSetClearsMemoryAndLoadsTheDefaultPalette) {
  VirtualPc pc;
  pc.machine.vga().Cell(123, 1) = 55;
  // 768 writes go once round all 256 entries wherever the index stands, so the comparison below
  // cannot pass on a palette left from before the mode set.
  for (int i = 0; i < 768; ++i) dos::outp(0x3C9, 1);
  ASSERT_EQ(x_set_mode(1, 320), 320);
  EXPECT_EQ(pc.machine.vga().Cell(123, 1), 0);
  EXPECT_EQ(pc.machine.vga().dac(), pc::DefaultPalette());
}

}  // namespace
