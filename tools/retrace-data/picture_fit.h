// Fitting a picture of any size to the show's 320 x 200: where the scaled picture goes
// (scaling itself is the decoder's side), and laying it on a black canvas.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "tools/retrace-data/formats.h"
#include "tools/retrace-data/source_picture.h"

namespace rdata {

enum class FitMode {
  kFit,      // the whole picture, letterboxed on black
  kFill,     // the screen filled, the picture's overflow cut off evenly
  kStretch,  // the whole picture, to 320 x 200 whatever its shape
};

struct PictureLayout {
  int scaled_width = 0;  // the size to scale the picture to
  int scaled_height = 0;
  int crop_x = 0;        // the part of the scaled picture that is kept starts here
  int crop_y = 0;
  int left = 0;          // and is laid at this place of the 320 x 200 canvas
  int top = 0;
  bool Unscaled(int width, int height) const { return scaled_width == width && scaled_height == height; }
};

PictureLayout PlanLayout(int width, int height, FitMode mode);

// What the layout does, for the tool's summary: e.g. "scaled to 267 x 200, black bars
// left and right".
std::string DescribeLayout(int width, int height, const PictureLayout& layout);

// Red, green, blue, alpha (8 bits each) laid over black.
std::vector<std::uint8_t> OverBlack(std::span<const std::uint8_t> rgba, bool& had_transparency);

// A paletted picture's pixels as red, green, blue.
std::vector<std::uint8_t> PalettedToRgb(const SourcePicture& picture);

// The number of colours of red, green, blue pixels, counted up to 257 (more than 256).
int CountColours(std::span<const std::uint8_t> rgb);

// Every pixel of the bars around a fitted picture made entry 0, when entry 0 is black:
// dithering must not spread the picture's colours into them.
void BlackBars(Picture& picture, const PictureLayout& layout);

// The scaled red, green, blue picture placed on a black 320 x 200 canvas.
SourcePicture Compose(std::span<const std::uint8_t> scaled_rgb, const PictureLayout& layout);

}  // namespace rdata
