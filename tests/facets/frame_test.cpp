// Drawing one frame: the erase of the box the hidden page got two frames ago, triangle
// fans back to front, the box history, and the flip.
#include <set>

#include "facets/frame.h"
#include "tests/facets/facets_fixture.h"

namespace facets {
namespace {

// Checks drawing a frame at two levels. Most tests call DrawPolygons, which does not flip, so they
// fill in the polygons, the draw list and the erase boxes by hand and read the result from the
// hidden page. Those that call DisplayObject also get the flip, so they note the page's offset
// first, because HiddenPageOffs names the other page afterwards. Expected pictures are often drawn
// on the visible page with the kit's own calls, and the two pages are then compared pixel by
// pixel.
class FrameTest : public FacetsTest {
 protected:
  void FillPage(WORD page, int color) { x_rect_fill(0, 0, 320, 240, page, color); }

  // Polygon i with the given screen corners, listed for drawing in list slot `slot`.
  void SetPolygon(int i, const std::vector<std::array<int, 2>>& corners, int color) {
    // Each polygon owns a block of 20 vertices, so polygon 1 starts at vertex 20 and polygons
    // never share a corner; more than 20 corners would run into the next block. NumOfPolygons
    // stays as it was, since drawing goes by the list that List() sets.
    PolygonTYPE& p = Object.Polygon[i];
    p.NumOfVertices = static_cast<std::int16_t>(corners.size());
    p.shadedcolor = static_cast<std::int16_t>(color);
    for (std::size_t j = 0; j < corners.size(); j++) {
      const int v = 20 * i + static_cast<int>(j);
      p.Vertex[j] = static_cast<std::int16_t>(v);
      Object.Vertex[v].Vsx = static_cast<std::int16_t>(corners[j][0]);
      Object.Vertex[v].Vsy = static_cast<std::int16_t>(corners[j][1]);
    }
  }
  void List(std::vector<int> order) {
    NumOfSortedPolygons = static_cast<std::int16_t>(order.size());
    for (std::size_t i = 0; i < order.size(); i++) PolygonOrderList[i] = static_cast<std::int16_t>(order[i]);
  }
  // Pixels in which two pages differ.
  int Differences(WORD a, WORD b) {
    int n = 0;
    for (int y = 0; y < 240; y++)
      for (int x = 0; x < 320; x++) n += At(a, x, y) != At(b, x, y);
    return n;
  }
  std::vector<std::uint8_t> Page(WORD page) {
    std::vector<std::uint8_t> pixels;
    for (int y = 0; y < 240; y++)
      for (int x = 0; x < 320; x++) pixels.push_back(At(page, x, y));
    return pixels;
  }
};

TEST_F(FrameTest, FirstFrameErasesTheOnePixelBoxAtTheOrigin) {
  // The reset state leaves box 3 at 0 on all sides, and as its edges are inclusive that is one
  // pixel, not none. The neighbours to the right and below show that the erase stops there.
  At(HiddenPageOffs, 0, 0) = 9;
  At(HiddenPageOffs, 1, 0) = 9;
  At(HiddenPageOffs, 0, 1) = 9;
  const WORD drawn = HiddenPageOffs;
  DisplayObject();  // the empty object: nothing drawn
  EXPECT_EQ(VisiblePageOffs, drawn);
  EXPECT_EQ(At(drawn, 0, 0), 0);
  EXPECT_EQ(At(drawn, 1, 0), 9);
  EXPECT_EQ(At(drawn, 0, 1), 9);
}

TEST_F(FrameTest, EraseCoversBoxThreeInclusive) {
  FillPage(HiddenPageOffs, 7);
  eboxleft3 = 10, eboxtop3 = 20, eboxright3 = 30, eboxbottom3 = 40;
  DrawPolygons();
  // Scans two pixels beyond the box on each side, so an erase one pixel too large shows as well as
  // one too small.
  for (int y = 18; y <= 42; y++) {
    for (int x = 8; x <= 32; x++) {
      const bool inside = x >= 10 && x <= 30 && y >= 20 && y <= 40;
      ASSERT_EQ(At(HiddenPageOffs, x, y), inside ? 0 : 7) << x << "," << y;
    }
  }
}

TEST_F(FrameTest, InvertedBoxErasesNothing) {
  FillPage(HiddenPageOffs, 7);
  FillPage(VisiblePageOffs, 7);
  // An inclusive width is right - left + 1, here 319 - 320 + 1 = 0. All four sides are set again
  // before the second call because drawing overwrites box 3 with box 2.
  eboxleft3 = 320, eboxtop3 = 100, eboxright3 = 319, eboxbottom3 = 120;  // wholly right
  DrawPolygons();
  eboxleft3 = 0, eboxtop3 = 240, eboxright3 = 50, eboxbottom3 = 239;  // wholly below
  DrawPolygons();
  EXPECT_EQ(Differences(HiddenPageOffs, VisiblePageOffs), 0);
}

TEST_F(FrameTest, BoxesAgeByOneFrame) {
  eboxleft1 = 1, eboxtop1 = 2, eboxright1 = 3, eboxbottom1 = 4;
  eboxleft2 = 5, eboxtop2 = 6, eboxright2 = 7, eboxbottom2 = 8;
  eboxleft3 = 9, eboxtop3 = 10, eboxright3 = 11, eboxbottom3 = 12;
  DrawPolygons();
  // Box 3 must take box 2 before box 2 takes box 1; in the other order both would end up as 1 to
  // 4.
  EXPECT_EQ((std::array<int, 4>{eboxleft3, eboxtop3, eboxright3, eboxbottom3}), (std::array<int, 4>{5, 6, 7, 8}));
  EXPECT_EQ((std::array<int, 4>{eboxleft2, eboxtop2, eboxright2, eboxbottom2}), (std::array<int, 4>{1, 2, 3, 4}));
}

TEST_F(FrameTest, TwentyCornersAreEighteenTrianglesAroundCornerZero) {
  // Corners 1 to 18 lie on one line through corner 0, so only the last triangle of the
  // fan, corners 0, 18 and 19, has an area.
  std::vector<std::array<int, 2>> corners = {{100, 100}};
  for (int k = 1; k <= 18; k++) corners.push_back({100 + 5 * k, 100});
  corners.push_back({150, 160});
  SetPolygon(0, corners, 33);
  List({0});
  DrawPolygons();

  x_triangle(100, 100, 190, 100, 150, 160, 33, VisiblePageOffs);  // the other page is blank
  EXPECT_EQ(Differences(HiddenPageOffs, VisiblePageOffs), 0);
  // Equal pages could also both be blank, so one pixel inside the triangle is checked for the
  // colour itself.
  EXPECT_EQ(At(HiddenPageOffs, 150, 130), 33);
}

TEST_F(FrameTest, ThreeCornersAreOneTriangle) {
  SetPolygon(0, {{10, 10}, {10, 90}, {90, 50}}, 20);
  List({0});
  DrawPolygons();
  x_triangle(10, 10, 10, 90, 90, 50, 20, VisiblePageOffs);
  EXPECT_EQ(Differences(HiddenPageOffs, VisiblePageOffs), 0);
}

TEST_F(FrameTest, LaterPolygonsPaintOverEarlierOnes) {
  SetPolygon(0, {{0, 0}, {0, 100}, {100, 50}}, 40);
  SetPolygon(1, {{20, 20}, {20, 80}, {120, 50}}, 50);
  List({0, 1});
  DrawPolygons();
  // The point 50,50 lies inside both triangles, so its colour tells which was painted last.
  EXPECT_EQ(At(HiddenPageOffs, 50, 50), 50);
  List({1, 0});
  DrawPolygons();
  EXPECT_EQ(At(HiddenPageOffs, 50, 50), 40);
}

TEST_F(FrameTest, DrawsInTheShadedColourOnlyWithTheListedPolygons) {
  LoadBytes(Cube(40).Bytes());
  CalculateNormals();
  Object.Oz = IntToFixed(-300);
  Object.Ax = 30;
  Object.Ay = 50;
  const WORD page = HiddenPageOffs;
  DisplayObject();
  std::set<int> listed, drawn;
  // Sets, because two faces may get the same shade; the number of faces is checked separately.
  for (int i = 0; i < NumOfSortedPolygons; i++) listed.insert(Object.Polygon[PolygonOrderList[i]].shadedcolor);
  for (std::uint8_t c : Page(page))
    if (c != 0) drawn.insert(c);
  EXPECT_EQ(NumOfSortedPolygons, 3);  // a turned box shows three faces
  EXPECT_EQ(drawn, listed);
}

TEST_F(FrameTest, EveryFrameFlipsOnceAtTheRetraceEvenWhenEmpty) {
  const WORD first = HiddenPageOffs;
  DisplayObject();
  EXPECT_EQ(VisiblePageOffs, first);
  EXPECT_EQ(machine_.AdvanceToPresent(), pc::RetraceStart(1));
  DisplayObject();
  EXPECT_NE(VisiblePageOffs, first);
  EXPECT_EQ(machine_.AdvanceToPresent(), pc::RetraceStart(2));
}

}  // namespace
}  // namespace facets
