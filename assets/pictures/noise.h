// Deterministic randomness for the renderers: a small per-pixel generator and smooth value noise
// for planet surfaces.
#pragma once

#include <cmath>
#include <cstdint>

#include "assets/pictures/vec3_names.h"

namespace pictures {


inline std::uint32_t HashBits(std::uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  x ^= x >> 16;
  return x;
}

// Uniform numbers in [0, 1), a separate stream for every seed.
class Random {
 public:
  explicit Random(std::uint32_t seed) : state_(HashBits(seed * 2654435761U + 0x9e3779b9U)) {}
  double Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return (state_ >> 8) * (1.0 / 16777216.0);
  }

 private:
  std::uint32_t state_;
};

inline double LatticeValue(int x, int y, int z) {
  const std::uint32_t h = HashBits(static_cast<std::uint32_t>(x) * 73856093U ^
                                   static_cast<std::uint32_t>(y) * 19349663U ^
                                   static_cast<std::uint32_t>(z) * 83492791U);
  return (h & 0xFFFFFF) * (1.0 / 16777215.0);
}

// Smoothly interpolated lattice noise in [0, 1].
inline double ValueNoise(const Vec3& p) {
  const int xi = static_cast<int>(std::floor(p.x)), yi = static_cast<int>(std::floor(p.y)),
            zi = static_cast<int>(std::floor(p.z));
  const double fx = p.x - xi, fy = p.y - yi, fz = p.z - zi;
  const double u = fx * fx * (3 - 2 * fx), v = fy * fy * (3 - 2 * fy), w = fz * fz * (3 - 2 * fz);
  auto lerp = [](double a, double b, double t) { return a + (b - a) * t; };
  const double x00 = lerp(LatticeValue(xi, yi, zi), LatticeValue(xi + 1, yi, zi), u);
  const double x10 = lerp(LatticeValue(xi, yi + 1, zi), LatticeValue(xi + 1, yi + 1, zi), u);
  const double x01 = lerp(LatticeValue(xi, yi, zi + 1), LatticeValue(xi + 1, yi, zi + 1), u);
  const double x11 = lerp(LatticeValue(xi, yi + 1, zi + 1), LatticeValue(xi + 1, yi + 1, zi + 1), u);
  return lerp(lerp(x00, x10, v), lerp(x01, x11, v), w);
}

// Several octaves of noise, each twice as fine and half as strong; result in [0, 1].
inline double FractalNoise(Vec3 p, int octaves) {
  double sum = 0, amplitude = 0.5, total = 0;
  for (int i = 0; i < octaves; ++i) {
    sum += ValueNoise(p) * amplitude;
    total += amplitude;
    amplitude *= 0.5;
    p = p * 2.03 + Vec3{17.1, 5.3, 11.7};
  }
  return sum / total;
}

}  // namespace pictures
