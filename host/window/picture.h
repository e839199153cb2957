// How the emulated display becomes window pixels: the place of the 320 x 240 picture in
// a window of any size (the largest whole scale that fits, centred, black around), and
// the colour indexes looked up in the expanded DAC, as texture rows or scaled straight
// into a window's own pixels.
#pragma once

#include <array>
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

// Rows [first, end) of the picture.
struct RowSpan {
  int first = 0;
  int end = pc::kScreenHeight;
  bool empty() const { return first >= end; }
  bool operator==(const RowSpan&) const = default;
};

// The rows from the first that differs to the last that differs; empty when none does.
RowSpan ChangedRows(std::span<const std::uint8_t, pc::kScreenPixels> now,
                    std::span<const std::uint8_t, pc::kScreenPixels> before);

// The largest whole scale at which 320 x 240 fits in width x height; never below 1.
int FittingScale(int width, int height);

// Where the picture goes in an output of width x height pixels. When even scale 1 does
// not fit, the picture stays centred and its edges are cut off.
PictureRect LetterboxRect(int width, int height);

// The largest 4:3 rectangle that fits in width x height, centred (1000 x 400: 533 x 400);
// never smaller than 320 x 240, cut off like LetterboxRect below that.
PictureRect FillRect(int width, int height);

// LetterboxRect, or FillRect when `fill`.
inline PictureRect PlaceRect(int width, int height, bool fill) {
  return fill ? FillRect(width, height) : LetterboxRect(width, height);
}

// Writes the frame's colour indexes, looked up in its expanded DAC, as 0x00RRGGBB pixels
// into `out`, 240 rows of 320 pixels, `pitch` bytes from one row to the next.
void ConvertFrame(std::span<const std::uint8_t, pc::kScreenPixels> pixels, const pc::RgbPalette& palette,
                  void* out, int pitch);
// The same for rows [first_row, end_row) only; `out` is where row first_row goes.
void ConvertRows(std::span<const std::uint8_t, pc::kScreenPixels> pixels, const pc::RgbPalette& palette,
                 int first_row, int end_row, void* out, int pitch);

// A target's pixels: `width` x `height`, `pitch` bytes a row, 2, 3 or 4 bytes a pixel.
struct PixelTarget {
  void* pixels = nullptr;
  int width = 0;
  int height = 0;
  int pitch = 0;
  int bytes_per_pixel = 4;
};

// Draws rows [first_row, end_row) of the frame at `place` (a whole multiple of 320 x 240)
// into `target`, nearest neighbour: every pixel is its index's entry of `colours` (pixel
// values in the target's format), `place.width / 320` times across and down. What falls
// outside the target is left out. Returns the part of the target drawn (empty: none).
PictureRect ScaleRows(std::span<const std::uint8_t, pc::kScreenPixels> pixels,
                      const std::array<std::uint32_t, 256>& colours, PictureRect place, int first_row,
                      int end_row, const PixelTarget& target);

// For a target that shows `before` at `place` in the same `colours`, drawn by ScaleRows:
// draws only the pixels of rows [first_row, end_row) that differ from it, and makes those
// rows of `before` the frame's. A picture of a few moving things costs a few blocks, not
// the whole picture. `place` must lie inside the target (else nothing is drawn). Returns
// the smallest part of the target that holds every pixel drawn (empty: none differed).
PictureRect ScaleChangedPixels(std::span<const std::uint8_t, pc::kScreenPixels> pixels,
                               std::span<std::uint8_t, pc::kScreenPixels> before,
                               const std::array<std::uint32_t, 256>& colours, PictureRect place, int first_row,
                               int end_row, const PixelTarget& target);

}  // namespace host
