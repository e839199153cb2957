// Back-face removal on the projected corners and the far-to-near order of the rest.
#include "tests/facets/facets_fixture.h"

namespace facets {
namespace {

class DepthOrderTest : public FacetsTest {
 protected:
  // Polygon i over vertices 3i .. 3i+2 at the given screen positions.
  void SetTriangle(int i, std::array<int, 2> a, std::array<int, 2> b, std::array<int, 2> c) {
    const std::array<int, 2> corners[3] = {a, b, c};
    PolygonTYPE& p = Object.Polygon[i];
    p.NumOfVertices = 3;
    for (int j = 0; j < 3; j++) {
      p.Vertex[j] = static_cast<std::int16_t>(3 * i + j);
      Object.Vertex[3 * i + j].Vsx = static_cast<std::int16_t>(corners[j][0]);
      Object.Vertex[3 * i + j].Vsy = static_cast<std::int16_t>(corners[j][1]);
    }
    Object.NumOfVertices = static_cast<std::int16_t>(std::max<int>(Object.NumOfVertices, 3 * i + 3));
    Object.NumOfPolygons = static_cast<std::int16_t>(std::max<int>(Object.NumOfPolygons, i + 1));
  }
  // Polygon i over its own vertices at the given depths.
  void SetDepths(int i, const std::vector<int>& depths) {
    PolygonTYPE& p = Object.Polygon[i];
    p.NumOfVertices = static_cast<std::int16_t>(depths.size());
    for (std::size_t j = 0; j < depths.size(); j++) {
      const int v = 20 * i + static_cast<int>(j);
      p.Vertex[j] = static_cast<std::int16_t>(v);
      Object.Vertex[v].Vsz = static_cast<std::int16_t>(depths[j]);
    }
    Object.NumOfVertices = static_cast<std::int16_t>(std::max<int>(Object.NumOfVertices, 20 * i + 20));
    Object.NumOfPolygons = static_cast<std::int16_t>(std::max<int>(Object.NumOfPolygons, i + 1));
  }
  std::vector<int> List() const { return {PolygonOrderList, PolygonOrderList + NumOfSortedPolygons}; }
};

TEST_F(DepthOrderTest, KeepsTrianglesRunningCounterClockwiseOnTheScreen) {
  struct Case {
    const char* what;
    std::array<int, 2> a, b, c;
    bool kept;
  } cases[] = {
      {"counter-clockwise", {0, 0}, {0, 10}, {10, 0}, true},
      {"clockwise", {0, 0}, {10, 0}, {0, 10}, false},
      {"collinear", {0, 0}, {5, 5}, {10, 10}, false},
      {"all on one spot", {7, 7}, {7, 7}, {7, 7}, false},
      // Products wider than 16 bits: the test is the true sign of the cross product.
      {"large counter-clockwise", {0, 0}, {0, 200}, {200, 0}, true},
      {"large clockwise", {0, 0}, {200, 0}, {0, 200}, false},
      {"beyond 32-bit products", {-30000, -30000}, {-30000, 30000}, {30000, -30000}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetShowState();
    SetTriangle(0, c.a, c.b, c.c);
    MakePolygonList();
    EXPECT_EQ(NumOfSortedPolygons, c.kept ? 1 : 0);
  }
}

TEST_F(DepthOrderTest, ListsFrontFacesInFileOrderJudgedByTheFirstThreeCorners) {
  SetTriangle(0, {0, 0}, {10, 0}, {0, 10});  // back
  SetTriangle(1, {0, 0}, {0, 10}, {10, 0});  // front
  SetTriangle(2, {5, 5}, {5, 9}, {9, 5});    // front
  SetTriangle(3, {0, 0}, {10, 0}, {0, 10});  // back, however its fourth corner lies
  Object.Polygon[3].NumOfVertices = 4;
  Object.Polygon[3].Vertex[3] = 4;
  MakePolygonList();
  EXPECT_EQ(List(), (std::vector<int>{1, 2}));
}

TEST_F(DepthOrderTest, NoFrontFacesGiveAnEmptyList) {
  SetTriangle(0, {0, 0}, {10, 0}, {0, 10});
  SetTriangle(1, {3, 3}, {3, 3}, {3, 3});
  MakePolygonList();
  SortPolygons();
  EXPECT_EQ(NumOfSortedPolygons, 0);
}

TEST_F(DepthOrderTest, KeyIsTwiceTheSumOfTheExtremesCountedFromMinusOneAndZero) {
  struct Case {
    std::vector<int> depths;
    int zcenter;
  } cases[] = {
      {{-1000, -1010, -1020}, -2040},  // in front of the viewer: twice the farthest corner
      {{-990, -1000, -1005}, -2010},
      {{5, 7, 9}, 16},                 // minz stays -1
      {{-3, 4, 0}, 2},
      {{-1, -1, -1}, -2},
      {{0, 0, 0, 0, 0}, -2},
  };
  for (std::size_t i = 0; i < std::size(cases); i++) SetDepths(static_cast<int>(i), cases[i].depths);
  SortPolygons();
  for (std::size_t i = 0; i < std::size(cases); i++)
    EXPECT_EQ(Object.Polygon[i].zcenter, cases[i].zcenter) << "polygon " << i;
}

TEST_F(DepthOrderTest, SortsTheListFarthestFirstAndKeysEveryPolygon) {
  SetDepths(0, {-990, -1000, -1005});   // key -2010
  SetDepths(1, {-1000, -1010, -1020});  // key -2040
  SetDepths(2, {-500, -500, -500});     // key -1000
  SetDepths(3, {-2000, -2000, -2000});  // key -4000, not listed
  NumOfSortedPolygons = 3;
  PolygonOrderList[0] = 2;
  PolygonOrderList[1] = 0;
  PolygonOrderList[2] = 1;
  PolygonOrderList[3] = 3;
  SortPolygons();
  EXPECT_EQ(List(), (std::vector<int>{1, 0, 2}));
  EXPECT_EQ(PolygonOrderList[3], 3);  // past the listed count nothing moves
  EXPECT_EQ(Object.Polygon[3].zcenter, -4000);
}

TEST_F(DepthOrderTest, ComparisonIsTheSignOfTheKeyDifference) {
  Object.Polygon[4].zcenter = -32768;
  Object.Polygon[5].zcenter = 32767;  // a difference beyond 16 bits must not wrap
  Object.Polygon[6].zcenter = 32767;
  const std::int16_t four = 4, five = 5, six = 6;
  EXPECT_EQ(ComparePolygons(&four, &five), -1);
  EXPECT_EQ(ComparePolygons(&five, &four), 1);
  EXPECT_EQ(ComparePolygons(&five, &six), 0);
}

}  // namespace
}  // namespace facets
