#include <algorithm>

#include "assets/objects/models/kit.h"
#include "assets/objects/models/models.h"

namespace objects {

namespace {

// Points of a shape that is the same on both sides of the middle plane x = 0.
std::vector<Vec3> Mirrored(const std::vector<Vec3>& half) {
  std::vector<Vec3> all = half;
  for (const Vec3& p : half) {
    if (p.x != 0) all.push_back({-p.x, p.y, p.z});
  }
  return all;
}

// A flat plate of some thickness: a convex outline as seen, pushed out of the screen
// from depth `back` to `front`.
void Plate(Mesh& mesh, const std::vector<std::pair<double, double>>& seen, double back, double front, int ramp) {
  std::vector<Vec3> outline;
  for (const auto& [u, v] : seen) outline.push_back({u, v, 0});
  Prism(mesh, outline, SeenFrame(), back, front, ramp, ramp);
}

}  // namespace

// A giant robot's head: a white helmet with a brim over a grey face, two slanted eyes, a
// red chin guard with vents, side pods and a gold V crest rising from a red forehead gem.
Mesh RobotHead() {
  Mesh mesh;
  // Helmet: faceted dome, brim jutting over the face.
  ConvexHull(mesh,
             Mirrored({{120, -150, 190}, {140, -180, -20}, {150, -120, -80}, {158, 30, -40}, {158, 100, 60},
                       {110, 135, 100}, {95, 60, 205}, {0, 110, 190}, {0, -70, 230}, {60, -150, 215}}),
             [](Vec3 n, int) { return n.y > 0.85 ? kBlue : kWhite; });
  // Face: a grey wedge under the brim, narrowing to the chin.
  ConvexHull(mesh, Mirrored({{100, 60, 60}, {100, 130, 60}, {95, 140, -40}, {62, 150, -140}, {80, 40, -170}}),
             [](Vec3, int) { return kLightGrey; });
  // Eyes, slanted toward the middle.
  for (double side : {-1.0, 1.0}) {
    std::vector<std::pair<double, double>> eye{{20, 10}, {85, 28}, {85, 48}, {20, 40}};
    if (side < 0) {
      for (auto& p : eye) p.first = -p.first;
      std::reverse(eye.begin(), eye.end());
    }
    Plate(mesh, eye, 128, 146, kYellow);
  }
  // Chin guard with two vents.
  Plate(mesh, {{-48, -165}, {48, -165}, {62, -75}, {-62, -75}}, 135, 160, kRed);
  for (double u : {-22.0, 22.0}) Plate(mesh, {{u - 8, -140}, {u + 8, -140}, {u + 8, -92}, {u - 8, -92}}, 150, 166, kDarkGrey);
  // Side pods: short octagonal drums on the temples.
  for (double side : {-1.0, 1.0}) {
    const Frame out{{side * 150, -20, 0}, {0, side, 0}, {0, 0, 1}};
    Prism(mesh, RegularPolygon(8, 58, kPi / 8), out, 0, 45, kBlue, kMidGrey);
  }
  // Crest: two gold blades in a V from the gem, swept back a little.
  for (double side : {-1.0, 1.0}) {
    std::vector<std::pair<double, double>> blade{{side * 8, 95}, {side * 30, 100}, {side * 235, 285}, {side * 215, 292}};
    if (side < 0) std::reverse(blade.begin(), blade.end());
    Plate(mesh, blade, 112, 126, kGold);
  }
  Plate(mesh, {{-24, 80}, {0, 66}, {24, 80}, {24, 108}, {0, 120}, {-24, 108}}, 120, 150, kRed);
  return mesh;
}

}  // namespace objects
