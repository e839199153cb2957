// Facing of every generated object checked against the show's own code: the show plays
// each of its twelve sequences on an emulated PC, and at its page flips the object as the
// show loaded, turned, placed and projected it is judged:
// the polygons the show keeps as front-facing must be exactly those whose outward side
// faces the viewer, and those turned squarely toward the viewer must be lit. On the convex
// solids "outward" is away from the middle, whatever the file's winding says; elsewhere it
// is the winding's side, which the object file tests show to be the outside.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>

#include "assets/objects/models/models.h"
#include "assets/geometry/vec3.h"
#include "facets/depth_order.h"
#include "facets/object.h"
#include "facets/sequences.h"
#include "facets/projection.h"
#include "facets/shading.h"
#include "facets/tables.h"
#include "tests/facets/facets_fixture.h"

namespace {

using geometry::Vec3;

struct Matrix {
  Vec3 row[3];
  Vec3 operator*(Vec3 v) const { return {Dot(row[0], v), Dot(row[1], v), Dot(row[2], v)}; }
};

Matrix Inverse(const Matrix& m) {
  const Vec3 a = m.row[0], b = m.row[1], c = m.row[2];
  const Vec3 ca = Cross(b, c), cb = Cross(c, a), cc = Cross(a, b);
  const double det = Dot(a, ca);
  // Columns of the inverse are the cross products over the determinant.
  return {{{ca.x / det, cb.x / det, cc.x / det}, {ca.y / det, cb.y / det, cc.y / det}, {ca.z / det, cb.z / det, cc.z / det}}};
}

// The show's turn by Ax, Ay, Az as a matrix from object space to (Vwx, Vwy, Vwz).
Matrix Turn(int ax, int ay, int az) {
  auto c = [](int a) { return facets::cosine[a] / 65536.0; };
  auto s = [](int a) { return facets::sine[a] / 65536.0; };
  auto apply = [&](Vec3 p) {
    const Vec3 x{p.x, p.y * s(ax) + p.z * c(ax), p.y * c(ax) - p.z * s(ax)};
    const Vec3 y{x.x * c(ay) - x.z * s(ay), x.y, x.x * s(ay) + x.z * c(ay)};
    return Vec3{y.x * c(az) - y.y * s(az), y.x * s(az) + y.y * c(az), y.z};
  };
  const Vec3 ex = apply({1, 0, 0}), ey = apply({0, 1, 0}), ez = apply({0, 0, 1});
  return {{{ex.x, ey.x, ez.x}, {ex.y, ey.y, ez.y}, {ex.z, ey.z, ez.z}}};
}

Vec3 ObjectVertex(int i) {
  const auto& v = facets::Object.Vertex[i];
  return {v.Vox / 65536.0, v.Voy / 65536.0, v.Voz / 65536.0};
}

class ObjectFacing : public facets::FacetsTest {};

TEST_F(ObjectFacing, ShowKeepsExactlyThePolygonsWhoseOutsideFacesTheViewer) {
  // The show's sequences in its order, which is the order of its object files.
  void (*const sequences[])() = {facets::FlagSequence,     facets::SphereSequence,   facets::HeadSequence,  facets::StarSequence,
                                 facets::CarSequence,      facets::FootballSequence, facets::SwordSequence, facets::BeerSequence,
                                 facets::LetterJSequence,  facets::HeartSequence,    facets::TripipeSequence, facets::MechHeadSequence};
  const auto& models = objects::ShowModels();
  ASSERT_EQ(models.size(), std::size(sequences));
  facets::WorkingDirectory cwd(RETRACE_SHOW_DIR);
  long compared = 0;
  std::string file;
  bool convex = false;
  Vec3 middle;
  int flip = 0;
  // At every ninth page flip, the frame just drawn: which polygons the show listed.
  facets::FlipRecorder recorder([&] {
    if (flip == 0) {  // the object as the sequence loaded it
      middle = Vec3{};
      for (int i = 0; i < facets::Object.NumOfVertices; i++) middle += ObjectVertex(i) / facets::Object.NumOfVertices;
    }
    if (flip++ % 9 != 0) return;
    const std::set<int> listed(facets::PolygonOrderList, facets::PolygonOrderList + facets::NumOfSortedPolygons);
    // Where the viewer stands in object space: the point the turn and placement carry
    // to the eye at the origin.
    const auto& o = facets::Object;
    const Matrix turn = Turn(o.Ax, o.Ay, o.Az);
    const Vec3 place{o.Ox / 65536.0, o.Oy / 65536.0, o.Oz / 65536.0};
    const Vec3 eye = Inverse(turn) * (-place);
    auto screen = [&](Vec3 p) {
      const Vec3 v = turn * p + place;
      return Vec3{v.x / v.z * 256 + 160, v.y / v.z * 256 + 120, 0};
    };
    for (int i = 0; i < o.NumOfPolygons; i++) {
      const auto& poly = o.Polygon[i];
      const Vec3 a = ObjectVertex(poly.Vertex[0]), b = ObjectVertex(poly.Vertex[1]), c = ObjectVertex(poly.Vertex[2]);
      Vec3 normal = Normalize(Cross(b - a, c - a));
      if (convex && Dot(normal, a - middle) < 0) normal = -normal;
      const double facing = Dot(normal, Normalize(eye - a));
      // Pixel rounding may turn a polygon seen almost edge-on either way.
      const Vec3 sa = screen(a), sb = screen(b), sc = screen(c);
      const double area = std::fabs(Cross(sb - sa, sc - sa).z);
      const double rim = Length(sb - sa) + Length(sc - sb) + Length(sa - sc);
      if (area <= 2 * rim + 4) continue;
      compared++;
      EXPECT_EQ(listed.count(i) == 1, facing > 0) << file << " flip " << flip << " polygon " << i << " facing " << facing;
      const bool on_screen = sa.x >= 0 && sa.x < 320 && sa.y >= 0 && sa.y < 240;
      if (on_screen && facing > 0.7) {
        EXPECT_LT(poly.shadedcolor, 16 * poly.color + 15) << file << " flip " << flip << " polygon " << i << " is turned to the viewer but unlit";
      }
    }
  });
  machine_.SetEventSource(&recorder);
  for (std::size_t s = 0; s < std::size(sequences); s++) {
    file = models[s].file;
    convex = file == "sphere.tsl" || file == "football.tsl";
    flip = 0;
    sequences[s]();
  }
  machine_.SetEventSource(nullptr);
  EXPECT_GT(compared, 10000);  // the check above must not pass by skipping everything
}

}  // namespace
