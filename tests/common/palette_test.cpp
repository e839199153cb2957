// Palette and retrace access through the VGA registers, on the virtual clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "common/palette.h"
#include "pc/dos.h"
#include "pc/timing.h"
#include "tests/pc/pc_fixture.h"

namespace {

using pc::RetraceStart;
using test_support::VirtualPc;

TEST(Retrace, WaitVerticalRetraceDuringARetraceWaitsForTheNextOne) {
  VirtualPc pc;
  WaitVerticalRetrace();
  EXPECT_EQ(pc.now(), RetraceStart(1));
  dos::delay(0);
  WaitVerticalRetrace();  // called in retrace 1: returns at the start of retrace 2
  EXPECT_EQ(pc.now(), RetraceStart(2));
  // From the middle of the active display it returns at the next start.
  dos::delay(5);
  WaitVerticalRetrace();
  EXPECT_EQ(pc.now(), RetraceStart(3));
}

TEST(Palette, FadeInPaletteStepsAndWaits) {
  struct Case {
    int speed;
    pc::Ticks end;
  };
  for (const Case c : {Case{1, RetraceStart(64)}, Case{2, RetraceStart(128)}, Case{0, 0}}) {
    VirtualPc pc;
    unsigned char target[768] = {};
    target[0] = 63;
    target[1] = 10;
    FadeInPalette(target, c.speed);
    EXPECT_EQ(pc.now(), c.end) << "speed " << c.speed;
    EXPECT_EQ(pc.machine.vga().dac()[0], 63);
    EXPECT_EQ(pc.machine.vga().dac()[1], 10);
  }
}

TEST(Palette, FadeInPaletteReachesSixtyThreeInTheSixtyThirdStep) {
  VirtualPc pc;
  ASSERT_EQ(x_set_mode(1, 320), 320);
  unsigned char target[768] = {};
  target[3 * 7] = 63;  // entry 7 red
  FadeInPalette(target, 1);
  // One frame is composed per step, after each DAC write.
  const auto& frames = pc.recorder.frames;
  ASSERT_EQ(frames.size(), 63u);  // the 64th step is written at retrace 64, composed later
  std::vector<int> reds;
  for (const auto& f : frames) reds.push_back(f.dac[21]);
  EXPECT_EQ(reds[0], 1);
  EXPECT_EQ(reds[61], 62);
  EXPECT_EQ(reds[62], 63);
  EXPECT_EQ(pc.machine.vga().dac()[21], 63);
  EXPECT_EQ(pc.machine.vga().dac()[0], 0);  // a zero target stays black every step
}

TEST(Palette, FadesNeverCrossTheirEnds) {
  VirtualPc pc;
  unsigned char cur[768] = {};
  unsigned char dest[768] = {};
  cur[0] = 40;   // above its target: left alone by a fade-in
  dest[0] = 20;
  cur[1] = 0;
  dest[1] = 5;
  FadeInOne64th(cur, dest);
  EXPECT_EQ(cur[0], 40);
  EXPECT_EQ(cur[1], 1);
  for (int i = 0; i < 64; ++i) FadeOutOne64th(cur);
  EXPECT_EQ(cur[0], 0);
  EXPECT_EQ(cur[1], 0);
  EXPECT_EQ(pc.machine.vga().dac()[0], 0);

  unsigned char some[768];
  for (int i = 0; i < 768; ++i) some[i] = static_cast<unsigned char>(i % 64);
  SetPalette(some);
  FadeOutPalette(1);
  pc::Palette black{};
  EXPECT_EQ(pc.machine.vga().dac(), black);
}

TEST(Palette, GetPaletteReadsWhatSetPaletteWrote) {
  VirtualPc pc;
  unsigned char in[768], out[768];
  for (int i = 0; i < 768; ++i) in[i] = static_cast<unsigned char>((i * 7) % 64);
  SetPalette(in);
  GetPalette(out);
  EXPECT_TRUE(std::equal(in, in + 768, out));
}

}  // namespace
