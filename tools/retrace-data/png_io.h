// PNG pictures in and out: paletted ones with their indexes and colours exactly as they
// are, other kinds as 8-bit red, green, blue with any transparency laid over black.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "tools/retrace-data/formats.h"

namespace rdata {

struct PngPicture {
  int width = 0;
  int height = 0;
  bool paletted = false;
  // Paletted: one index per pixel, and the palette's entries (up to 256).
  std::vector<std::uint8_t> indexes;
  std::vector<std::array<std::uint8_t, 3>> palette;
  // Otherwise: red, green, blue per pixel.
  std::vector<std::uint8_t> rgb;
  bool had_transparency = false;
};

// DataError for a file that is not a readable PNG, or one larger than `max_width` x
// `max_height` (which is refused before its pixels are read).
PngPicture ReadPng(std::span<const std::uint8_t> bytes, int max_width, int max_height);

// An 8-bit paletted PNG with all 256 entries.
std::vector<std::uint8_t> EncodeIndexedPng(int width, int height, std::span<const std::uint8_t> indexes,
                                           std::span<const std::uint8_t, 768> palette);

}  // namespace rdata
