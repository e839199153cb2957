// Colour spaces: linear light for rendering and mixing, sRGB for files, and OKLab, a roughly
// perceptual space in which the quantiser measures how far apart two colours look.
#pragma once

#include <cmath>

#include "assets/pictures/vec3_names.h"

namespace pictures {


inline double SrgbToLinear(double v) {
  return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}
inline double LinearToSrgb(double v) {
  v = Clamp01(v);
  return v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
}
inline Vec3 SrgbToLinear(const Vec3& c) { return {SrgbToLinear(c.x), SrgbToLinear(c.y), SrgbToLinear(c.z)}; }
inline Vec3 LinearToSrgb(const Vec3& c) { return {LinearToSrgb(c.x), LinearToSrgb(c.y), LinearToSrgb(c.z)}; }

// OKLab: x = lightness, y and z the two opponent axes.
inline Vec3 LinearToOklab(const Vec3& c) {
  const double l = std::cbrt(0.4122214708 * c.x + 0.5363325363 * c.y + 0.0514459929 * c.z);
  const double m = std::cbrt(0.2119034982 * c.x + 0.6806995451 * c.y + 0.1073969566 * c.z);
  const double s = std::cbrt(0.0883024619 * c.x + 0.2817188376 * c.y + 0.6299787005 * c.z);
  return {0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s,
          1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s,
          0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s};
}
inline Vec3 OklabToLinear(const Vec3& c) {
  const double l = c.x + 0.3963377774 * c.y + 0.2158037573 * c.z;
  const double m = c.x - 0.1055613458 * c.y - 0.0638541728 * c.z;
  const double s = c.x - 0.0894841775 * c.y - 1.2914855480 * c.z;
  const double l3 = l * l * l, m3 = m * m * m, s3 = s * s * s;
  return {4.0767416621 * l3 - 3.3077115913 * m3 + 0.2309699292 * s3,
          -1.2684380046 * l3 + 2.6097574011 * m3 - 0.3413193965 * s3,
          -0.0041960863 * l3 - 0.7034186147 * m3 + 1.7076147010 * s3};
}

// Filmic tone curve for rendered light: keeps mid-tones, rolls highlights off to white
// instead of clipping them hue-shifted.
inline Vec3 ToneMap(const Vec3& c) {
  auto curve = [](double x) {
    x = std::max(0.0, x);
    return Clamp01((x * (2.51 * x + 0.03)) / (x * (2.43 * x + 0.59) + 0.14));
  };
  return {curve(c.x), curve(c.y), curve(c.z)};
}

}  // namespace pictures
