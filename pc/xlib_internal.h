// The kit's own state, shared by its source files.
#pragma once

#include "pc/machine.h"

namespace xlib {

struct KitState {
  bool double_buffered = false;
  int byte_width = 80;       // logical line width in bytes
  int page_height = 819;     // lines of one page (the whole of video memory without pages)
  int clip_left = 0;         // clip rectangle of x_triangle, in pixels: left <= x < right,
  int clip_right = 320;      // top <= y <= bottom
  int clip_top = 0;
  int clip_bottom = 239;
};

KitState& State();

inline pc::Vga& Video() { return pc::CurrentMachine().vga(); }

// Writes one pixel of a page, wrapping within video memory like the hardware.
inline void Plot(unsigned page, int x, int y, std::uint8_t color) {
  Video().Pixel(page, State().byte_width, x, y) = color;
}

// Fills pixels x0 <= x < x1 of line y of a page.
void FillSpan(unsigned page, int y, int x0, int x1, std::uint8_t color);

}  // namespace xlib
