#include <array>

#include "assets/objects/models/kit.h"
#include "assets/objects/models/models.h"

namespace objects {

namespace {

constexpr double kGround = -200;

// One cross-section of the body at a station along the car (x from the tail at 0 to the
// nose at 800), as half widths and heights above the ground.
struct Section {
  double x;
  double bottom_half, bottom;  // underside edge
  double side_half, sill;      // lower edge of the flank
  double belt;                 // top edge of the flank
  double top_half, top;        // edge of the roof, deck or bonnet
  double crown;                // how far the middle of the top rises above its edges
};

constexpr std::array<Section, 9> kBody{{
    {0, 150, 30, 180, 45, 105, 160, 116, 2},     // tail
    {80, 160, 25, 188, 40, 116, 165, 124, 2},    // rear deck
    {200, 165, 25, 192, 40, 118, 135, 165, 4},   // back of the cabin
    {300, 165, 25, 192, 40, 118, 120, 200, 6},   // roof
    {400, 165, 25, 192, 40, 116, 116, 206, 6},   // top of the windscreen
    {470, 165, 25, 192, 40, 114, 135, 176, 4},   // windscreen
    {580, 165, 25, 190, 40, 108, 155, 120, 3},   // scuttle
    {700, 160, 28, 185, 40, 100, 155, 106, 2},   // bonnet
    {800, 140, 35, 160, 40, 56, 130, 62, 1},     // nose
}};

// The nine corners of a section, counter-clockwise seen from the front (+x): from the
// right underside edge up the right flank, over the top and down the left.
std::vector<Vec3> Corners(const Section& s) {
  auto at = [&](double y, double h) { return Vec3{s.x, y, kGround + h}; };
  return {at(s.bottom_half, s.bottom), at(s.side_half, s.sill),  at(s.side_half, s.belt),
          at(s.top_half, s.top),      at(0, s.top + s.crown),   at(-s.top_half, s.top),
          at(-s.side_half, s.belt),   at(-s.side_half, s.sill), at(-s.bottom_half, s.bottom)};
}

// Colour of body band `band` (between sections band and band + 1), strip `strip` of the
// section outline.
int BodyRamp(int band, int strip) {
  const bool upper_flank = strip == 2 || strip == 5, top = strip == 3 || strip == 4;
  if (strip == 8) return kDarkGrey;                                       // underside
  if (upper_flank && band >= 2 && band <= 5) return kSlateBlue;           // side windows
  if (top && (band == 4 || band == 5)) return kSlateBlue;                 // windscreen
  if (top && band == 1) return kDarkGrey;                                 // engine louvres
  return kRed;
}

// A wheel with its axle along y: an octagonal tyre whose lowest flat touches the ground.
void Wheel(Mesh& mesh, double x, double radius, double half_width, double y) {
  std::vector<Vec3> octagon = RegularPolygon(8, radius / std::cos(kPi / 8), kPi / 8);
  Prism(mesh, octagon, {{x, y, kGround + radius}, {1, 0, 0}, {0, 0, 1}}, -half_width, half_width, kDarkGrey, kMidGrey);
}

}  // namespace

// A low wedge: bonnet rising from a sharp nose to a steep windscreen, a short roof, a
// sloping engine cover and a cut-off tail with a wing on struts. Length along x from the
// tail (0) to the nose (800), width along y, wheels standing on z = -200. It has exactly
// 165 vertices, all of which the show moves to put the pivot under the middle of the car.
Mesh Car() {
  Mesh mesh;
  std::vector<std::vector<int>> rings;
  for (const Section& s : kBody) rings.push_back(mesh.AddVertices(Corners(s)));
  for (std::size_t k = 0; k + 1 < rings.size(); k++) Bridge(mesh, rings[k], rings[k + 1], BodyRamp, static_cast<int>(k));
  mesh.AddFaceReversed(rings.front(), kRed);
  mesh.AddFace(rings.back(), kRed);

  Wheel(mesh, 140, 60, 28, 168);
  Wheel(mesh, 140, 60, 28, -168);
  Wheel(mesh, 655, 55, 26, 170);
  Wheel(mesh, 655, 55, 26, -170);

  // The wing and its two swept struts, standing on the rear deck.
  Block(mesh, {{48, 0, kGround + 158}, {1, 0, 0}, {0, 1, 0}}, {38, 178, 6}, kRed);
  const std::vector<Vec3> fin{{30, kGround + 152, 0}, {60, kGround + 118, 0}, {95, kGround + 118, 0}};
  for (double y : {-106.0, 106.0}) {
    Prism(mesh, fin, {{0, y, 0}, {1, 0, 0}, {0, 0, 1}}, -7, 7, kDarkGrey, kDarkGrey);
  }
  return mesh;
}

}  // namespace objects
