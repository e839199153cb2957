// Centring and scaling points before they are rounded to the show's whole units.
#include <gtest/gtest.h>

#include <cmath>

#include "tools/retrace-data/formats.h"
#include "tools/retrace-data/placement.h"

namespace rdata {
namespace {

struct PlacementCase {
  const char* name;
  PlacementOptions options;  // scale, fit, center
  std::vector<Point3> points;
  std::vector<Point3> placed;  // the points afterwards, before scaling
  double factor;
};

TEST(CentreAndScale, MovesTheBoxMiddleAndPicksTheFactor) {
  const std::vector<Point3> box{{2, 10, -4}, {6, 20, 0}};
  const PlacementCase cases[] = {
      {"nothing asked", {std::nullopt, std::nullopt, false}, box, box, 1},
      {"scale alone", {3, std::nullopt, false}, box, box, 3},
      {"centre", {std::nullopt, std::nullopt, true}, box, {{-2, -5, -2}, {2, 5, 2}}, 1},
      // The farthest point after centring decides the fit, and a fit overrides a scale.
      {"centre and fit", {7, 30, true}, {{0, 0, 0}, {8, 6, 0}}, {{-4, -3, 0}, {4, 3, 0}}, 6},
      {"fit without centring", {std::nullopt, 10, false}, {{0, 0, 0}, {0, 0, -40}}, {{0, 0, 0}, {0, 0, -40}}, 0.25},
      {"no points", {std::nullopt, std::nullopt, true}, {}, {}, 1},
  };
  for (const PlacementCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Point3> points = c.points;
    EXPECT_DOUBLE_EQ(CentreAndScale(points, c.options, "point"), c.factor);
    EXPECT_EQ(points, c.placed);
  }
}

TEST(CentreAndScale, RefusesToFitPointsThatAllLieAtTheOrigin) {
  std::vector<Point3> points{{3, 3, 3}, {3, 3, 3}};
  try {
    CentreAndScale(points, {std::nullopt, 100, true}, "vertex");
    ADD_FAILURE() << "fitted";
  } catch (const DataError& e) {
    EXPECT_STREQ(e.what(), "--fit: every vertex lies at the origin, so there is nothing to scale");
  }
}

// A coordinate that is not a number is named as such, not taken for a point at the origin.
TEST(CentreAndScale, NamesCoordinatesThatAreNotNumbers) {
  for (const double bad : {std::nan(""), HUGE_VAL}) {
    std::vector<Point3> points{{1, 2, 3}, {4, bad, 6}};
    try {
      CentreAndScale(points, {std::nullopt, 100, true}, "vertex");
      ADD_FAILURE() << "placed";
    } catch (const DataError& e) {
      EXPECT_STREQ(e.what(), std::isnan(bad) ? "vertex 2: a coordinate is NaN (not a number)" : "vertex 2: a coordinate is infinite");
    }
  }
}

}  // namespace
}  // namespace rdata
