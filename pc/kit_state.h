// The drawing kit's own registers: what x_set_mode, x_set_doublebuffer and x_set_cliprect
// set. Part of the machine, so that a fresh machine starts with a fresh kit.
#pragma once

#include <vector>

namespace xlib {

struct KitState {
  bool double_buffered = false;
  int byte_width = 80;       // logical line width in bytes
  int page_height = 819;     // lines of one page (the whole of video memory without pages)
  int clip_left = 0;         // clip rectangle of x_triangle, in pixels: left <= x < right,
  int clip_right = 320;      // top <= y <= bottom
  int clip_top = 0;
  int clip_bottom = 239;
  // The last masked bitmap drawn, as the program gave it and laid out pixel by pixel, line
  // by line: a program draws the same sprite many times a frame.
  std::vector<unsigned char> bitmap_given;
  std::vector<unsigned char> bitmap_pixels;
};

}  // namespace xlib
