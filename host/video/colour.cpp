/*
 * Converts a palette entry by entry: luma first, then the blue and red differences from it.
 */
#include "host/video/colour.h"

#include <algorithm>
#include <cmath>

namespace host::video {

namespace {
std::uint8_t Level(double v) { return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }
}  // namespace

YuvColour ToYuv(const pc::RgbColour& c) {
  const double y = 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b;
  const double u = (c.b - y) / 1.8556;
  const double v = (c.r - y) / 1.5748;
  // White has y 255 and gives 235, 128, 128; pure blue has u 127.5 and gives 240, the chroma
  // maximum.
  return {Level(16.0 + 219.0 * y / 255.0), Level(128.0 + 224.0 * u / 255.0), Level(128.0 + 224.0 * v / 255.0)};
}

YuvPalette ToYuv(const pc::RgbPalette& rgb) {
  YuvPalette out;
  for (std::size_t i = 0; i < rgb.size(); ++i) out[i] = ToYuv(rgb[i]);
  return out;
}

}  // namespace host::video
