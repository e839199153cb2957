// What the kit's source files share: its state and the surface they draw on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "pc/kit_state.h"
#include "pc/machine.h"

namespace xlib {

inline KitState& State() { return pc::CurrentMachine().kit(); }
inline pc::Vga& Video() { return pc::CurrentMachine().vga(); }

// Video memory as the kit draws on it, with the logical line width: fetched once a call, so
// that inner loops touch memory only.
class Surface {
 public:
  Surface() : vga_(Video()), byte_width_(State().byte_width) {}

  // Writes one pixel of a page, wrapping within video memory like the hardware.
  void Plot(unsigned page, int x, int y, std::uint8_t color) { vga_.Pixel(page, byte_width_, x, y) = color; }

  // Pixels x0 <= x < x1 of line y of a page as one run of bytes (within a line the
  // interleaved bytes are consecutive), marked written; null when the run would wrap past
  // the end of video memory or x0 is negative (then plot pixel by pixel).
  std::uint8_t* Row(unsigned page, std::int64_t y, int x0, int x1) {
    if (x0 < 0 || x0 >= x1) return nullptr;
    const std::int64_t line = (static_cast<std::int64_t>(page) + y * byte_width_) & 0xFFFF;
    const std::size_t line_byte = static_cast<std::size_t>(line) * 4;
    if (line_byte + static_cast<std::size_t>(x1) > pc::kVideoMemorySize) return nullptr;
    return vga_.WritableBytes(line_byte + static_cast<std::size_t>(x0), static_cast<std::size_t>(x1 - x0));
  }

  // Fills pixels x0 <= x < x1 of line y of a page.
  void FillSpan(unsigned page, std::int64_t y, int x0, int x1, std::uint8_t color) {
    if (x0 >= x1) return;
    if (std::uint8_t* row = Row(page, y, x0, x1)) {
      std::memset(row, color, static_cast<std::size_t>(x1 - x0));
      return;
    }
    for (int x = x0; x < x1; ++x) Plot(page, x, static_cast<int>(y), color);
  }

 private:
  pc::Vga& vga_;
  int byte_width_;
};

}  // namespace xlib
