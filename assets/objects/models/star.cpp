#include "assets/objects/models/kit.h"
#include "assets/objects/models/models.h"

namespace objects {

// A star whose two faces rise to a point in the middle, so each arm shows a lit and a
// shaded facet; a narrow rim joins the two faces.
Mesh Star() {
  constexpr double kOuter = 340, kInner = 130;  // tip and notch radius
  constexpr double kRim = 22, kRise = 75;       // half the rim's depth, height of the centre
  std::vector<Vec3> outline;
  for (int k = 0; k < 10; k++) {
    const double a = kPi / 2 + kPi * k / 5;
    const double r = k % 2 ? kInner : kOuter;
    outline.push_back({r * std::cos(a), r * std::sin(a), 0});
  }
  Mesh mesh;
  const Frame seen = SeenFrame();
  const auto back = mesh.AddVertices(Place(outline, {Seen(0, 0, -kRim), seen.ex, seen.ey}));
  const auto front = mesh.AddVertices(Place(outline, {Seen(0, 0, kRim), seen.ex, seen.ey}));
  const int front_apex = mesh.AddVertex(Seen(0, 0, kRim + kRise));
  const int back_apex = mesh.AddVertex(Seen(0, 0, -kRim - kRise));
  Bridge(mesh, back, front, Solid(kGold));
  for (int k = 0; k < 10; k++) {
    const int next = (k + 1) % 10;
    mesh.AddFace({front_apex, front[k], front[next]}, kGold);
    mesh.AddFace({back_apex, back[next], back[k]}, kGold);
  }
  return mesh;
}

}  // namespace objects
