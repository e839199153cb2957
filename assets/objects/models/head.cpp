#include <array>
#include <cstdlib>

#include "assets/objects/models/kit.h"
#include "assets/objects/models/models.h"

namespace objects {

namespace {

// Columns run round the head counter-clockwise seen from above, column 0 at the middle
// of the face. They crowd together across the eyes so that each eye gets a white, an iris
// and a white again; the back of the head makes do with a few.
constexpr int kColumns = 18;
constexpr double kColumnAngle[kColumns] = {0,   14,   20,   30,   38,   60,   88,   116,  148,
                                           180, -148, -116, -88,  -60,  -38,  -30,  -20,  -14};
constexpr double kWidthToDepth = 0.84;

// A horizontal ring of the head: height, half depth (front to back) and how far its
// middle sits toward the face. Every ring is the same oval scaled, so wherever no feature
// pushes a corner the quads between rings stay flat.
struct Ring {
  double z, half_depth, forward;
};

enum RingName { kNeckBase, kNeckTop, kJaw, kChin, kMouth, kNoseBase, kNoseTip, kCheek, kEye, kBrow,
                kForehead, kUpperSkull, kCrown, kRings };

constexpr std::array<Ring, kRings> kProfile{{
    {-300, 84, -32}, {-215, 88, -30}, {-200, 140, 5},  {-160, 165, 6},  {-128, 172, 4}, {-98, 177, 1},
    {-60, 180, -1},  {0, 182, -2},    {35, 184, -3},   {65, 184, -4},   {130, 178, -8}, {195, 152, -12},
    {232, 100, -16},
}};

// Angle of a column from the middle of the face, either way, in degrees.
double FromFront(int column) { return std::fabs(kColumnAngle[column]); }

// How far the corner of ring `ring`, column `column` is pushed out of the plain oval:
// the nose, brow, lips and chin toward the viewer, the ears sideways.
double Push(int ring, int column) {
  struct Feature {
    int ring;
    double angle, by;
  };
  static constexpr Feature kFeatures[] = {
      {kNoseBase, 0, 12}, {kNoseTip, 0, 44}, {kNoseTip, 14, 10}, {kCheek, 0, 24},  {kCheek, 38, 6},
      {kEye, 0, 10},      {kEye, 20, -4},    {kEye, 30, -4},     {kBrow, 0, 6},    {kBrow, 14, 8},
      {kBrow, 20, 9},     {kBrow, 30, 9},    {kBrow, 38, 6},     {kMouth, 0, 9},   {kMouth, 14, 4},
      {kNoseBase, 14, 3}, {kChin, 0, 12},    {kChin, 14, 6},     {kNoseTip, 88, 12}, {kCheek, 88, 30},
      {kEye, 88, 24},
  };
  for (const Feature& f : kFeatures) {
    if (f.ring == ring && f.angle == FromFront(column)) return f.by;
  }
  return 0;
}

// Colour of the quad from column `column` to the next, between ring `ring` and the next.
int Paint(int ring, int column) {
  const double near = std::min(FromFront(column), FromFront((column + 1) % kColumns));
  // Hair comes down to the forehead in front, past the temples at the sides and to the
  // nape at the back.
  const int hair_from = near < 38 ? kForehead : near < 60 ? kBrow : near < 88 ? kEye : near < 116 ? kEye : kNoseBase;
  if (ring >= hair_from) return kBrown;
  if (ring == kCheek && near == 20) return kSlateBlue;               // irises
  if (ring == kCheek && (near == 14 || near == 30)) return kWhite;   // whites of the eyes
  if (ring == kEye && near >= 14 && near < 38) return kBrown;        // eyebrows
  if (ring == kMouth && near == 0) return kRed;                      // lips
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
      const double a = kPi / 2 + kColumnAngle[c] * kPi / 180;
      const Vec3 out{kWidthToDepth * std::cos(a), std::sin(a), 0};
      const Vec3 oval{ring.half_depth * out.x, ring.forward + ring.half_depth * out.y, ring.z};
      points.push_back(oval + Normalize(out) * Push(r, c));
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
