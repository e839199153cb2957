// A polygon mesh as an object file holds it: whole-unit vertices and flat, convex faces of
// 3 to 20 corners, each with a colour ramp. Faces are given counter-clockwise as seen from
// outside; AddFace keeps that winding and splits whatever the file cannot hold as it is.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "assets/formats/tsl.h"
#include "assets/geometry/vec3.h"

namespace objects {

using geometry::kPi;
using geometry::Vec3;

// The object file's limits.
inline constexpr int kMaxVertices = formats::kMaxObjectVertices;
inline constexpr int kMaxPolygons = formats::kMaxObjectPolygons;
inline constexpr int kMinCorners = formats::kMinPolygonCorners;
inline constexpr int kMaxCorners = formats::kMaxPolygonCorners;
inline constexpr int kFirstRamp = formats::kFirstRamp;
inline constexpr int kLastRamp = formats::kLastRamp;

// A face may bend this far (object units) out of the plane of its first three corners
// and still be written whole; rounding the corners to whole units moves them by up to
// half a unit on each axis.
inline constexpr double kPlanarTolerance = 1.0;

// Colour ramps of the show's palette, lightest entry first.
enum Ramp : int {
  kLightGrey = 1, kRed = 2, kGreen = 3, kYellow = 4, kCyan = 5, kSlateBlue = 6,
  kPurple = 7, kBrown = 8, kDarkGrey = 9, kFlesh = 10, kMidGrey = 11, kBlue = 12,
  kGold = 13, kPink = 14, kWhite = 15,
};

struct Face {
  std::vector<int> corners;  // vertex indexes, counter-clockwise seen from outside
  int ramp = kLightGrey;
};

class Mesh {
 public:
  // Every vertex added from now on is scaled by `scale` (about the origin) before it is
  // rounded, so a model can be drawn at a convenient size and then fitted to its path.
  void SetScale(double scale) { scale_ = scale; }
  // Adds a vertex rounded to whole units and returns its index.
  int AddVertex(Vec3 p);
  std::vector<int> AddVertices(const std::vector<Vec3>& points);
  Vec3 Position(int index) const;

  // Adds one face. A flat convex face of up to 20 corners is kept whole, its corner list
  // turned so that the first three corners span the widest triangle (they alone give the
  // face its normal and its facing on screen). A flat face that is concave or has more
  // corners is cut into convex pieces; a face that is not flat is cut into triangles.
  // Corners that repeat the one before them are dropped.
  void AddFace(std::vector<int> corners, int ramp);
  // AddFace with the corners in the reverse order.
  void AddFaceReversed(std::vector<int> corners, int ramp);

  const std::vector<std::array<std::int16_t, 3>>& Vertices() const { return vertices_; }
  const std::vector<Face>& Faces() const { return faces_; }

 private:
  void AddFlatFace(std::vector<int> corners, Vec3 normal, int ramp);
  void AddTriangulated(const std::vector<int>& corners, Vec3 normal, int ramp);
  void Emit(std::vector<int> corners, int ramp);

  std::vector<std::array<std::int16_t, 3>> vertices_;
  std::vector<Face> faces_;
  double scale_ = 1;
};

// Newell's normal of a corner loop: its direction is the loop's facing, its length twice
// the area enclosed.
Vec3 LoopNormal(const std::vector<Vec3>& loop);
// Largest distance of a corner from the plane through the first three corners.
double OutOfPlane(const std::vector<Vec3>& loop);
// True when every turn of the loop goes the same way around `normal` (straight runs allowed)
// and the loop winds around it exactly once.
bool IsConvex(const std::vector<Vec3>& loop, Vec3 normal);

}  // namespace objects
