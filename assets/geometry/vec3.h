// Small 3-component vector used for points, directions and linear RGB colours alike, by
// the generators of the objects and of the pictures.
#pragma once

#include <algorithm>
#include <cmath>

namespace geometry {

inline constexpr double kPi = 3.14159265358979323846;

struct Vec3 {
  // Zero by default, so sums such as those in LoopNormal can start from a plain Vec3.
  double x = 0, y = 0, z = 0;

  constexpr Vec3() = default;
  constexpr Vec3(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}

  constexpr Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vec3 operator-() const { return {-x, -y, -z}; }
  constexpr Vec3 operator*(double s) const { return {x * s, y * s, z * s}; }
  constexpr Vec3 operator/(double s) const { return {x / s, y / s, z / s}; }
  // Component-wise product: tinting one colour by another.
  constexpr Vec3 operator*(const Vec3& o) const { return {x * o.x, y * o.y, z * o.z}; }
  Vec3& operator+=(const Vec3& o) { x += o.x; y += o.y; z += o.z; return *this; }
  Vec3& operator-=(const Vec3& o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
  Vec3& operator*=(double s) { x *= s; y *= s; z *= s; return *this; }
  // Exact comparison without tolerance; Mesh::AddFace relies on it for positions that are whole
  // units.
  friend constexpr bool operator==(const Vec3&, const Vec3&) = default;
};

constexpr Vec3 operator*(double s, const Vec3& v) { return v * s; }
constexpr double Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
constexpr Vec3 Cross(const Vec3& a, const Vec3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double Length(const Vec3& v) { return std::sqrt(Dot(v, v)); }
// A zero vector comes back as zero instead of NaN, so the result is not always of length 1.
inline Vec3 Normalize(const Vec3& v) {
  const double len = Length(v);
  return len > 0 ? v / len : Vec3{};
}
// t is not clamped: 1.5 goes half the distance beyond b.
inline Vec3 Lerp(const Vec3& a, const Vec3& b, double t) { return a + (b - a) * t; }
// n must have length 1. For d = (1, -1, 0) and n = (0, 1, 0) the dot product is -1, which gives
// (1, 1, 0).
inline Vec3 Reflect(const Vec3& d, const Vec3& n) { return d - n * (2 * Dot(d, n)); }
inline double Clamp01(double v) { return std::clamp(v, 0.0, 1.0); }
// e0 and e1 must differ, as their difference is the divisor; e0 above e1 gives a falling curve.
// From 0 to 1, v = 0.25 gives 0.0625 * 2.5 = 0.15625.
inline double SmoothStep(double e0, double e1, double v) {
  const double t = Clamp01((v - e0) / (e1 - e0));
  return t * t * (3 - 2 * t);
}
// The Rec. 709 weights, meant for linear colour; they add up to 1, so white (1, 1, 1) gives 1.
inline double Luminance(const Vec3& c) { return 0.2126 * c.x + 0.7152 * c.y + 0.0722 * c.z; }

}  // namespace geometry
