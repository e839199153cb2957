// How the emulated display becomes window pixels: the DAC's 6-bit colours expanded to
// 8 bits, and the place of the 320 x 240 picture in a window of any size (the largest
// whole scale that fits, centred, black around).
#pragma once

#include <cstdint>
#include <span>

#include "pc/frame.h"

namespace host {

struct PictureRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const PictureRect&) const = default;
};

// The largest whole scale at which 320 x 240 fits in width x height; never below 1.
int FittingScale(int width, int height);

// Where the picture goes in an output of width x height pixels. When even scale 1 does
// not fit, the picture stays centred and its edges are cut off.
PictureRect LetterboxRect(int width, int height);

// Writes the frame's colour indexes, looked up in its expanded DAC, as 0x00RRGGBB pixels
// into `out`, 240 rows of 320 pixels, `pitch` bytes from one row to the next.
void ConvertFrame(std::span<const std::uint8_t, pc::kScreenPixels> pixels, const pc::RgbPalette& palette,
                  void* out, int pitch);

}  // namespace host
