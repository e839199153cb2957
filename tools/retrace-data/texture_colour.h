// The colour a textured face shows: the mean of its texture over the part of the picture
// its texture coordinates cover, so that a textured model's faces take their ramps from
// what the model shows rather than from a material drawn white under its picture.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "tools/retrace-data/source_mesh.h"
#include "tools/retrace-data/source_picture.h"

namespace rdata {

using TextureCoordinate = std::array<double, 2>;  // u across, v up from the picture's foot

// Red, green, blue of a decoded picture, whatever its kind.
struct Texture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;
};

Texture TextureOf(const SourcePicture& picture);

// The mean colour (0 to 1) of the texture under the polygon of `corners`, the texture
// repeating beyond 0..1 as renderers repeat it by default.
Colour MeanColourUnder(const Texture& texture, const std::vector<TextureCoordinate>& corners);

}  // namespace rdata
