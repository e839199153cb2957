// Facing of every generated object checked against the show's own code: the object is
// loaded, turned, placed and projected by the show's routines along its own sequence, and
// the polygons the show keeps as front-facing must be exactly those whose outward side
// faces the viewer, and those turned squarely toward the viewer must be lit. On the convex
// solids "outward" is away from the middle, whatever the file's winding says; elsewhere it
// is the winding's side, which the object file tests show to be the outside.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>

#include "assets/objects/preview/sequences.h"
#include "assets/geometry/vec3.h"
#include "facets/depth_order.h"
#include "facets/object.h"
#include "facets/projection.h"
#include "facets/shading.h"
#include "facets/tables.h"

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

TEST(ObjectFacing, ShowKeepsExactlyThePolygonsWhoseOutsideFacesTheViewer) {
  facets::CreateLookupTables();
  facets::SetupLightSource();
  long compared = 0;
  for (const auto& sequence : objects::preview::ShowSequences()) {
    SCOPED_TRACE(sequence.file);
    const auto path = std::filesystem::path(RETRACE_SHOW_DIR) / sequence.file;
    facets::LoadObject(path.c_str());
    ASSERT_GT(facets::Object.NumOfPolygons, 0);
    if (sequence.shifts_pivot) {
      for (int i = 0; i < 165; i++) {
        facets::Object.Vertex[i].Vox -= 0x1900000;
        facets::Object.Vertex[i].Voz += 0xC80000;
      }
    }
    facets::CalculateNormals();
    const bool convex = sequence.file == "sphere.tsl" || sequence.file == "football.tsl";
    Vec3 middle;
    for (int i = 0; i < facets::Object.NumOfVertices; i++) middle += ObjectVertex(i) / facets::Object.NumOfVertices;
    for (std::size_t f = 0; f < sequence.poses.size(); f += 9) {
      const auto& pose = sequence.poses[f];
      facets::Object.Ox = pose.Ox, facets::Object.Oy = pose.Oy, facets::Object.Oz = pose.Oz;
      facets::Object.Ax = pose.Ax, facets::Object.Ay = pose.Ay, facets::Object.Az = pose.Az;
      facets::RotateObject();
      facets::RotateNormals();
      facets::CalculateColor();
      facets::MakePolygonList();
      const std::set<int> listed(facets::PolygonOrderList, facets::PolygonOrderList + facets::NumOfSortedPolygons);

      // Where the viewer stands in object space: the point the turn and placement carry
      // to the eye at the origin.
      const Matrix turn = Turn(pose.Ax, pose.Ay, pose.Az);
      const Vec3 place{pose.Ox / 65536.0, pose.Oy / 65536.0, pose.Oz / 65536.0};
      const Vec3 eye = Inverse(turn) * (-place);
      auto screen = [&](Vec3 p) {
        const Vec3 v = turn * p + place;
        return Vec3{v.x / v.z * 256 + 160, v.y / v.z * 256 + 120, 0};
      };
      for (int i = 0; i < facets::Object.NumOfPolygons; i++) {
        const auto& poly = facets::Object.Polygon[i];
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
        EXPECT_EQ(listed.count(i) == 1, facing > 0) << "frame " << f << " polygon " << i << " facing " << facing;
        const bool on_screen = sa.x >= 0 && sa.x < 320 && sa.y >= 0 && sa.y < 240;
        if (on_screen && facing > 0.7) {
          EXPECT_LT(poly.shadedcolor, 16 * poly.color + 15) << "frame " << f << " polygon " << i << " is turned to the viewer but unlit";
        }
      }
    }
  }
  EXPECT_GT(compared, 10000);  // the check above must not pass by skipping everything
}

}  // namespace
