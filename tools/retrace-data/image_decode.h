// Pictures of the common formats (PNG, JPEG, WebP, BMP, GIF, TIFF and the other still
// picture formats FFmpeg decodes) read from their bytes, and scaled.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "tools/retrace-data/formats.h"
#include "tools/retrace-data/source_picture.h"

namespace rdata {

struct DecodedImage {
  int width = 0;
  int height = 0;
  // A paletted picture: its indexes and entries exactly; `rgba` is empty.
  bool paletted = false;
  std::vector<std::uint8_t> indexes;
  std::vector<std::array<std::uint8_t, 4>> palette;  // red, green, blue, alpha
  // Otherwise red, green, blue, alpha, 8 bits each.
  std::vector<std::uint8_t> rgba;
};

// The first picture of the file (a GIF's first frame). The bytes are handed to the
// decoders from memory: nothing in them can make the library open another file or a
// network address. DataError for what is not a picture it can read, or one larger than
// 16384 x 16384.
DecodedImage DecodeImage(std::span<const std::uint8_t> bytes);

// Paletted pictures as red, green, blue, alpha.
std::vector<std::uint8_t> ToRgba(const DecodedImage& image);

// Red, green, blue scaled to the given size with a Lanczos filter.
std::vector<std::uint8_t> ScaleRgb(std::span<const std::uint8_t> rgb, int width, int height, int to_width, int to_height);

}  // namespace rdata
