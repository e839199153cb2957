// Polygons the show cannot draw as they stand, each found with its place.
#include <gtest/gtest.h>

#include "tests/formats/test_data.h"
#include "tools/retrace-data/formats.h"
#include "tools/retrace-data/shape_check.h"

namespace rdata {
namespace {

using formats_test::Describe;
using formats_test::Has;
using formats_test::Words;
using Kind = Finding::Kind;

using BrokenTsl = formats_test::BrokenFile;

class TslShapeFaults : public testing::TestWithParam<BrokenTsl> {};

TEST_P(TslShapeFaults, FoundWithTheirPlace) {
  const BrokenTsl& c = GetParam();
  TslReading r = ReadTsl(c.bytes);
  CheckTslShapes(r.object, r.polygon_offsets, r.findings);
  EXPECT_TRUE(Has(r.findings, c.kind, c.where, c.what)) << Describe(r.findings);
}

// Triangles and quads as whole files: polygon count 1, then the polygon.
const std::vector<BrokenTsl> kBadShapes = {
    {"CollinearCorners", Words({3, 0, 0, 0, 5, 0, 0, 10, 0, 0, 1, 3, 0, 1, 2, 1}), Kind::kFault, "polygon 0 at byte 22",
     "no area: all its corners lie on one line"},
    {"CollinearStart", Words({4, 0, 0, 0, -5, 0, 0, -10, 0, 0, -10, 0, 10, 1, 4, 0, 1, 2, 3, 1}), Kind::kFault, "polygon 0",
     "first three corners lie on one line"},
    {"RepeatedStart", Words({3, 0, 0, 0, -10, 0, 0, -10, 0, 10, 1, 4, 0, 0, 1, 2, 1}), Kind::kFault, "polygon 0",
     "first three corners lie on one line"},
    {"Bent", Words({4, 0, 0, 0, -100, 0, 0, -100, 0, 100, 0, 40, 100, 1, 4, 0, 1, 2, 3, 1}), Kind::kFault, "polygon 0",
     "is bent: a corner lies"},
    // A quad in the x-z plane with its notch at (-50, 20).
    {"Concave", Words({4, 0, 0, 0, -100, 0, 0, -50, 0, 20, 0, 0, 100, 1, 4, 0, 1, 2, 3, 1}), Kind::kFault, "polygon 0",
     "concave or crosses itself"},
    // A bow tie: its edges cross.
    {"CrossesItself", Words({4, 0, 0, 0, -100, 0, 100, 0, 0, 60, -100, 0, 0, 1, 4, 0, 1, 2, 3, 1}), Kind::kFault, "polygon 0",
     "concave or crosses itself"},
};

INSTANTIATE_TEST_SUITE_P(Table, TslShapeFaults, testing::ValuesIn(kBadShapes),
                         [](const testing::TestParamInfo<BrokenTsl>& info) { return info.param.name; });

TEST(TslShapes, SlightRoundingOffThePlaneIsNoFault) {
  // A quad one unit out of its plane over 200 units: what rounding to whole units does.
  TslReading r = ReadTsl(Words({4, 0, 0, 0, -200, 0, 0, -200, 1, 200, 0, 0, 200, 1, 4, 0, 1, 2, 3, 3}));
  CheckTslShapes(r.object, r.polygon_offsets, r.findings);
  EXPECT_TRUE(r.findings.All().empty()) << Describe(r.findings);
}

}  // namespace
}  // namespace rdata
