#include "assets/objects/models/kit.h"
#include "assets/objects/models/models.h"

namespace objects {

namespace {

// The outline as seen, counter-clockwise from the bottom tip: two round lobes joined to
// the tip by straight tangents.
std::vector<Vec3> HeartOutline() {
  constexpr double kLobeRadius = 150, kLobeApart = 115, kLobeHeight = 70, kTip = -300;
  constexpr int kArcSteps = 9;
  const Vec3 centre{kLobeApart, kLobeHeight, 0}, tip{0, kTip, 0};
  const Vec3 to_tip = tip - centre;
  const double reach = std::acos(kLobeRadius / Length(to_tip));
  const double tangent = std::atan2(to_tip.y, to_tip.x) + reach;                                   // lower right
  const double cleft = kPi - std::acos(kLobeApart / kLobeRadius);                                  // top middle
  std::vector<Vec3> right;
  for (int i = 0; i <= kArcSteps; i++) {
    const double a = tangent + (cleft - tangent) * i / kArcSteps;
    right.push_back(centre + Vec3{kLobeRadius * std::cos(a), kLobeRadius * std::sin(a), 0});
  }
  right.back().x = 0;  // the cleft lies exactly on the middle line
  std::vector<Vec3> outline{tip};
  outline.insert(outline.end(), right.begin(), right.end());
  for (int i = kArcSteps - 1; i >= 0; i--) outline.push_back({-right[i].x, right[i].y, 0});
  return outline;
}

}  // namespace

// A heart with puffed faces: the outline, then two smaller copies stepping in toward the
// middle of each face.
Mesh Heart() {
  constexpr double kHalfDepth = 45;
  const std::vector<Vec3> outline = HeartOutline();
  const Vec3 middle = Seen(0, -20);
  const Frame seen = SeenFrame(middle);
  std::vector<Vec3> section;
  for (const Vec3& p : outline) section.push_back({p.x, p.y + 20, 0});
  auto station = [&](double depth, double scale) { return Station{middle + Vec3{0, depth, 0}, scale}; };
  Mesh mesh;
  mesh.SetScale(1.1);
  Loft(mesh, section, seen,
       {station(-kHalfDepth - 40, 0.72), station(-kHalfDepth - 25, 0.9), station(-kHalfDepth, 1),
        station(kHalfDepth, 1), station(kHalfDepth + 25, 0.9), station(kHalfDepth + 40, 0.72)},
       Solid(kRed));
  return mesh;
}

}  // namespace objects
