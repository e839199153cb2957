// The twelve generated object files, read back from the show folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "assets/formats/tsl.h"
#include "assets/geometry/vec3.h"
#include "assets/objects/models/models.h"

namespace objects {
namespace {

using geometry::kPi;
using geometry::Vec3;

using formats::TslObject;
using formats::TslPolygon;


TslObject Load(const std::string& name) { return formats::ReadTslFile(std::filesystem::path(RETRACE_SHOW_DIR) / name); }

Vec3 At(const TslObject& o, int i) {
  const auto& v = o.vertices[static_cast<std::size_t>(i)];
  return {static_cast<double>(v[0]), static_cast<double>(v[1]), static_cast<double>(v[2])};
}

std::vector<Vec3> Loop(const TslObject& o, const TslPolygon& p) {
  std::vector<Vec3> loop;
  for (int c : p.corners) loop.push_back(At(o, c));
  return loop;
}

// The normal the show gives a polygon: from its first three corners only.
Vec3 FirstThreeNormal(const std::vector<Vec3>& loop) { return Cross(loop[1] - loop[0], loop[2] - loop[0]); }

// Solid angle of the triangle a b c seen from p, positive when p is behind its
// counter-clockwise side (Van Oosterom and Strackee).
double SolidAngle(Vec3 p, Vec3 a, Vec3 b, Vec3 c) {
  a = a - p, b = b - p, c = c - p;
  const double la = Length(a), lb = Length(b), lc = Length(c);
  return 2 * std::atan2(Dot(a, Cross(b, c)), la * lb * lc + Dot(a, b) * lc + Dot(a, c) * lb + Dot(b, c) * la);
}

// How many times the surface winds round p: 1 inside a closed outward-wound solid, 0
// outside; overlapping solids add up.
double WindingNumber(const TslObject& o, Vec3 p) {
  double sum = 0;
  for (const TslPolygon& poly : o.polygons) {
    for (std::size_t j = 1; j + 1 < poly.corners.size(); j++) {
      sum += SolidAngle(p, At(o, poly.corners[0]), At(o, poly.corners[j]), At(o, poly.corners[j + 1]));
    }
  }
  return sum / (4 * kPi);
}

TEST(ObjectFiles, EveryFileKeepsToTheFormatAndEndsWithItsLastPolygon) {
  for (const Model& model : ShowModels()) {
    const std::string& name = model.file;
    SCOPED_TRACE(name);
    const auto path = std::filesystem::path(RETRACE_SHOW_DIR) / name;
    TslObject o;
    ASSERT_NO_THROW(o = formats::ReadTslFile(path));  // counts, corner counts, indexes, ramps
    EXPECT_GE(o.vertices.size(), 4u);
    EXPECT_GE(o.polygons.size(), 4u);
    std::size_t words = 2 + 3 * o.vertices.size();
    for (const auto& p : o.polygons) words += p.corners.size() + 2;
    EXPECT_EQ(std::filesystem::file_size(path), 2 * words);
  }
}

TEST(ObjectFiles, EveryPolygonIsFlatConvexAndTakesItsNormalFromAWideCorner) {
  for (const Model& model : ShowModels()) {
    const std::string& name = model.file;
    SCOPED_TRACE(name);
    const TslObject o = Load(name);
    for (std::size_t i = 0; i < o.polygons.size(); i++) {
      SCOPED_TRACE("polygon " + std::to_string(i));
      const auto loop = Loop(o, o.polygons[i]);
      const Vec3 n = FirstThreeNormal(loop);
      ASSERT_GT(Length(n), 0) << "first three corners in a line";
      const Vec3 unit = Normalize(n);
      // Flat: every corner near the plane of the first three.
      for (const Vec3& p : loop) EXPECT_LE(std::fabs(Dot(p - loop[0], unit)), 1.0);
      // Convex, wound one way once round: every turn to the left about the normal.
      double turning = 0;
      const std::size_t k = loop.size();
      for (std::size_t j = 0; j < k; j++) {
        const Vec3 a = loop[j], b = loop[(j + 1) % k], c = loop[(j + 2) % k];
        const double left = Dot(Cross(b - a, c - b), unit);
        EXPECT_GE(left, -1e-6 * Length(b - a) * Length(c - b)) << "reflex corner " << (j + 1) % k;
        turning += std::atan2(left, Dot(b - a, c - b));
      }
      EXPECT_NEAR(turning, 2 * kPi, 0.01);  // once round, not twice
      // The first three corners point the normal where the whole polygon faces, to within
      // about one step of its colour ramp.
      Vec3 whole;
      for (std::size_t j = 1; j + 1 < k; j++) whole += Cross(loop[j] - loop[0], loop[j + 1] - loop[0]);
      EXPECT_GT(Dot(unit, Normalize(whole)), std::cos(5 * kPi / 180));
    }
  }
}

TEST(ObjectFiles, EverySolidIsClosedAndWoundOutward) {
  // Just inside each polygon the surface must wind round once more than just outside it,
  // and both counts must be whole numbers: a polygon wound the wrong way, or a hole in
  // the surface, leaves fractions behind in the counts of its neighbours.
  for (const Model& model : ShowModels()) {
    const std::string& name = model.file;
    SCOPED_TRACE(name);
    const TslObject o = Load(name);
    EXPECT_NEAR(WindingNumber(o, {5000, 5000, 5000}), 0, 1e-6);
    for (std::size_t i = 0; i < o.polygons.size(); i++) {
      SCOPED_TRACE("polygon " + std::to_string(i));
      const auto loop = Loop(o, o.polygons[i]);
      Vec3 centre;
      for (const Vec3& p : loop) centre += p / static_cast<double>(loop.size());
      const Vec3 out = Normalize(FirstThreeNormal(loop)) * 0.25;
      const double inside = WindingNumber(o, centre - out), outside = WindingNumber(o, centre + out);
      EXPECT_NEAR(inside, std::round(inside), 0.02);
      EXPECT_NEAR(outside, std::round(outside), 0.02);
      EXPECT_GE(std::round(inside), 1);
      EXPECT_GE(std::round(outside), 0);
    }
  }
}

TEST(ObjectFiles, CarIsPlacedForThePivotShiftOfItsSequence) {
  const TslObject car = Load("countach.tsl");
  // The sequence moves vertices 0 to 164 only, so every vertex a polygon uses lies there.
  ASSERT_GE(car.vertices.size(), 165u);
  for (const auto& p : car.polygons) {
    for (int c : p.corners) EXPECT_LT(c, 165);
  }
  int min[3] = {32767, 32767, 32767}, max[3] = {-32768, -32768, -32768};
  for (std::size_t i = 0; i < 165; i++) {
    for (int a = 0; a < 3; a++) {
      min[a] = std::min<int>(min[a], car.vertices[i][a]);
      max[a] = std::max<int>(max[a], car.vertices[i][a]);
    }
  }
  EXPECT_EQ(min[0], 0);      // tail
  EXPECT_EQ(max[0], 800);    // nose
  EXPECT_EQ(min[2], -200);   // wheels on the ground
  EXPECT_EQ(min[1], -max[1]);  // width across y, centred
  EXPECT_LT(max[1] - min[1], (max[0] - min[0]) / 2);
  EXPECT_LT(max[2] - min[2], (max[0] - min[0]) / 2);  // low
  // The nose (toward +x) is lower than the roof: a wedge.
  int nose_top = -32768, roof_top = -32768;
  for (std::size_t i = 0; i < 165; i++) {
    const auto& v = car.vertices[i];
    if (v[0] >= 760) nose_top = std::max<int>(nose_top, v[2]);
    roof_top = std::max<int>(roof_top, v[2]);
  }
  EXPECT_LT(nose_top - min[2], (roof_top - min[2]) / 2);
}

TEST(ObjectFiles, FootballHasTwelvePentagonsAndTwentyHexagonsInTwoColours) {
  const TslObject ball = Load("football.tsl");
  EXPECT_EQ(ball.vertices.size(), 60u);
  ASSERT_EQ(ball.polygons.size(), 32u);
  std::map<std::size_t, std::map<int, int>> ramps_by_corners;  // corners -> ramp -> count
  for (const auto& p : ball.polygons) ramps_by_corners[p.corners.size()][p.ramp]++;
  ASSERT_EQ(ramps_by_corners.size(), 2u);
  ASSERT_EQ(ramps_by_corners[5].size(), 1u);
  ASSERT_EQ(ramps_by_corners[6].size(), 1u);
  EXPECT_EQ(ramps_by_corners[5].begin()->second, 12);
  EXPECT_EQ(ramps_by_corners[6].begin()->second, 20);
  EXPECT_NE(ramps_by_corners[5].begin()->first, ramps_by_corners[6].begin()->first);
  // Every corner on one sphere, every edge the same length.
  const double r = Length(At(ball, 0));
  for (std::size_t i = 0; i < 60; i++) EXPECT_NEAR(Length(At(ball, static_cast<int>(i))), r, 1.0);
  for (const auto& p : ball.polygons) {
    const auto loop = Loop(ball, p);
    for (std::size_t j = 0; j < loop.size(); j++) {
      EXPECT_NEAR(Length(loop[(j + 1) % loop.size()] - loop[j]), 2 * r / 4.956, 1.5);
    }
  }
}

}  // namespace
}  // namespace objects
