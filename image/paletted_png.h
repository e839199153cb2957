// 8-bit paletted PNG files in memory, for every part that writes pictures of the show:
// the frame captures, the tools and the previews. Depends on libpng only.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

namespace image {

struct PngOptions {
  int compression_level = -1;  // zlib's 0 to 9; -1 for libpng's default
  bool unfiltered = false;     // no row filters (quicker, for many frames)
};

// A width x height picture of one palette index a pixel, with all 256 entries of
// `palette` (red, green, blue, 8 bits each). std::runtime_error when libpng fails.
std::vector<std::uint8_t> EncodeIndexedPng(std::span<const std::uint8_t> pixels, int width, int height,
                                           std::span<const std::uint8_t, 768> palette, const PngOptions& options = {});

}  // namespace image
