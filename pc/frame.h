// One displayed frame as every sink receives it: the colour indexes, the DAC, and the DAC
// expanded to 8-bit RGB once for all sinks that need true colour.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "pc/timing.h"
#include "pc/vga.h"

namespace pc {

// A 6-bit DAC component as 8 bits: the top bits repeated into the low ones, so 0 stays 0
// and 63 becomes 255. Only the low six bits count.
constexpr std::uint8_t ExpandDacComponent(std::uint8_t v) {
  v &= 63;
  return static_cast<std::uint8_t>((v << 2) | (v >> 4));
}

// The 256 DAC entries expanded to 8 bits a component, red, green, blue.
struct RgbColour {
  std::uint8_t r = 0, g = 0, b = 0;
  bool operator==(const RgbColour&) const = default;
};
using RgbPalette = std::array<RgbColour, 256>;
RgbPalette ExpandDac(std::span<const std::uint8_t, kPaletteBytes> dac);

// The spans are valid only during FrameSink::OnFrame: a sink that keeps the picture copies it.
struct Frame {
  std::int64_t index = 0;    // displayed frames counted from 0
  std::int64_t retrace = 0;  // n
  std::uint16_t start = 0;   // latched CRTC start address
  std::span<const std::uint8_t, kScreenPixels> pixels;  // colour indexes, row by row
  std::span<const std::uint8_t, kPaletteBytes> dac;      // 6-bit components
  const RgbPalette* rgb = nullptr;                        // dac expanded; never null from the machine
  // The next frame was already due when this one was delivered (a real-clock run that fell
  // behind): a display may skip it; captures never do.
  bool behind = false;
  // Nothing the frame shows can differ from the frame delivered before it (no write to the
  // shown window, the same start address and DAC, no mode change between): a sink may reuse
  // what it made of that one (its checksums, its picture).
  bool same_as_previous = false;
  std::int64_t time_us() const { return RetraceMicroseconds(retrace); }
};

class FrameSink {
 public:
  virtual ~FrameSink() = default;
  virtual void OnFrame(const Frame& frame) = 0;
  // The display left Mode X (text mode): no frame follows until it returns.
  virtual void OnDisplayOff() {}
};

}  // namespace pc
