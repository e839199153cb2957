#include "assets/objects/models/kit.h"
#include "assets/objects/models/models.h"

namespace objects {

// A long sword standing point up, its middle at the origin: a diamond-section blade that
// narrows to the point, a gold cross-guard, a leather grip and a gold pommel.
Mesh Sword() {
  constexpr double kPommel = -420, kGripBottom = -385, kGuardBottom = -255, kGuardTop = -225;
  constexpr double kTaper = 250, kPoint = 420;
  Mesh mesh;
  const Frame upright{};  // section in x and y, running up z

  // Blade: its two faces meet in a ridge down the middle; split along its length so that
  // the painter's order sorts it in short pieces.
  const std::vector<Vec3> diamond{{40, 0, 0}, {0, 10, 0}, {-40, 0, 0}, {0, -10, 0}};
  std::vector<Station> blade;
  for (int i = 0; i <= 3; i++) blade.push_back({{0, 0, kGuardTop + (kTaper - kGuardTop) * i / 3}, 1 - 0.12 * i / 3});
  blade.push_back({{0, 0, kPoint}, 0});
  Loft(mesh, diamond, upright, blade, Solid(kLightGrey));

  // Cross-guard: a flat bar with pointed ends, across the blade.
  const std::vector<Vec3> bar{{-150, 0, 0}, {-125, -15, 0}, {125, -15, 0}, {150, 0, 0}, {125, 15, 0}, {-125, 15, 0}};
  Prism(mesh, bar, {{0, 0, (kGuardBottom + kGuardTop) / 2}, {1, 0, 0}, {0, 0, 1}}, -22, 22, kGold, kGold);

  // Grip and pommel.
  Lathe(mesh, {}, {{0, kGripBottom}, {19, kGripBottom}, {17, kGuardBottom}, {0, kGuardBottom}}, 8, Solid(kBrown),
        kPi / 8);
  Lathe(mesh, {}, {{0, kPommel}, {22, kPommel + 6}, {34, (kPommel + kGripBottom) / 2}, {22, kGripBottom + 2},
                   {0, kGripBottom + 4}},
        8, Solid(kGold), kPi / 8);
  return mesh;
}

}  // namespace objects
