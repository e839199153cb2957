// The clock, the status register and frame composition on the virtual clock.
#include <gtest/gtest.h>

#include "pc/dos.h"
#include "pc/timing.h"
#include "tests/pc/pc_fixture.h"

namespace {

using pc::kTicksPerFrame;
using pc::RetraceStart;
using test_support::VirtualPc;

TEST(Timing, RetraceEdgesAndMicroseconds) {
  EXPECT_FALSE(pc::InVerticalRetrace(0));
  EXPECT_TRUE(pc::InVerticalRetrace(RetraceStart(1)));
  EXPECT_TRUE(pc::InVerticalRetrace(RetraceStart(1) + 1599));
  EXPECT_FALSE(pc::InVerticalRetrace(RetraceStart(1) + 1600));
  EXPECT_EQ(pc::NextRetraceEdge(0), RetraceStart(1));
  EXPECT_EQ(pc::NextRetraceEdge(RetraceStart(1)), RetraceStart(1) + 1600);
  EXPECT_EQ(pc::NextRetraceEdge(RetraceStart(1) + 1600), RetraceStart(2));
  EXPECT_EQ(pc::RetraceMicroseconds(1), 16683);  // 16 683.2 us, truncated
  EXPECT_EQ(pc::RetraceMicroseconds(5), 83416);
  EXPECT_EQ(pc::kTicksPerMs * 1000, pc::kTicksPerSecond);
}

TEST(Clock, DelayAndWallClock) {
  VirtualPc pc;
  EXPECT_EQ(dos::time(nullptr), 788918400);  // 1995-01-01 00:00:00 UTC
  dos::delay(999);
  EXPECT_EQ(pc.now(), 999 * pc::kTicksPerMs);
  EXPECT_EQ(dos::time(nullptr), 788918400);
  dos::delay(1);
  std::int32_t t = 0;
  EXPECT_EQ(dos::time(&t), 788918401);
  EXPECT_EQ(t, 788918401);
  EXPECT_EQ(dos::difftime(788918411, 788918400), 11.0);
}

TEST(Clock, RepeatedStatusReadMovesToTheNextEdge) {
  VirtualPc pc;
  EXPECT_EQ(dos::inp(0x3DA) & 8, 0);  // first read at t = 0 answers at once
  EXPECT_EQ(pc.now(), 0);
  EXPECT_EQ(dos::inp(0x3DA) & 8, 8);  // same instant: wait for retrace 1
  EXPECT_EQ(pc.now(), RetraceStart(1));
  EXPECT_EQ(dos::inp(0x3DA) & 8, 0);  // then for its end
  EXPECT_EQ(pc.now(), RetraceStart(1) + 1600);
}

TEST(Composition, FramesComeAfterEachRetraceInModeXOnly) {
  VirtualPc pc;
  dos::delay(100);  // text mode: nothing is displayed
  EXPECT_TRUE(pc.recorder.frames.empty());
  x_set_mode(1, 320);
  x_put_pix(5, 0, 0, 9);
  dos::delay(50);
  ASSERT_FALSE(pc.recorder.frames.empty());
  EXPECT_EQ(pc.recorder.frames[0].retrace, 6);  // retrace 6 at 100.1 ms is the first after the mode set
  EXPECT_EQ(pc.recorder.frames[0].pixels[5], 9);
  const std::size_t shown = pc.recorder.frames.size();
  x_text_mode();
  dos::delay(100);
  EXPECT_EQ(pc.recorder.frames.size(), shown);
}

TEST(Composition, StateAtTheStartOfTheActiveDisplayIsShown) {
  VirtualPc pc;
  x_set_mode(1, 320);
  // Wait to just before frame 1's composition, draw, and let it pass.
  pc.machine.WaitUntil(pc::CompositionTime(1) - 1);
  x_put_pix(0, 0, 0, 3);
  pc.machine.WaitUntil(pc::CompositionTime(1));
  x_put_pix(0, 0, 0, 4);  // too late for frame 1
  pc.machine.WaitUntil(pc::CompositionTime(2));
  ASSERT_EQ(pc.recorder.frames.size(), 2u);
  EXPECT_EQ(pc.recorder.frames[0].pixels[0], 3);
  EXPECT_EQ(pc.recorder.frames[1].pixels[0], 4);
}

TEST(Keyboard, ScriptedKeysArriveAtTheirTime) {
  VirtualPc pc;
  pc.machine.ScheduleKey({500 * pc::kTicksPerMs, ' '});
  EXPECT_FALSE(dos::kbhit());
  dos::delay(499);
  EXPECT_FALSE(dos::kbhit());
  dos::delay(1);
  EXPECT_TRUE(dos::kbhit());
  EXPECT_EQ(dos::getch(), ' ');
  EXPECT_FALSE(dos::kbhit());
}

TEST(Keyboard, GetchWaitsForTheNextKey) {
  VirtualPc pc;
  pc.machine.ScheduleKey({2000 * pc::kTicksPerMs, 'x'});
  EXPECT_EQ(dos::getch(), 'x');
  EXPECT_EQ(pc.now(), 2000 * pc::kTicksPerMs);
  // No key will ever come: the program ends instead of hanging.
  EXPECT_THROW(dos::getch(), pc::ProgramExit);
}

TEST(Runtime, ExitThrowsItsStatus) {
  VirtualPc pc;
  try {
    dos::exit(7);
  } catch (const pc::ProgramExit& e) {
    EXPECT_EQ(e.status, 7);
  }
}

}  // namespace
