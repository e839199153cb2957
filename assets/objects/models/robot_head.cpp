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

// A giant robot's head: a white helmet whose blue brim juts over a grey face, white cheek
// guards either side of it, two slanted yellow eyes, a red chin guard with vents, drums on
// the temples, a red vent at the back and a gold V crest rising from a red forehead gem.
Mesh RobotHead() {
  Mesh mesh;
  mesh.SetScale(1.25);
  // Helmet: a faceted dome coming down low at the back and sides.
  ConvexHull(mesh,
             Mirrored({{130, -170, -110}, {112, -165, 165}, {60, -70, 235}, {0, -85, 245}, {90, 60, 212},
                       {0, 80, 220},      {122, 140, 105},  {0, 152, 128}, {150, 112, 58}, {158, 40, -110},
                       {162, -50, 20}}),
             [](Vec3 n, int) { return n.y > 0.6 ? kBlue : kWhite; });
  // Face: a grey wedge under the brim, narrowing to the chin.
  ConvexHull(mesh, Mirrored({{100, 60, 60}, {100, 132, 60}, {95, 142, -40}, {62, 152, -140}, {80, 40, -170}}),
             [](Vec3, int) { return kLightGrey; });
  // Cheek guards: white plates closing the face in at the sides.
  for (double side : {-1.0, 1.0}) {
    const std::vector<Vec3> guard{{96, 60, 62},   {96, 114, 58},  {96, 112, -118}, {96, 60, -150},
                                  {160, 60, 55},  {160, 100, 52}, {158, 90, -104},  {158, 50, -128}};
    std::vector<Vec3> placed;
    for (const Vec3& p : guard) placed.push_back({side * p.x, p.y, p.z});
    ConvexHull(mesh, placed, [](Vec3, int) { return kWhite; });
  }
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
  // Drums on the temples.
  for (double side : {-1.0, 1.0}) {
    const Frame out{{side * 150, -30, 20}, {0, side, 0}, {0, 0, 1}};
    Prism(mesh, RegularPolygon(8, 58, kPi / 8), out, 0, 38, kBlue, kMidGrey);
  }
  // A vent at the back of the helmet.
  Plate(mesh, {{-50, 40}, {50, 40}, {50, 120}, {-50, 120}}, -182, -160, kRed);
  // Crest: two gold blades in a V from the gem.
  for (double side : {-1.0, 1.0}) {
    std::vector<std::pair<double, double>> blade{{side * 29, 86}, {side * 231, 285}, {side * 219, 299}, {side * 7, 110}};
    if (side < 0) std::reverse(blade.begin(), blade.end());
    Plate(mesh, blade, 118, 134, kGold);
  }
  Plate(mesh, {{-24, 80}, {0, 66}, {24, 80}, {24, 108}, {0, 120}, {-24, 108}}, 128, 158, kRed);
  return mesh;
}

}  // namespace objects
