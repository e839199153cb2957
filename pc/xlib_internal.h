// What the kit's source files share: its state and the surface they draw on.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "pc/kit_state.h"
#include "pc/machine.h"

namespace xlib {

inline KitState& State() { return pc::CurrentMachine().kit(); }
inline pc::Vga& Video() { return pc::CurrentMachine().vga(); }

// memset for short runs (a few pixels each): up to 16 bytes as two overlapping stores
// instead of a call.
inline void FillBytes(std::uint8_t* p, std::size_t n, std::uint8_t value) {
  if (n >= 8 && n <= 16) {
    const std::uint64_t v = 0x0101010101010101ull * value;
    std::memcpy(p, &v, 8);
    std::memcpy(p + n - 8, &v, 8);
  } else if (n >= 4 && n < 8) {
    const std::uint32_t v = 0x01010101u * value;
    std::memcpy(p, &v, 4);
    std::memcpy(p + n - 4, &v, 4);
  } else if (n < 4) {
    for (std::size_t i = 0; i < n; ++i) p[i] = value;
  } else {
    std::memset(p, value, n);
  }
}

// Fills the n bytes at p (n <= 16) by rewriting the 16 bytes from p, those past n with what
// they held: no branch on n. The 16 bytes must lie in the caller's memory.
inline void FillBytesBlend16(std::uint8_t* p, std::size_t n, std::uint8_t value) {
  // Masks of the first n bytes (n = 0 .. 16), split in two words.
  static constexpr auto kMasks = [] {
    std::array<std::array<std::uint64_t, 2>, 17> m{};
    for (std::size_t k = 0; k <= 16; ++k)
      for (std::size_t i = 0; i < k; ++i) m[k][i / 8] |= std::uint64_t{0xFF} << (8 * (i % 8));
    return m;
  }();
  const std::uint64_t fill = 0x0101010101010101ull * value;
  std::uint64_t lo, hi;
  std::memcpy(&lo, p, 8);
  std::memcpy(&hi, p + 8, 8);
  lo = (lo & ~kMasks[n][0]) | (fill & kMasks[n][0]);
  hi = (hi & ~kMasks[n][1]) | (fill & kMasks[n][1]);
  std::memcpy(p, &lo, 8);
  std::memcpy(p + 8, &hi, 8);
}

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

  // Lines y0..y1 of a page (each 4 x byte_width pixels) as one block of bytes, marked
  // written: pixel (x, y) is at [(y - y0) * pitch() + x]. Null when the block would wrap
  // past the end of video memory (then draw line by line).
  std::uint8_t* Lines(unsigned page, std::int64_t y0, std::int64_t y1) {
    const std::int64_t first = static_cast<std::int64_t>(page) + y0 * byte_width_;
    const std::int64_t end = static_cast<std::int64_t>(page) + (y1 + 1) * byte_width_;
    if (y0 > y1 || first < 0 || end > static_cast<std::int64_t>(pc::kPlaneSize)) return nullptr;
    return vga_.WritableBytes(static_cast<std::size_t>(first) * 4, static_cast<std::size_t>(end - first) * 4);
  }
  std::ptrdiff_t pitch() const { return 4 * static_cast<std::ptrdiff_t>(byte_width_); }
  int width() const { return 4 * byte_width_; }

  // Fills pixels x0 <= x < x1 of line y of a page.
  void FillSpan(unsigned page, std::int64_t y, int x0, int x1, std::uint8_t color) {
    if (x0 >= x1) return;
    if (std::uint8_t* row = Row(page, y, x0, x1)) {
      FillBytes(row, static_cast<std::size_t>(x1 - x0), color);
      return;
    }
    for (int x = x0; x < x1; ++x) Plot(page, x, static_cast<int>(y), color);
  }

 private:
  pc::Vga& vga_;
  int byte_width_;
};

}  // namespace xlib
