#include "assets/objects/models/kit.h"
#include "assets/objects/models/models.h"

namespace objects {

// A staff with its hook at the bottom, curling to the viewer's left and up again, so that
// it reads as a J; a gold ferrule caps the top of the staff.
Mesh Crook() {
  constexpr double kTubeRadius = 36, kHookRadius = 125;
  constexpr double kTop = 370, kHookCentre = -175, kStemU = kHookRadius;
  constexpr int kStemSteps = 5, kHookSteps = 11, kSides = 8;
  constexpr double kHookTurn = 200 * kPi / 180;
  const Vec3 depth{0, 1, 0};

  // The centre line as seen, with its direction: down the stem, then clockwise round the
  // hook. Each ring stands square to the line and holds the depth axis, which is also the
  // axis the hook bends about, so every side quad is flat.
  std::vector<Frame> path;
  auto add = [&](double u, double v, double du, double dv) {
    const Vec3 tangent = Normalize(Seen(du, dv));
    path.push_back({Seen(u, v), Cross(depth, tangent), depth});
  };
  for (int i = 0; i <= kStemSteps; i++) add(kStemU, kTop + (kHookCentre - kTop) * i / kStemSteps, 0, -1);
  for (int i = 1; i <= kHookSteps; i++) {
    const double a = -kHookTurn * i / kHookSteps;
    add(kHookRadius * std::cos(a), kHookCentre + kHookRadius * std::sin(a), std::sin(a), -std::cos(a));
  }
  Mesh mesh;
  const auto section = RegularPolygon(kSides, kTubeRadius, kPi / kSides);
  Tube(mesh, section, path, [](int band, int) { return band == 0 ? kGold : kBrown; }, kGold, kBrown);
  return mesh;
}

}  // namespace objects
