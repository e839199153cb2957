// Reduces a true-colour picture to 256 colours for the VGA: a palette chosen by variance-based
// median cut and refined by k-means in OKLab, then error-diffusion dithering.
//
// The palette is made for a 6-bit DAC: every component is the 8-bit form of a 6-bit value
// (Expand6To8), so dropping the low two bits loses nothing, and no two used entries share a
// 6-bit colour. Entry 0 is always black.
#pragma once

#include "image.h"

namespace pictures {

struct QuantizeOptions {
  // Floyd-Steinberg weight of the carried error; 0 maps every pixel to its nearest colour.
  double dither_strength = 0.8;
  int kmeans_rounds = 10;
};

// `picture` holds display-referred linear light in [0, 1] (values outside are clamped).
IndexedImage Quantize(const RgbImage& picture, const QuantizeOptions& options = {});

}  // namespace pictures
