#include <array>
#include <cstdlib>

#include "assets/objects/models/kit.h"
#include "assets/objects/models/models.h"

namespace objects {

namespace {

constexpr int kColumns = 16;        // around the head; column 0 faces the viewer
constexpr double kWidthToDepth = 0.84;

// A horizontal ring of the head: height, half depth (front to back) and how far its
// middle sits toward the face. Every ring is the same oval scaled, so wherever no feature
// pushes a corner the quads between rings stay flat.
struct Ring {
  double z, half_depth, forward;
};

enum RingName { kNeckBase, kNeckTop, kJaw, kChin, kMouth, kUpperLip, kNoseBase, kNoseTip, kCheek, kEye, kBrow,
                kForehead, kUpperSkull, kCrown, kRings };

constexpr std::array<Ring, kRings> kProfile{{
    {-330, 84, -32}, {-215, 88, -30}, {-200, 140, 5},   {-160, 165, 6},   {-132, 172, 4},
    {-105, 176, 2},  {-82, 178, 0},   {-55, 180, -1},   {0, 182, -2},     {35, 184, -3},
    {65, 184, -4},   {130, 178, -8},  {195, 152, -12},  {232, 100, -16},
}};

// How far the corner of ring `ring`, column `column` is pushed out of the plain oval:
// the nose, brow, lips and chin toward the viewer, the ears sideways.
double Push(int ring, int column) {
  const int off = std::min(column, kColumns - column);  // columns away from the middle of the face
  struct Feature {
    int ring, off;
    double by;
  };
  static constexpr Feature kFeatures[] = {
      {kNoseBase, 0, 10}, {kNoseTip, 0, 46}, {kNoseTip, 1, 10}, {kCheek, 0, 26}, {kCheek, 1, 4},
      {kCheek, 2, 8},     {kEye, 0, 12},     {kEye, 1, -4},     {kEye, 2, -4},   {kBrow, 0, 8},
      {kBrow, 1, 8},      {kBrow, 2, 6},     {kMouth, 0, 8},    {kMouth, 1, 4},  {kUpperLip, 0, 6},
      {kChin, 0, 12},     {kChin, 1, 5},     {kNoseTip, 4, 10}, {kCheek, 4, 30}, {kEye, 4, 24},
  };
  for (const Feature& f : kFeatures) {
    if (f.ring == ring && f.off == off) return f.by;
  }
  return 0;
}

// Colour of the quad from column `column` to the next, between ring `ring` and the next.
int Paint(int ring, int column) {
  // Quads mirror about the middle line: 0 is a quad beside it, 7 the one at the back.
  const int off = column < kColumns / 2 ? column : kColumns - 1 - column;
  // Hair reaches lower toward the back of the head.
  static constexpr int kHairFrom[kColumns / 2] = {kForehead, kForehead, kBrow, kEye, kNoseBase, kNoseBase, kUpperLip, kUpperLip};
  if (ring >= kHairFrom[off]) return kBrown;
  if (ring == kCheek && off == 1) return kSlateBlue;  // eyes
  if (ring == kEye && off == 1) return kBrown;        // eyebrows
  if (ring == kMouth && off == 0) return kRed;        // lips
  return kFlesh;
}

}  // namespace

// A human head looking at the viewer: an oval skull on a neck, with nose, brow, lips,
// chin and ears pushed out of it, eyes and brows set into it, and brown hair.
Mesh Head() {
  Mesh mesh;
  std::vector<std::vector<int>> rings;
  for (int r = 0; r < kRings; r++) {
    const Ring ring = kProfile[r];
    std::vector<Vec3> points;
    for (int c = 0; c < kColumns; c++) {
      const double a = kPi / 2 + 2 * kPi * c / kColumns;  // counter-clockwise seen from above
      const Vec3 out{kWidthToDepth * std::cos(a), std::sin(a), 0};
      const Vec3 oval{ring.half_depth * out.x, ring.forward + ring.half_depth * out.y, ring.z};
      points.push_back(oval + Normalized(out) * Push(r, c));
    }
    rings.push_back(mesh.AddVertices(points));
  }
  for (int r = 0; r + 1 < kRings; r++) Bridge(mesh, rings[r], rings[r + 1], Paint, r);
  mesh.AddFaceReversed(rings.front(), kFlesh);
  const int top = mesh.AddVertex({0, -18, 250});
  for (int c = 0; c < kColumns; c++) mesh.AddFace({rings.back()[c], rings.back()[(c + 1) % kColumns], top}, kBrown);
  return mesh;
}

}  // namespace objects
