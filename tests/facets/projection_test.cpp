// The vertex transform: turn order and axes, perspective projection and the box.
#include "tests/facets/facets_fixture.h"

namespace facets {
namespace {

class ProjectionTest : public FacetsTest {
 protected:
  // One vertex at file position (x, y, z), placed and turned as given.
  VertexTYPE Project(int x, int y, int z) {
    Object.NumOfVertices = 1;
    Object.Vertex[0].Vox = IntToFixed(x);
    Object.Vertex[0].Voy = IntToFixed(y);
    Object.Vertex[0].Voz = IntToFixed(z);
    RotateObject();
    return Object.Vertex[0];
  }
};

struct ProjectionCase {
  int x, y, z;  // file position
  int oz;       // depth of the object's origin
  int vsx, vsy, vsz;
};

TEST_F(ProjectionTest, ProjectsThroughTheScreenCentreWithFocalLength256) {
  const ProjectionCase cases[] = {
      {0, 0, 0, -1024, 160, 120, -1024},
      {100, 0, 0, -1024, 135, 120, -1024},   // larger x moves left
      {0, 0, 50, -1024, 160, 107, -1024},    // file z is the screen's vertical, up
      {0, 50, 0, -1024, 160, 120, -974},     // file y is depth
      {-100, 0, -50, -1536, 176, 128, -1536},
      {1, 0, 0, -1024, 159, 120, -1024},     // -0.25 pixel: the integer part is the floor
      {-1, 0, 0, -1024, 160, 120, -1024},    // +0.25 pixel
  };
  for (const ProjectionCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "vertex (" << c.x << ", " << c.y << ", " << c.z << ")");
    Object.Oz = IntToFixed(c.oz);
    const VertexTYPE v = Project(c.x, c.y, c.z);
    EXPECT_EQ(v.Vsx, c.vsx);
    EXPECT_EQ(v.Vsy, c.vsy);
    EXPECT_EQ(v.Vsz, c.vsz);
  }
}

TEST_F(ProjectionTest, UnturnedObjectIsExact) {
  Object.Oz = IntToFixed(-1024);
  const VertexTYPE v = Project(-7, 11, 13);
  EXPECT_EQ(v.Vwx, IntToFixed(-7));
  EXPECT_EQ(v.Vwy, IntToFixed(13));
  EXPECT_EQ(v.Vwz, IntToFixed(11));
}

// A quarter turn about each axis in turn, and all three together: where each file axis
// goes, exactly, with the tables' 65535 for the sine of 90 degrees.
struct TurnCase {
  std::int16_t ax, ay, az;
  int x, y, z;
  Fixedpoint vwx, vwy, vwz;
};

TEST_F(ProjectionTest, TurnsByAxThenAyThenAz) {
  constexpr Fixedpoint kAlmost100 = 6553500;  // 100 x 65535 / 65536
  const TurnCase cases[] = {
      {180, 0, 0, 0, 100, 0, 0, kAlmost100, 0},        // by Ax: file y (depth) turns to vertical
      {180, 0, 0, 0, 0, 100, 0, 0, -kAlmost100},       // and file z to the far side
      {0, 180, 0, 100, 0, 0, 0, 0, kAlmost100},        // by Ay: x turns into depth
      {0, 0, 180, 100, 0, 0, 0, kAlmost100, 0},         // by Az: x turns to vertical
      {0, 0, 180, 0, 0, 100, -kAlmost100, 0, 0},
      // Ax, then Ay, then Az: file y -> vertical (Ax) -> stays (Ay) -> -x (Az), rounded
      // down twice on the way; another order would send it elsewhere.
      {180, 180, 180, 0, 100, 0, -6553400, 0, 0},
  };
  for (const TurnCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "angles " << c.ax << " " << c.ay << " " << c.az);
    Object.Ax = c.ax;
    Object.Ay = c.ay;
    Object.Az = c.az;
    Object.Oz = IntToFixed(-1024);
    const VertexTYPE v = Project(c.x, c.y, c.z);
    EXPECT_EQ(v.Vwx, c.vwx);
    EXPECT_EQ(v.Vwy, c.vwy);
    EXPECT_EQ(v.Vwz, c.vwz);
  }
}

TEST_F(ProjectionTest, TranslationFollowsTheTurns) {
  // The object turns about its own origin; Ox..Oz only move the result.
  Object.Az = 180;
  Object.Ox = IntToFixed(-100);
  Object.Oy = IntToFixed(-50);
  Object.Oz = IntToFixed(-1536);
  const VertexTYPE v = Project(0, 0, 0);
  EXPECT_EQ(v.Vsx, 176);
  EXPECT_EQ(v.Vsy, 128);
}

struct BoxCase {
  const char* what;
  std::vector<std::array<int, 2>> screen_xz;  // file x and z; depth 0, Oz -256: 1 unit = 1 pixel
  int left, top, right, bottom;
};

TEST_F(ProjectionTest, BoxCoversEveryVertexClampedOnTheOuterSidesOnly) {
  // With Oz = -256 a file unit is a pixel: screen x = 160 - x, screen y = 120 - z.
  const BoxCase cases[] = {
      {"no vertices", {}, 320, 240, 0, 0},
      {"one point", {{10, -5}}, 150, 125, 150, 125},
      {"past both sides", {{210, 0}, {-240, 0}}, 0, 120, 319, 120},
      {"past top and bottom", {{0, 200}, {0, -200}}, 160, 0, 160, 239},
      {"wholly right of the screen", {{-200, 0}, {-300, 0}}, 320, 120, 319, 120},
      {"wholly below the screen", {{0, -150}, {0, -130}}, 160, 240, 160, 239},
  };
  for (const BoxCase& c : cases) {
    SCOPED_TRACE(c.what);
    Object.Oz = IntToFixed(-256);
    Object.NumOfVertices = static_cast<std::int16_t>(c.screen_xz.size());
    for (std::size_t i = 0; i < c.screen_xz.size(); i++) {
      Object.Vertex[i].Vox = IntToFixed(c.screen_xz[i][0]);
      Object.Vertex[i].Voy = 0;
      Object.Vertex[i].Voz = IntToFixed(c.screen_xz[i][1]);
    }
    RotateObject();
    EXPECT_EQ(eboxleft1, c.left);
    EXPECT_EQ(eboxtop1, c.top);
    EXPECT_EQ(eboxright1, c.right);
    EXPECT_EQ(eboxbottom1, c.bottom);
  }
}

TEST_F(ProjectionTest, VertexInTheViewersPlaneDoesNotTrap) {
  // Depth 0 after translation: the division saturates and the 16-bit sums wrap; the
  // frame goes on with some finite screen position.
  Object.Oz = IntToFixed(-100);
  const VertexTYPE v = Project(5, 100, -3);
  EXPECT_EQ(v.Vsz, 0);
  const VertexTYPE origin = Project(0, 100, 0);
  EXPECT_EQ(origin.Vsx, 160);
  EXPECT_EQ(origin.Vsy, 120);
}

}  // namespace
}  // namespace facets
