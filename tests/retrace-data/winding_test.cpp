// The winding and axes model2tsl chooses, checked through the polygon show's own loader,
// projection, back-face test and shading: a cube modelled the OBJ way (y up, front view
// looking down -z, faces counter-clockwise seen from outside) shows the faces a viewer
// of the model would see.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "facets/depth_order.h"
#include "facets/object.h"
#include "facets/projection.h"
#include "facets/shading.h"
#include "facets/tables.h"
#include "tests/support/support.h"
#include "tools/retrace-data/binary_io.h"
#include "tools/retrace-data/mesh_to_tsl.h"
#include "tools/retrace-data/model_import.h"

namespace rdata {
namespace {

// Each face has the ramp of the side it faces.
constexpr int kFront = 2, kBack = 3, kRight = 4, kLeft = 5, kTop = 6, kBottom = 7;
const char* kCube =
    "v -1 -1 -1\nv 1 -1 -1\nv 1 1 -1\nv -1 1 -1\nv -1 -1 1\nv 1 -1 1\nv 1 1 1\nv -1 1 1\n"
    "usemtl ramp2\nf 5 6 7 8\n"   // front, +z
    "usemtl ramp3\nf 2 1 4 3\n"   // back, -z
    "usemtl ramp4\nf 6 2 3 7\n"   // right, +x
    "usemtl ramp5\nf 1 5 8 4\n"   // left, -x
    "usemtl ramp6\nf 8 7 3 4\n"   // top, +y
    "usemtl ramp7\nf 1 2 6 5\n";  // bottom, -y

class Winding : public testing::Test {
 protected:
  void SetUp() override {
    Findings warnings;
    MeshToTslOptions options;
    options.scale = 100;
    test_support::WriteFile(dir_ / "cube.obj", kCube);
    const MeshToTslResult result = ConvertMeshToTsl(ImportModel(dir_ / "cube.obj", warnings), options);
    const std::string path = (dir_ / "cube.tsl").string();
    WriteFileAtomically(path, EncodeTsl(result.object));
    facets::CreateLookupTables();
    facets::SetupLightSource();
    testing::internal::CaptureStdout();
    facets::LoadObject(path.c_str());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    ASSERT_EQ(facets::Object.NumOfPolygons, 6);
    facets::CalculateNormals();
  }

  // The ramps of the faces the show draws with the cube placed and turned so.
  std::set<int> Visible(int ox, int oy, std::int16_t ay) {
    facets::Object.Ox = IntToFixed(ox);
    facets::Object.Oy = IntToFixed(oy);
    facets::Object.Oz = IntToFixed(-1024);
    facets::Object.Ax = 0;
    facets::Object.Ay = ay;
    facets::Object.Az = 0;
    facets::RotateObject();
    facets::RotateNormals();
    facets::CalculateColor();
    facets::MakePolygonList();
    std::set<int> ramps;
    for (int i = 0; i < facets::NumOfSortedPolygons; i++) ramps.insert(facets::Object.Polygon[facets::PolygonOrderList[i]].color);
    return ramps;
  }

  test_support::TempDir dir_;
};

TEST_F(Winding, TheViewerSeesTheFacesTurnedTowardIt) {
  struct Placement {
    int ox, oy;
    std::int16_t ay;
    std::set<int> seen;
  };
  // A larger Ox places the object further left on the screen, a larger Oy higher up.
  const std::vector<Placement> placements = {
      {0, 0, 0, {kFront}},
      {600, 0, 0, {kFront, kRight}},   // left of the viewer: its right side shows
      {-600, 0, 0, {kFront, kLeft}},
      {0, 600, 0, {kFront, kBottom}},  // above the viewer: its underside shows
      {0, -600, 0, {kFront, kTop}},
      {0, 0, 360, {kBack}},            // half a turn about the vertical
  };
  for (const Placement& p : placements) {
    EXPECT_EQ(Visible(p.ox, p.oy, p.ay), p.seen) << "Ox " << p.ox << ", Oy " << p.oy << ", Ay " << p.ay;
  }
}

TEST_F(Winding, TheFaceTowardTheViewerIsLitBrightestAndAwayDarkest) {
  Visible(0, 0, 0);
  for (int i = 0; i < facets::Object.NumOfPolygons; i++) {
    const auto& polygon = facets::Object.Polygon[i];
    if (polygon.color == kFront) {
      EXPECT_EQ(polygon.shadedcolor, 16 * kFront);
    } else if (polygon.color == kBack) {
      EXPECT_EQ(polygon.shadedcolor, 16 * kBack + 15);
    }
  }
}

TEST_F(Winding, UpStaysUpOnTheScreen) {
  Visible(0, 0, 0);
  // The front top right corner, OBJ's (1, 1, 1), is the show's (-100, 100, 100): it
  // shows above and right of the centre.
  int corner = -1;
  for (int i = 0; i < facets::Object.NumOfVertices; i++) {
    const auto& v = facets::Object.Vertex[i];
    if (v.Vox == IntToFixed(-100) && v.Voy == IntToFixed(100) && v.Voz == IntToFixed(100)) corner = i;
  }
  ASSERT_GE(corner, 0);
  const auto& v = facets::Object.Vertex[corner];
  EXPECT_GT(v.Vsx, 160);
  EXPECT_LT(v.Vsy, 120);
}

}  // namespace
}  // namespace rdata
