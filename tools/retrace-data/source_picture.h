// A picture as read from a painting program's file, before it becomes one of the show's:
// either paletted (indexes and up to 256 entries, kept exactly) or red, green, blue.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace rdata {

struct SourcePicture {
  int width = 0;
  int height = 0;
  bool paletted = false;
  // Paletted: one index per pixel, and the palette's entries (up to 256).
  std::vector<std::uint8_t> indexes;
  std::vector<std::array<std::uint8_t, 3>> palette;
  // Otherwise: red, green, blue per pixel.
  std::vector<std::uint8_t> rgb;
  bool had_transparency = false;
  // The file's own number of colours (257 standing for more than 256), when the picture
  // was scaled and its colours so blended; 0 when it was not.
  int colours_before_scaling = 0;
};

}  // namespace rdata
