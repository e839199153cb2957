// Normals, their turn with the object, the shade each polygon gets, and the palette of
// ramps the shades index.
#include <cstdlib>

#include "facets/palette.h"
#include "tests/facets/facets_fixture.h"

namespace facets {
namespace {

class ShadingTest : public FacetsTest {
 protected:
  // Polygon 0 as a triangle with the given file corners; returns its normal.
  std::array<Fixedpoint, 3> NormalOf(std::array<int, 3> a, std::array<int, 3> b, std::array<int, 3> c) {
    ObjectFile f;
    f.vertices = {a, b, c};
    f.faces = {{{0, 1, 2}, 1}};
    LoadBytes(f.Bytes());
    CalculateNormals();
    return {Object.Polygon[0].Nox, Object.Polygon[0].Noy, Object.Polygon[0].Noz};
  }
};

TEST_F(ShadingTest, NormalIsTheUnitCrossProductOfTheFirstThreeCorners) {
  struct Case {
    std::array<int, 3> a, b, c;
    std::array<Fixedpoint, 3> normal;
  } cases[] = {
      {{0, 0, 0}, {0, 0, 10}, {0, 10, 0}, {-65536, 0, 0}},
      {{0, 0, 0}, {0, 10, 0}, {0, 0, 10}, {65536, 0, 0}},  // the other winding
      {{5, 5, 5}, {5, 5, 15}, {5, 15, 5}, {-65536, 0, 0}},  // position does not matter
      // 45 degrees: 100 / sqrt(20000) of a unit is 46340.95, truncated toward zero both ways.
      {{0, 0, 0}, {10, 0, 0}, {0, 10, 10}, {0, -46340, 46340}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.normal[0] << " " << c.normal[1] << " " << c.normal[2]);
    EXPECT_EQ(NormalOf(c.a, c.b, c.c), c.normal);
  }
}

TEST_F(ShadingTest, OnlyTheFirstThreeCornersCount) {
  ObjectFile f;
  f.vertices = {{0, 0, 0}, {0, 0, 10}, {0, 10, 10}, {0, 10, 0}, {50, 999, -3}};
  f.faces = {{{0, 1, 2, 4}, 1}};
  LoadBytes(f.Bytes());
  CalculateNormals();
  EXPECT_EQ(Object.Polygon[0].Nox, -65536);
}

TEST_F(ShadingTest, DegeneratePolygonHasNoNormalAndShadesAsEdgeOn) {
  const std::array<Fixedpoint, 3> zero{0, 0, 0};
  EXPECT_EQ(NormalOf({0, 0, 0}, {1, 2, 3}, {2, 4, 6}), zero);  // collinear
  EXPECT_EQ(NormalOf({4, 4, 4}, {4, 4, 4}, {9, 0, 1}), zero);  // repeated corner
  Object.Polygon[0].color = 2;
  for (std::int16_t ax : {0, 90, 360}) {
    Object.Ax = ax;
    RotateNormals();
    CalculateColor();
    EXPECT_EQ(Object.Polygon[0].shadedcolor, 2 * 16 + 15);
  }
}

TEST_F(ShadingTest, LightShinesAlongTheDepthAxis) {
  EXPECT_EQ(LightSource.x, 0);
  EXPECT_EQ(LightSource.y, 0);
  EXPECT_EQ(LightSource.z, 65536);
}

TEST_F(ShadingTest, NormalsTurnByAxThenAyAndFaceTheViewerWhenNegative) {
  struct Case {
    std::int16_t ax, ay;
    Fixedpoint nox, noy, noz;
    Fixedpoint nwz;
  } cases[] = {
      {0, 0, 0, 65536, 0, -65536},    // unturned: Nwz = -Noy
      {0, 0, 0, -65536, 0, 65536},
      {0, 0, 65536, 0, 65536, 0},
      {180, 0, 0, 0, -65536, -65535},  // a quarter turn by Ax brings file z into depth
      {0, 180, 65536, 0, 0, -65535},   // and by Ay file x
      {0, 360, 0, 65536, 0, 65535},    // half a turn by Ay turns the face away
  };
  Object.NumOfPolygons = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "Ax " << c.ax << " Ay " << c.ay);
    Object.Ax = c.ax;
    Object.Ay = c.ay;
    Object.Polygon[0].Nox = c.nox;
    Object.Polygon[0].Noy = c.noy;
    Object.Polygon[0].Noz = c.noz;
    RotateNormals();
    EXPECT_EQ(Object.Polygon[0].Nwz, c.nwz);
  }
}

TEST_F(ShadingTest, ShadeIsTheRampEntryOfSixteenTimesTheLightingTerm) {
  struct Case {
    Fixedpoint dot;
    int k;
  } cases[] = {
      {-65536, 0},  // straight at the viewer: lightest
      {-65535, 0},  {-61441, 0}, {-61440, 1}, {-32768, 8}, {-4097, 14}, {-4096, 15},
      {-1, 15},     {0, 15},     {1, 15},     {65536, 15},  // away or edge-on: darkest
      {-65537, 0},  // a hair past a full turn toward the viewer stays in its ramp
  };
  Object.NumOfPolygons = 1;
  Object.Polygon[0].color = 3;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "DotProduct " << c.dot);
    Object.Polygon[0].Nwz = c.dot;
    CalculateColor();
    EXPECT_EQ(DotProduct, c.dot);
    EXPECT_EQ(Object.Polygon[0].shadedcolor, 3 * 16 + c.k);
  }
}

TEST_F(ShadingTest, TurningByAzAloneKeepsEveryShade) {
  LoadBytes(Cube(30).Bytes());
  CalculateNormals();
  Object.Ax = 44;
  Object.Ay = 600;
  auto shades = [] {
    RotateNormals();
    CalculateColor();
    std::vector<int> s;
    for (int i = 0; i < Object.NumOfPolygons; i++) s.push_back(Object.Polygon[i].shadedcolor);
    return s;
  };
  const std::vector<int> unturned = shades();
  for (std::int16_t az : {1, 180, 359, 719}) {
    Object.Az = az;
    EXPECT_EQ(shades(), unturned) << "Az " << az;
  }
}

// --- the palette ---

std::array<int, 3> Entry(int i) {
  return {tessel10palette[3 * i], tessel10palette[3 * i + 1], tessel10palette[3 * i + 2]};
}

TEST(Tessel10Palette, StandardColoursThenRampsBetweenTheirEnds) {
  const std::array<int, 3> standard[16] = {
      {0, 0, 0},    {0, 0, 63},   {0, 63, 0},   {0, 42, 42},  {63, 0, 0},   {63, 0, 63},
      {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {48, 48, 63}, {21, 63, 21}, {21, 63, 63},
      {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
  for (int i = 0; i < 16; i++) EXPECT_EQ(Entry(i), standard[i]) << "entry " << i;

  const std::array<int, 3> ends[15][2] = {
      {{59, 59, 59}, {32, 32, 32}}, {{58, 17, 17}, {42, 0, 0}},   {{23, 51, 23}, {0, 27, 0}},
      {{62, 62, 35}, {61, 61, 0}},  {{31, 50, 50}, {6, 29, 29}},  {{27, 27, 45}, {6, 6, 27}},
      {{48, 28, 48}, {28, 6, 28}},  {{47, 30, 18}, {10, 8, 3}},   {{26, 26, 26}, {8, 8, 8}},
      {{63, 50, 42}, {63, 41, 24}}, {{38, 38, 38}, {8, 8, 8}},    {{33, 33, 63}, {0, 0, 63}},
      {{58, 48, 17}, {58, 33, 0}},  {{63, 43, 43}, {63, 21, 21}}, {{63, 63, 63}, {50, 50, 50}}};
  for (int r = 1; r < 16; r++) {
    SCOPED_TRACE(testing::Message() << "ramp " << r);
    EXPECT_EQ(Entry(16 * r), ends[r - 1][0]);
    EXPECT_EQ(Entry(16 * r + 15), ends[r - 1][1]);
    // Evenly stepped: each entry lies within half a level of its straight-line value.
    for (int k = 0; k < 16; k++) {
      for (int c = 0; c < 3; c++) {
        const double ideal = ends[r - 1][0][c] + (ends[r - 1][1][c] - ends[r - 1][0][c]) * k / 15.0;
        EXPECT_LE(std::abs(Entry(16 * r + k)[c] - ideal), 0.5) << "entry " << k << " component " << c;
      }
    }
  }
  for (int k = 1; k < 16; k++) EXPECT_EQ(Entry(16 * 11 + k)[0], Entry(16 * 11 + k - 1)[0] - 2);
}

TEST_F(ShadingTest, SetupPaletteLoadsAllEntries) {
  SetupPalette();
  for (int i = 0; i < 768; i++) ASSERT_EQ(machine_.vga().dac()[i], tessel10palette[i]) << "byte " << i;
}

}  // namespace
}  // namespace facets
