// The two image forms the generator passes between its stages: a true-colour picture in
// linear light, and the 256-colour indexed picture that goes into a PCX file.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "assets/pictures/vec3_names.h"

namespace pictures {


inline constexpr int kPictureWidth = 320;
inline constexpr int kPictureHeight = 200;

// Linear-light RGB, row-major, row 0 at the top. Values may exceed 1 before tone mapping.
struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<Vec3> pixels;

  RgbImage() = default;
  RgbImage(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h) {}
  Vec3& at(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
  const Vec3& at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

struct Rgb8 {
  std::uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb8&, const Rgb8&) = default;
};

// One byte per pixel, indexes into a palette of 8-bit components.
struct IndexedImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
  std::array<Rgb8, 256> palette{};
};

// The VGA DAC keeps 6 bits per component. The 8-bit component that reads back as the 6-bit
// value v (after >> 2) and that image tools show at the same brightness the DAC does.
constexpr std::uint8_t Expand6To8(int v) { return static_cast<std::uint8_t>((v << 2) | (v >> 4)); }

}  // namespace pictures
