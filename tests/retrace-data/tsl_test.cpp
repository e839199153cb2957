// Object files: reading with every fault found and placed, shape checks, and encoding.
#include <gtest/gtest.h>

#include "tests/retrace-data/test_data.h"
#include "tools/retrace-data/tsl_format.h"

namespace rdata {
namespace {

using rdata_test::Describe;
using rdata_test::Has;
using rdata_test::Words;
using Kind = Finding::Kind;

// A unit square in the x-z plane facing +y, as a valid file of 4 vertices, 1 polygon.
std::vector<std::uint8_t> Square() { return Words({4, 0, 0, 0, -10, 0, 0, -10, 0, 10, 0, 0, 10, 1, 4, 0, 1, 2, 3, 2}); }

// The baseline for the broken files: a sound file gives no findings at all, not even a warning.
TEST(TslRead, AValidFileHasNoFindings) {
  const TslReading r = ReadTsl(Square());
  EXPECT_TRUE(r.complete);
  EXPECT_TRUE(r.findings.All().empty()) << Describe(r.findings);
  // The sizes are asserted before elements are used, so a short result fails the test instead of
  // reading past the end.
  ASSERT_EQ(r.object.vertices.size(), 4u);
  EXPECT_EQ(r.object.vertices[1], (std::array<std::int16_t, 3>{-10, 0, 0}));
  ASSERT_EQ(r.object.polygons.size(), 1u);
  EXPECT_EQ(r.object.polygons[0].corners, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(r.object.polygons[0].ramp, 2);
  // The vertex count takes 2 bytes, four vertices of 6 bytes end at 26, and the polygon count
  // takes 2 more, so the polygon starts at byte 28.
  EXPECT_EQ(r.polygon_offsets, (std::vector<std::size_t>{28}));
}

// One broken file and one finding it must give. Has() compares `where` as a beginning and `what`
// as a part, so "polygon 0" also matches "polygon 0 at byte 22".
struct BrokenTsl {
  // Becomes part of the test's name, so it must be unique in the table and hold only letters,
  // digits and underscores.
  const char* name;
  std::vector<std::uint8_t> bytes;
  Kind kind;
  const char* where;
  const char* what;
};

class TslFaults : public testing::TestWithParam<BrokenTsl> {};

// Only the listed finding is looked for; others may stand beside it, as one mistake can lead to
// several.
TEST_P(TslFaults, FoundWithTheirPlace) {
  const BrokenTsl& c = GetParam();
  TslReading r = ReadTsl(c.bytes);
  // Adds to the findings the reader began, using its offsets to place each polygon in the file. It
  // runs after incomplete reads too, so it must cope with an object that is empty or cut short.
  // The rows tell two cases apart: all corners on one line is "no area", while CollinearStart has
  // area but its first three corners, at x 0, -5 and -10, lie on one line.
  CheckTslShapes(r.object, r.polygon_offsets, r.findings);
  EXPECT_TRUE(Has(r.findings, c.kind, c.where, c.what)) << Describe(r.findings);
}

// Triangles as the file's tail: polygon count 1, then the polygon.
const std::vector<BrokenTsl> kBrokenTsl = {
    {"Empty", {}, Kind::kFault, "byte 0", "ends (at 0 bytes) before the vertex count"},
    {"OddByte", {7}, Kind::kFault, "byte 0", "before the vertex count"},
    {"NegativeVertexCount", Words({-1}), Kind::kFault, "byte 0", "vertex count -1 is negative"},
    {"TooManyVertices", Words({301}), Kind::kFault, "byte 0", "vertex count 301 is above the show's limit of 300"},
    {"EndsInsideVertex", Words({2, 1, 2, 3, 4}), Kind::kFault, "byte 10", "inside vertex 1 of 2"},
    {"NoPolygonCount", Words({1, 0, 0, 0}), Kind::kFault, "byte 8", "before the polygon count"},
    {"TooManyPolygons", Words({3, 0, 0, 0, 9, 0, 0, 0, 0, 9, 301}), Kind::kFault, "byte 20", "polygon count 301"},
    {"TooFewCorners", Words({3, 0, 0, 0, 9, 0, 0, 0, 0, 9, 1, 2, 0, 1, 3}), Kind::kFault, "polygon 0 at byte 22",
     "has 2 corners; the show takes 3 to 20"},
    {"TooManyCorners", Words({3, 0, 0, 0, 9, 0, 0, 0, 0, 9, 1, 21, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 3}),
     Kind::kFault, "polygon 0", "has 21 corners"},
    {"CornerOutOfRange", Words({3, 0, 0, 0, 9, 0, 0, 0, 0, 9, 1, 3, 0, 3, 2, 3}), Kind::kFault, "polygon 0",
     "corner 1 (byte 26) names vertex 3, but the file has 3 vertices (0 to 2)"},
    {"NegativeCorner", Words({3, 0, 0, 0, 9, 0, 0, 0, 0, 9, 1, 3, 0, -1, 2, 3}), Kind::kFault, "polygon 0", "names vertex -1"},
    {"RampZero", Words({3, 0, 0, 0, -9, 0, 0, 0, 0, 9, 1, 3, 0, 1, 2, 0}), Kind::kFault, "polygon 0",
     "ramp 0 (byte 30) is not one of the colour ramps 1 to 15"},
    {"RampSixteen", Words({3, 0, 0, 0, -9, 0, 0, 0, 0, 9, 1, 3, 0, 1, 2, 16}), Kind::kFault, "polygon 0", "ramp 16"},
    {"EndsInsidePolygon", Words({3, 0, 0, 0, 9, 0, 0, 0, 0, 9, 1, 3, 0, 1}), Kind::kFault, "byte 28", "inside polygon 0"},
    {"EndsBeforeRamp", Words({3, 0, 0, 0, 9, 0, 0, 0, 0, 9, 1, 3, 0, 1, 2}), Kind::kFault, "byte 30", "before the ramp of polygon 0"},
    {"EndsBeforePolygon", Words({3, 0, 0, 0, 9, 0, 0, 0, 0, 9, 2, 3, 0, 1, 2, 1}), Kind::kFault, "byte 32", "before polygon 1 of 2"},
    {"NegativeCornerCount", Words({3, 0, 0, 0, 9, 0, 0, 0, 0, 9, 1, -3}), Kind::kFault, "polygon 0", "corner count -3 is negative"},
    {"TrailingBytes", [] { auto b = Square(); b.push_back(0); b.push_back(1); return b; }(), Kind::kWarning, "byte 40",
     "2 bytes after the last polygon"},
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

// Names each test after its row, so a failure shows as FoundWithTheirPlace/Bent and not as a bare
// index.
INSTANTIATE_TEST_SUITE_P(Table, TslFaults, testing::ValuesIn(kBrokenTsl),
                         [](const testing::TestParamInfo<BrokenTsl>& info) { return info.param.name; });

// A wrong corner or ramp does not change how many words a polygon takes, so the reader can still
// find the next one.
TEST(TslRead, ReadsOnPastFaultsToFindLaterOnes) {
  // Polygon 0 names a missing vertex, polygon 1 has ramp 20: both are reported.
  const TslReading r = ReadTsl(Words({3, 0, 0, 0, -9, 0, 0, 0, 0, 9, 2, 3, 0, 1, 7, 1, 3, 0, 1, 2, 20}));
  EXPECT_TRUE(Has(r.findings, Kind::kFault, "polygon 0", "names vertex 7")) << Describe(r.findings);
  // Polygon 0 starts at byte 22 and takes five words (corner count, three corners, ramp), which
  // puts polygon 1 at 32.
  EXPECT_TRUE(Has(r.findings, Kind::kFault, "polygon 1 at byte 32", "ramp 20")) << Describe(r.findings);
  // Faulty polygons stay in the object, so positions in it still match those in the file.
  EXPECT_EQ(r.object.polygons.size(), 2u);
}

// Sets the lenient side of the flatness check: one corner at height 1 in a quad 200 units wide
// passes, while the table's "Bent" row, 40 units off over 100, is a fault.
TEST(TslShapes, SlightRoundingOffThePlaneIsNoFault) {
  // A quad one unit out of its plane over 200 units: what rounding to whole units does.
  TslReading r = ReadTsl(Words({4, 0, 0, 0, -200, 0, 0, -200, 1, 200, 0, 0, 200, 1, 4, 0, 1, 2, 3, 3}));
  CheckTslShapes(r.object, r.polygon_offsets, r.findings);
  EXPECT_TRUE(r.findings.All().empty()) << Describe(r.findings);
}

// Reading and encoding must be exact opposites for a valid file; the whole-tool round trips rest
// on this.
TEST(TslEncode, WritesTheWordsItReads) {
  const std::vector<std::uint8_t> bytes = Square();
  EXPECT_EQ(EncodeTsl(ReadTsl(bytes).object), bytes);
}

// Each step goes past one limit, and the encoder must throw instead of writing a file that the
// reader would fault.
TEST(TslEncode, RefusesWhatBreaksTheLimits) {
  TslObject object;
  object.vertices.resize(3);
  // The first braces hold the corners, the number after them the ramp; 16 is one above the highest
  // ramp.
  object.polygons = {{{0, 1, 2}, 16}};
  EXPECT_THROW(EncodeTsl(object), DataError);
  // Three vertices are numbered 0 to 2, so 3 is the first corner out of range.
  object.polygons = {{{0, 1, 3}, 1}};
  EXPECT_THROW(EncodeTsl(object), DataError);
  object.polygons = {{{0, 1}, 1}};
  EXPECT_THROW(EncodeTsl(object), DataError);
  // Puts back corners and a ramp within their limits, so that the vertex count of 301, one over
  // the 300 allowed, is the limit tested next.
  object.polygons = {{{0, 1, 2}, 1}};
  object.vertices.resize(301);
  EXPECT_THROW(EncodeTsl(object), DataError);
}

}  // namespace
}  // namespace rdata
