/*
 * Checks how a mesh takes in polygon faces, and how the shape builders wind the solids they make.
 * Each test fills its own mesh with vertices first, since faces refer to them by index, then adds
 * faces directly or through a builder. What was stored is read back and turned into positions
 * again, because a face may have been rotated, cut up or cleaned of repeats on the way in. Signed
 * areas and the cross product of a face's first three corners then show whether its winding
 * survived.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <stdexcept>

#include "assets/objects/mesh.h"
#include "assets/objects/shapes.h"

namespace objects {
namespace {

// Keeps the face's corner order, so winding can be judged from the returned loop.
std::vector<Vec3> Corners(const Mesh& mesh, const Face& face) {
  std::vector<Vec3> loop;
  for (int c : face.corners) loop.push_back(mesh.Position(c));
  return loop;
}

// Total area of the faces, each measured along `up`.
double AreaAlong(const Mesh& mesh, Vec3 up) {
  double area = 0;
  // The loop normal is twice the face's area long, hence the half. The dot product is signed, so a
  // piece wound the wrong way lowers the total.
  for (const Face& f : mesh.Faces()) area += Dot(LoopNormal(Corners(mesh, f)), up) / 2;
  return area;
}

// Counter-clockwise seen from +z, with sq[1] at (size, 0, 0).
std::vector<int> Square(Mesh& mesh, double size) {
  return mesh.AddVertices({{0, 0, 0}, {size, 0, 0}, {size, size, 0}, {0, size, 0}});
}

TEST(MeshAddFace, KeepsAFlatConvexFaceWholeStartingAtItsWidestCorner) {
  Mesh mesh;
  // A trapezoid whose first three corners are almost in a line: the face must be turned
  // so that its first three corners give it a sound normal.
  const auto c = mesh.AddVertices({{0, 0, 0}, {50, 0, 0}, {100, 1, 0}, {100, 60, 0}, {0, 60, 0}});
  mesh.AddFace(c, kRed);
  ASSERT_EQ(mesh.Faces().size(), 1u);
  const Face& f = mesh.Faces()[0];
  EXPECT_EQ(f.ramp, kRed);
  ASSERT_EQ(f.corners.size(), 5u);
  const auto loop = Corners(mesh, f);
  // In the order given this would be only 50 * 1 - 0 * 100 = 50. Starting at (100, 1, 0) instead
  // gives 59 * 100 = 5900.
  const Vec3 first_three = Cross(loop[1] - loop[0], loop[2] - loop[0]);
  EXPECT_GT(first_three.z, 1000);  // counter-clockwise about +z kept, and wide
  // With the count of five above, equal sets mean that no corner was lost or doubled.
  std::set<int> used(f.corners.begin(), f.corners.end());
  EXPECT_EQ(used, std::set<int>(c.begin(), c.end()));
}

TEST(MeshAddFace, CutsConcaveAndOversizedFacesIntoConvexPieces) {
  struct Case {
    const char* name;
    std::vector<Vec3> outline;
  };
  std::vector<Vec3> many, star;
  // This outline is convex, so it is the kMaxCorners limit that forces the cut.
  for (int i = 0; i < 26; i++) many.push_back({300 * std::cos(2 * kPi * i / 26), 300 * std::sin(2 * kPi * i / 26), 0});
  for (int i = 0; i < 10; i++) {
    // Alternating radii make five points with a reflex corner between neighbours.
    const double r = i % 2 ? 120 : 300;
    star.push_back({r * std::cos(kPi / 2 + kPi * i / 5), r * std::sin(kPi / 2 + kPi * i / 5), 0});
  }
  const Case cases[] = {
      {"L shape", {{0, 0, 0}, {200, 0, 0}, {200, 80, 0}, {80, 80, 0}, {80, 200, 0}, {0, 200, 0}}},
      {"star", star},
      {"26 corners", many},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Mesh mesh;
    const auto corners = mesh.AddVertices(c.outline);
    std::vector<Vec3> rounded;
    for (int i : corners) rounded.push_back(mesh.Position(i));
    // Measured on the positions the mesh holds, not on the outline, as the tolerance below is too
    // tight to absorb coordinate rounding. The L shape gives 200 * 80 + 80 * 120 = 25600.
    const double expected = LoopNormal(rounded).z / 2;
    mesh.AddFace(corners, kGold);
    EXPECT_GT(mesh.Faces().size(), 1u);
    for (const Face& f : mesh.Faces()) {
      const auto loop = Corners(mesh, f);
      EXPECT_LE(f.corners.size(), static_cast<std::size_t>(kMaxCorners));
      EXPECT_TRUE(IsConvex(loop, {0, 0, 1}));
      EXPECT_GT(Cross(loop[1] - loop[0], loop[2] - loop[0]).z, 0);
    }
    // Every piece is counter-clockwise by now, so a gap would make the sum too small and an
    // overlap too large.
    EXPECT_NEAR(AreaAlong(mesh, {0, 0, 1}), expected, 1e-6 * std::fabs(expected));
  }
}

TEST(MeshAddFace, FoldsABentQuadAlongItsRidge) {
  // A roof: two corners of the quad are raised, so the fold must run between them.
  for (int start = 0; start < 2; start++) {
    Mesh mesh;
    const auto c = mesh.AddVertices({{0, 0, 0}, {100, 0, 20}, {100, 100, 0}, {0, 100, 20}});
    std::vector<int> corners = c;
    // Start 0 has the raised corners second and fourth, start 1 first and third. A cut that went
    // by position in the list would fail one of the two passes.
    std::rotate(corners.begin(), corners.begin() + start, corners.end());
    mesh.AddFace(corners, kRed);
    ASSERT_EQ(mesh.Faces().size(), 2u);
    for (const Face& f : mesh.Faces()) {
      ASSERT_EQ(f.corners.size(), 3u);
      const std::set<int> tri(f.corners.begin(), f.corners.end());
      EXPECT_TRUE(tri.count(c[1]) && tri.count(c[3])) << "fold must join the two raised corners";
      const auto loop = Corners(mesh, f);
      EXPECT_GT(Cross(loop[1] - loop[0], loop[2] - loop[0]).z, 0);
    }
  }
}

TEST(MeshAddFace, DropsRepeatedCornersAndRefusesFacesWithoutArea) {
  Mesh mesh;
  const auto sq = Square(mesh, 10);
  const int twin = mesh.AddVertex({10, 0, 0});  // same place as sq[1]
  // Six entries must shrink to four: twin repeats the place of sq[1] under its own index, and the
  // closing sq[0] repeats the first corner.
  mesh.AddFace({sq[0], sq[1], twin, sq[2], sq[3], sq[0]}, kRed);
  ASSERT_EQ(mesh.Faces().size(), 1u);
  EXPECT_EQ(mesh.Faces()[0].corners.size(), 4u);

  const auto line = mesh.AddVertices({{0, 0, 0}, {5, 5, 5}, {10, 10, 10}});
  EXPECT_THROW(mesh.AddFace(line, kRed), std::invalid_argument);
  // Three indices but only two distinct places, so no area is left.
  EXPECT_THROW(mesh.AddFace({sq[0], sq[1], twin}, kRed), std::invalid_argument);
  EXPECT_THROW(mesh.AddFace(sq, 0), std::invalid_argument);
  EXPECT_THROW(mesh.AddFace(sq, 16), std::invalid_argument);
  EXPECT_THROW(mesh.AddFace({sq[0], sq[1], 999}, kRed), std::out_of_range);
  EXPECT_THROW(mesh.AddVertex({40000, 0, 0}), std::out_of_range);
}

TEST(Shapes, LoftRefusesAClockwiseSection) {
  Mesh mesh;
  // The signed area about +z is -100; the same square walked the other way would give +100.
  const std::vector<Vec3> clockwise{{0, 0, 0}, {0, 10, 0}, {10, 10, 0}, {10, 0, 0}};
  EXPECT_THROW(Prism(mesh, clockwise, {}, 0, 10, kRed, kRed), std::invalid_argument);
}

TEST(Shapes, HullOfACubeHasSixOutwardSquares) {
  std::vector<Vec3> cube;
  // Bits 0, 1 and 2 of i choose the sign of x, y and z: i = 5 gives (50, -50, 50).
  for (int i = 0; i < 8; i++) cube.push_back({i & 1 ? 50.0 : -50.0, i & 2 ? 50.0 : -50.0, i & 4 ? 50.0 : -50.0});
  Mesh mesh;
  ConvexHull(mesh, cube, [](Vec3, int) { return kRed; });
  // Six and not twelve: triangles lying in one plane must come out as a single square.
  ASSERT_EQ(mesh.Faces().size(), 6u);
  for (const Face& f : mesh.Faces()) {
    ASSERT_EQ(f.corners.size(), 4u);
    const auto loop = Corners(mesh, f);
    const Vec3 n = Cross(loop[1] - loop[0], loop[2] - loop[0]);
    // The cube is centred on the origin, so a corner's position is also its direction from the
    // centre.
    EXPECT_GT(Dot(n, loop[0]), 0) << "normal must point away from the centre";
  }
}

}  // namespace
}  // namespace objects
