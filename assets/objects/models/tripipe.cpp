#include <algorithm>

#include "assets/objects/models/kit.h"
#include "assets/objects/models/models.h"

namespace objects {

namespace {

// The hub: a great rhombicuboctahedron (all permutations of (±1, ±(1 + r), ±(1 + 2r)),
// r the square root of 2), whose six octagons face along the axes.
std::vector<Vec3> HubCorners(double octagon_distance) {
  const double r = std::sqrt(2.0);
  const double a[3] = {1, 1 + r, 1 + 2 * r};
  const int orders[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
  std::vector<Vec3> corners;
  const double scale = octagon_distance / a[2];
  for (const auto& o : orders) {
    for (int signs = 0; signs < 8; signs++) {
      const double x = a[o[0]] * (signs & 1 ? -1 : 1), y = a[o[1]] * (signs & 2 ? -1 : 1);
      const double z = a[o[2]] * (signs & 4 ? -1 : 1);
      corners.push_back(Vec3{x, y, z} * scale);
    }
  }
  return corners;
}

}  // namespace

// Three pipes, one along each axis, through a faceted fitting; each pipe end has a flange.
Mesh Tripipe() {
  constexpr double kHub = 120;          // distance of the hub's octagons from the centre
  constexpr double kPipeEnd = 450, kFlangeDepth = 45, kFlangeGrow = 1.3;
  const int pipe_ramp[3] = {kRed, kGreen, kBlue};  // the x, y and z pipe

  const std::vector<Vec3> corners = HubCorners(kHub);
  Mesh mesh;
  const std::vector<int> index = mesh.AddVertices(corners);
  for (const auto& face : HullFaces(corners)) {
    Vec3 centre;
    for (int i : face) centre += corners[i] / static_cast<double>(face.size());
    std::vector<int> hub_ring;
    for (int i : face) hub_ring.push_back(index[i]);
    if (face.size() != 8) {
      mesh.AddFace(hub_ring, kLightGrey);
      continue;
    }
    // An octagon: the root of a pipe arm. Its rings are the octagon moved out along the
    // axis, then widened for the flange.
    const Vec3 axis = Normalize(centre);
    const int which = std::fabs(axis.x) > 0.5 ? 0 : std::fabs(axis.y) > 0.5 ? 1 : 2;
    auto ring = [&](double distance, double grow) {
      std::vector<Vec3> points;
      for (int i : face) points.push_back(axis * distance + (corners[i] - centre) * grow);
      return mesh.AddVertices(points);
    };
    const auto middle = ring((kHub + kPipeEnd) / 2, 1);
    const auto end = ring(kPipeEnd - kFlangeDepth, 1);
    const auto flange_back = ring(kPipeEnd - kFlangeDepth, kFlangeGrow);
    const auto flange_front = ring(kPipeEnd, kFlangeGrow);
    Bridge(mesh, hub_ring, middle, Solid(pipe_ramp[which]));
    Bridge(mesh, middle, end, Solid(pipe_ramp[which]));
    Bridge(mesh, end, flange_back, Solid(kGold));
    Bridge(mesh, flange_back, flange_front, Solid(kGold));
    mesh.AddFace(flange_front, kGold);
  }
  return mesh;
}

}  // namespace objects
