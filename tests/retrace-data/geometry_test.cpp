// Polygon shapes and splitting: what the show can draw as it stands, and pieces that
// cover a polygon it cannot.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "tools/retrace-data/face_splitter.h"
#include "tools/retrace-data/polygon_shape.h"

namespace rdata {
namespace {

// The Newell normal is twice as long as the polygon's area, for concave flat polygons too. A
// square of side 10 gives (0, 0, 200), so an area of 100.
double Area(const std::vector<Point3>& corners) {
  const Point3 n = NewellNormal(corners);
  return std::hypot(n[0], n[1], n[2]) / 2;
}

// A piece lists indexes into the polygon's own corners: splitting adds no new points, and this
// turns a piece back into positions.
std::vector<Point3> Pick(const std::vector<Point3>& corners, const std::vector<int>& piece) {
  std::vector<Point3> out;
  for (int i : piece) out.push_back(corners[static_cast<std::size_t>(i)]);
  return out;
}

// The pieces are drawable, wound like the polygon, and cover exactly its area.
void ExpectCovers(const std::vector<Point3>& corners, const std::vector<std::vector<int>>& pieces, int max_corners) {
  const Point3 whole = NewellNormal(corners);
  double area = 0;
  for (const auto& piece : pieces) {
    const auto points = Pick(corners, piece);
    const FaceShape shape = AnalyseFace(points);
    EXPECT_LE(static_cast<int>(piece.size()), max_corners);
    EXPECT_TRUE(shape.planar && shape.convex && !shape.degenerate && !shape.start_collinear);
    const Point3 n = NewellNormal(points);
    // A positive dot product means that the piece faces the same way as the whole polygon. Without
    // this check a reversed piece would pass, since Area has no sign.
    EXPECT_GT(n[0] * whole[0] + n[1] * whole[1] + n[2] * whole[2], 0) << "a piece is wound the other way";
    area += Area(points);
  }
  // A gap makes the sum too small and an overlap makes it too large. The tolerance is relative, so
  // it suits polygons of any size.
  EXPECT_NEAR(area, Area(corners), 1e-6 * Area(corners));
}

struct ShapeCase {
  const char* name;
  std::vector<Point3> corners;
  bool planar, convex, start_collinear;
};

class Shapes : public testing::TestWithParam<ShapeCase> {};

TEST_P(Shapes, AreJudgedAsTheShowDrawsThem) {
  const ShapeCase& c = GetParam();
  const FaceShape shape = AnalyseFace(c.corners);
  EXPECT_EQ(shape.planar, c.planar);
  EXPECT_EQ(shape.convex, c.convex);
  EXPECT_EQ(shape.start_collinear, c.start_collinear);
}

// Five points on a circle of radius 100, visited in steps of 144 degrees, so each edge skips a
// point and the outline goes round twice. Every corner turns the same way, so looking at the turns
// alone would take the star for convex.
std::vector<Point3> Star() {
  std::vector<Point3> star;
  for (int i = 0; i < 5; i++) {
    const double t = 2 * std::numbers::pi * (2 * i) / 5;
    star.push_back({std::round(100 * std::cos(t)), std::round(100 * std::sin(t)), 0});
  }
  return star;
}

// The inward rows straddle the tolerance: the corner at y 99.5 lies half a unit inside the edge
// between its neighbours at y 100 and still counts as convex, while y 98 lies two units inside and
// does not. `planar` and `convex` are judged separately, as the bent row shows.
INSTANTIATE_TEST_SUITE_P(Table, Shapes,
                         testing::Values(ShapeCase{"Square", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, true, true, false},
                                         ShapeCase{"CollinearCornerOnAnEdge", {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {20, 10, 0}}, true, true, true},
                                         ShapeCase{"InwardByLessThanAUnit", {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {50, 99.5, 0}, {0, 100, 0}}, true, true, false},
                                         ShapeCase{"InwardByTwoUnits", {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {50, 98, 0}, {0, 100, 0}}, true, false, false},
                                         ShapeCase{"BentByTenUnits", {{0, 0, 0}, {100, 0, 0}, {100, 100, 10}, {0, 100, 0}}, false, true, false},
                                         ShapeCase{"PentagramWindsTwice", Star(), true, false, false}),
                         [](const testing::TestParamInfo<ShapeCase>& info) { return info.param.name; });

// A start is usable when it and the next two corners are not on one line. In the second case
// corners 0, 1 and 2 are in line but 1, 2 and 3 turn, so the answer is 1; -1 means that no start
// works.
TEST(UsableStart, SkipsCornersOnOneLine) {
  EXPECT_EQ(UsableStart({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}), 0);
  EXPECT_EQ(UsableStart({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {20, 10, 0}}), 1);
  EXPECT_EQ(UsableStart({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}}), -1);
}

TEST(SplitFace, ConcaveLBecomesTwoConvexPieces) {
  // Corner 3, at (100, 100), is the one that turns inward, so a single cut from it is enough for
  // two convex pieces.
  const std::vector<Point3> l{{0, 0, 0}, {200, 0, 0}, {200, 100, 0}, {100, 100, 0}, {100, 300, 0}, {0, 300, 0}};
  const auto pieces = SplitFace(l, 20);
  ASSERT_TRUE(pieces);
  EXPECT_EQ(pieces->size(), 2u);
  ExpectCovers(l, *pieces, 20);
}

TEST(SplitFace, BentQuadBecomesTwoTriangles) {
  const std::vector<Point3> quad{{0, 0, 0}, {100, 0, 0}, {100, 100, 40}, {0, 100, 0}};
  const auto pieces = SplitFace(quad, 20);
  ASSERT_TRUE(pieces);
  EXPECT_EQ(pieces->size(), 2u);
  // Triangles are flat whatever the bend. ExpectCovers does not fit here: the two triangles have
  // more area together than the bent quad's Newell normal gives.
  for (const auto& p : *pieces) EXPECT_EQ(p.size(), 3u);
}

TEST(SplitFace, LargeConvexPolygonIsCutToTheCornerLimit) {
  std::vector<Point3> circle;
  for (int i = 0; i < 30; i++) {
    const double t = 2 * std::numbers::pi * i / 30;
    circle.push_back({std::round(1000 * std::cos(t)), std::round(1000 * std::sin(t)), 0});
  }
  const auto pieces = SplitFace(circle, 20);
  ASSERT_TRUE(pieces);
  // A cut puts its two end corners in both pieces, so 30 corners become 32 in two pieces, which
  // fits the limit of 20 each.
  EXPECT_EQ(pieces->size(), 2u);
  ExpectCovers(circle, *pieces, 20);
}

TEST(SplitFace, CombWithNotches) {
  // Three teeth pointing up: concave at both gaps.
  const std::vector<Point3> comb{{0, 0, 0},     {500, 0, 0},   {500, 300, 0}, {400, 300, 0}, {400, 100, 0}, {300, 100, 0},
                                 {300, 300, 0}, {200, 300, 0}, {200, 100, 0}, {100, 100, 0}, {100, 300, 0}, {0, 300, 0}};
  // Corners 4, 5, 8 and 9 turn inward and share the line y = 100, so a careless cut could cross a
  // gap or give a piece without area. The number of pieces is left open.
  const auto pieces = SplitFace(comb, 20);
  ASSERT_TRUE(pieces);
  ExpectCovers(comb, *pieces, 20);
}

TEST(SplitFace, RefusesAPolygonThatCrossesItself) {
  // The edge from (0, 0) to (100, 100) crosses the one from (100, 0) to (0, 60) at x 37.5. An
  // empty result is the refusal.
  EXPECT_FALSE(SplitFace({{0, 0, 0}, {100, 100, 0}, {100, 0, 0}, {0, 60, 0}}, 20));
  EXPECT_FALSE(SplitFace(Star(), 20));
}

}  // namespace
}  // namespace rdata
