/*
 * Draws the colour bars once, reports "ready", then spends each frame in a single call that either
 * loads shifted colours or shows the same page again.
 */
#include "bench/window/waiting_program.h"

#include <cstdio>

#include "pc/xlib.h"

namespace waiting_program {

namespace {

constexpr int kFrames = 600;
constexpr int kBars = 16;

}  // namespace

int main(bool cycle_palette) {
  x_set_mode(X_MODE_320x240, 320);
  // 16 bars of 20 pixels fill the 320 columns with colours 1 to 16, the same entries the palette
  // call reloads.
  for (int bar = 0; bar < kBars; ++bar) x_rect_fill(bar * 20, 0, bar * 20 + 20, 240, 0, 1 + bar);
  unsigned char palette[kBars * 3];
  std::puts("ready");
  // Flushed at once, as a reader on a pipe may be waiting for this line.
  std::fflush(stdout);
  for (int frame = 0; frame < kFrames; ++frame) {
    if (cycle_palette) {
      for (int i = 0; i < kBars; ++i) {
        const int level = (i * 4 + frame) % 64;
        palette[3 * i] = static_cast<unsigned char>(level);
        palette[3 * i + 1] = static_cast<unsigned char>(63 - level);
        palette[3 * i + 2] = static_cast<unsigned char>((level * 2) % 64);
      }
      x_put_pal_raw(palette, kBars, 1);  // waits for the retrace itself
    } else {
      x_page_flip(0, 0);
    }
  }
  x_text_mode();
  return 0;
}

}  // namespace waiting_program
