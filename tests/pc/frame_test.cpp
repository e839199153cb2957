// Frames that cannot differ from the one before say so, and only those.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "pc/dos.h"
#include "pc/machine.h"
#include "pc/xlib.h"

namespace {

// Owns copies of the pixels and the palette, so a frame can still be compared after later ones
// have been composed.
struct Seen {
  bool same_as_previous;
  std::vector<std::uint8_t> pixels;
  std::vector<std::uint8_t> dac;
  std::uint16_t start;
};

class Watcher : public pc::FrameSink {
 public:
  void OnFrame(const pc::Frame& f) override {
    frames.push_back({f.same_as_previous, {f.pixels.begin(), f.pixels.end()}, {f.dac.begin(), f.dac.end()}, f.start});
  }
  std::vector<Seen> frames;
};

// `same` is the same_as_previous flag expected of the frame that follows the change.
struct Case {
  const char* name;
  std::function<void()> change;  // made between two compositions
  bool same;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the
// bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class SameAsPrevious : public ::testing::TestWithParam<Case> {};

// Composes two frames as a base, applies the change and lets one more frame come. A set flag must
// be backed by equal pixels, palette and start address. A clear flag promises nothing about the
// content, since rewriting a pixel with its old value also clears it.
TEST_P(SameAsPrevious, FollowsWhatTheDisplayCanShow) {
  pc::Machine machine(std::make_unique<pc::VirtualClock>());
  pc::MachineScope scope(machine);
  Watcher watcher;
  machine.AddSink(&watcher);
  x_set_mode(X_MODE_320x240, 320);
  x_set_doublebuffer(240);
  machine.WaitUntil(pc::CompositionTime(1));
  x_put_pix(5, 5, VisiblePageOffs, 7);
  machine.WaitUntil(pc::CompositionTime(2));
  ASSERT_EQ(watcher.frames.size(), 2u);
  EXPECT_FALSE(watcher.frames[0].same_as_previous) << "the first frame after the mode switch";
  EXPECT_FALSE(watcher.frames[1].same_as_previous) << "a pixel was written between them";

  GetParam().change();
  // Counted after the change, because a change may let frames pass itself, as the wrapped window
  // case does. The wait of one frame time below must then add exactly one.
  const std::size_t before = watcher.frames.size();
  machine.WaitUntil(machine.AdvanceToPresent() + pc::kTicksPerFrame);
  ASSERT_EQ(watcher.frames.size(), before + 1);
  const Seen& now = watcher.frames.back();
  const Seen& previous = watcher.frames[before - 1];
  EXPECT_EQ(now.same_as_previous, GetParam().same);
  if (now.same_as_previous) {
    EXPECT_EQ(now.pixels, previous.pixels);
    EXPECT_EQ(now.dac, previous.dac);
    EXPECT_EQ(now.start, previous.start);
  }
}

// Port 0x3D4 selects a CRTC register and 0x3D5 writes it: 0x0C takes the high byte and 0x0D the
// low one, so 65000 (0xFDE8) goes out as 0xFD and 0xE8. The address counts plane bytes, four
// pixels each.
void SetStart(unsigned start) {
  dos::outp(0x3D4, 0x0C);
  dos::outp(0x3D5, static_cast<int>(start >> 8));
  dos::outp(0x3D4, 0x0D);
  dos::outp(0x3D5, static_cast<int>(start & 0xFF));
}

// The case names become part of the test names, so they must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(
    Changes, SameAsPrevious,
    ::testing::Values(
        Case{"Nothing", [] {}, true},
        Case{"HiddenPageDrawn", [] { x_rect_fill(0, 0, 320, 240, HiddenPageOffs, 3); }, true},
        Case{"ShownPagePixel", [] { x_put_pix(319, 239, VisiblePageOffs, 1); }, false},
        Case{"ShownPageSameValue", [] { x_put_pix(5, 5, VisiblePageOffs, 7); }, false},  // a write is a write
        Case{"DacEntryChanged", [] { dos::outp(0x3C8, 200); for (int i = 0; i < 3; ++i) dos::outp(0x3C9, 9); }, false},
        Case{"DacRewrittenAlike",
             [] {
               dos::outp(0x3C8, 0);
               for (int i = 0; i < 3; ++i) dos::outp(0x3C9, 0);  // entry 0 is black already
             },
             true},
        Case{"StartAddressMoved", [] { SetStart(80); }, false},
        Case{"PageFlipped", [] { x_page_flip(0, 0); }, false},
        Case{"TextModeAndBack", [] { x_text_mode(); x_set_mode(X_MODE_320x240, 320); }, false},
        Case{"PixelBehindTheWrappedWindow",  // the window at the end of memory wraps to address 0
             [] {
               // The window covers 19200 addresses in each plane, so from 65000 it runs past 65535
               // and on to 18663. A frame is let through first, so that the moved start is already
               // shown and the pixel is the only change left to detect.
               SetStart(65000);
               pc::CurrentMachine().WaitUntil(pc::CurrentMachine().AdvanceToPresent() + pc::kTicksPerFrame);
               x_put_pix(0, 0, 0, 5);  // plane address 0: inside the wrapped window
             },
             false}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(WrappedWindow, IsReadAcrossTheEndOfVideoMemory) {
  pc::Machine machine(std::make_unique<pc::VirtualClock>());
  pc::MachineScope scope(machine);
  Watcher watcher;
  machine.AddSink(&watcher);
  x_set_mode(X_MODE_320x240, 320);
  // Written after the mode set, which clears video memory.
  machine.vga().Cell(65535, 3) = 4;  // last byte of video memory
  machine.vga().Cell(0, 0) = 6;      // first byte
  SetStart(65535);
  machine.WaitUntil(pc::CompositionTime(3));
  ASSERT_FALSE(watcher.frames.empty());
  EXPECT_EQ(watcher.frames.back().start, 65535);
  // Four pixels share an address, one from each plane. Pixel 3 is therefore plane 3 of address
  // 65535, and pixel 4 is plane 0 of address 0.
  EXPECT_EQ(watcher.frames.back().pixels[3], 4);
  EXPECT_EQ(watcher.frames.back().pixels[4], 6);
}

}  // namespace
