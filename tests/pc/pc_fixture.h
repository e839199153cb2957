// A bound emulated PC on the virtual clock, with every composed frame kept.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "pc/machine.h"
#include "pc/xlib.h"

namespace test_support {

struct CapturedFrame {
  std::int64_t retrace;
  std::uint16_t start;
  std::vector<std::uint8_t> pixels;
  pc::Palette dac;
};

class FrameRecorder : public pc::FrameSink {
 public:
  void OnFrame(const pc::Frame& f) override {
    frames.push_back({f.retrace, f.start, {f.pixels.begin(), f.pixels.end()}, {}});
    std::copy(f.dac.begin(), f.dac.end(), frames.back().dac.begin());
  }
  std::vector<CapturedFrame> frames;
};

class VirtualPc {
 public:
  VirtualPc() : machine(std::make_unique<pc::VirtualClock>()), scope(machine) { machine.AddSink(&recorder); }
  pc::Ticks now() { return machine.AdvanceToPresent(); }
  // Pixel (x, y) of the page at plane offset `page`, 320 pixels a line.
  std::uint8_t pixel(unsigned page, int x, int y) { return machine.vga().memory()[page * 4 + y * 320 + x]; }

  pc::Machine machine;
  pc::MachineScope scope;
  FrameRecorder recorder;
};

}  // namespace test_support
