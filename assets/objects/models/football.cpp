#include <algorithm>

#include "assets/objects/models/kit.h"
#include "assets/objects/models/models.h"

namespace objects {

// The truncated icosahedron: its 60 corners are the even permutations of (0, ±1, ±3g),
// (±1, ±(2 + g), ±2g) and (±g, ±2, ±(2g + 1)), g the golden ratio, with edges of 2.
Mesh Football() {
  constexpr double kRadius = 240;
  const double g = (1 + std::sqrt(5.0)) / 2;
  const double seeds[3][3] = {{0, 1, 3 * g}, {1, 2 + g, 2 * g}, {g, 2, 2 * g + 1}};
  std::vector<Vec3> corners;
  for (const auto& s : seeds) {
    for (int signs = 0; signs < 8; signs++) {
      const double a = signs & 1 ? -s[0] : s[0], b = signs & 2 ? -s[1] : s[1], c = signs & 4 ? -s[2] : s[2];
      for (Vec3 p : {Vec3{a, b, c}, Vec3{b, c, a}, Vec3{c, a, b}}) {
        if (std::find(corners.begin(), corners.end(), p) == corners.end()) corners.push_back(p);
      }
    }
  }
  const double scale = kRadius / Length(corners[0]);
  for (Vec3& p : corners) p = p * scale;
  Mesh mesh;
  ConvexHull(mesh, corners, [](Vec3, int n) { return n == 5 ? kDarkGrey : kWhite; });
  return mesh;
}

}  // namespace objects
