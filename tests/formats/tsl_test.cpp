// Object files: reading with every fault found and placed, strict reading, and encoding.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "assets/formats/tsl.h"
#include "tests/formats/test_data.h"
#include "tests/support/support.h"

namespace formats {
namespace {

using formats_test::Describe;
using formats_test::Has;
using formats_test::Words;
using Kind = Finding::Kind;

// A unit square in the x-z plane facing +y, as a valid file of 4 vertices, 1 polygon.
std::vector<std::uint8_t> Square() { return Words({4, 0, 0, 0, -10, 0, 0, -10, 0, 10, 0, 0, 10, 1, 4, 0, 1, 2, 3, 2}); }

TEST(TslRead, AValidFileHasNoFindings) {
  const TslReading r = ReadTsl(Square());
  EXPECT_TRUE(r.complete);
  EXPECT_TRUE(r.findings.All().empty()) << Describe(r.findings);
  // Stops the test before the index below could go past the end of a short list; the polygon count
  // is guarded the same way.
  ASSERT_EQ(r.object.vertices.size(), 4u);
  EXPECT_EQ(r.object.vertices[1], (std::array<std::int16_t, 3>{-10, 0, 0}));
  ASSERT_EQ(r.object.polygons.size(), 1u);
  EXPECT_EQ(r.object.polygons[0].corners, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(r.object.polygons[0].ramp, 2);
  // Polygon 0 starts after the vertex count, four vertices of 6 bytes and the polygon count: 2 +
  // 24 + 2 = 28.
  EXPECT_EQ(r.polygon_offsets, (std::vector<std::size_t>{28}));
}

using BrokenTsl = formats_test::BrokenFile;

class TslFaults : public testing::TestWithParam<BrokenTsl> {};

// One expected finding is enough, so a case may break more than one rule and still check just the
// one it is named for.
TEST_P(TslFaults, FoundWithTheirPlace) {
  const BrokenTsl& c = GetParam();
  const TslReading r = ReadTsl(c.bytes);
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
};

// Most cases share one layout: with 3 vertices the polygon count is at byte 20, polygon 0 at 22,
// its corners at 24, 26 and 28 and its ramp at 30. A file that ends too soon is placed at its end,
// as with byte 28 inside polygon 0, but a single odd byte is placed at 0, where the word it cannot
// fill begins. The names become parts of test names, so they must be unique and hold no spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(Table, TslFaults, testing::ValuesIn(kBrokenTsl),
                         [](const testing::TestParamInfo<BrokenTsl>& info) { return info.param.name; });

// Reading on works because a bad corner or ramp does not change a polygon's length, so the reader
// still knows where the next one starts.
TEST(TslRead, ReadsOnPastFaultsToFindLaterOnes) {
  // Polygon 0 names a missing vertex, polygon 1 has ramp 20: both are reported.
  const TslReading r = ReadTsl(Words({3, 0, 0, 0, -9, 0, 0, 0, 0, 9, 2, 3, 0, 1, 7, 1, 3, 0, 1, 2, 20}));
  EXPECT_TRUE(Has(r.findings, Kind::kFault, "polygon 0", "names vertex 7")) << Describe(r.findings);
  // Polygon 0 is five words long (corner count, three corners, ramp), so polygon 1 starts at 22 +
  // 10 = 32.
  EXPECT_TRUE(Has(r.findings, Kind::kFault, "polygon 1 at byte 32", "ramp 20")) << Describe(r.findings);
  // Polygons with faults stay in the object, so their indices still match the file.
  EXPECT_EQ(r.object.polygons.size(), 2u);
}

// The strict reader takes what the show takes and turns away the rest with the first fault.
TEST(TslDecode, RejectsFilesThatBreakTheFormat) {
  // The message is a fragment that must appear in the text of the exception, not the whole text.
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    const char* message;
  };
  // Several cases are cut to the shortest file that reaches the fault. A vertex count of 0 is
  // accepted, so {0, 301} gets as far as the polygon count, and {0, 1, 21} ends right after the
  // corner count, which must therefore be judged before any corner is read.
  const Case cases[] = {
      {"empty", {}, "vertex count"},
      {"odd byte", {3}, "vertex count"},
      {"negative vertex count", Words({-1}), "vertex count -1"},
      {"301 vertices", Words({301}), "vertex count 301"},
      {"vertices cut short", Words({2, 1, 2, 3, 4}), "inside vertex 1 of 2"},
      {"no polygon count", Words({0}), "polygon count"},
      {"301 polygons", Words({0, 301}), "polygon count 301"},
      {"two corners", Words({3, 0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 2, 0, 1, 5}), "2 corners"},
      {"21 corners", Words({0, 1, 21}), "21 corners"},
      {"corner beyond the vertices", Words({3, 0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 3, 0, 1, 3, 5}), "vertex 3"},
      {"negative corner", Words({3, 0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 3, 0, -1, 2, 5}), "vertex -1"},
      {"ramp 0", Words({3, 0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 3, 0, 1, 2, 0}), "ramp 0"},
      {"ramp 16", Words({3, 0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 3, 0, 1, 2, 16}), "ramp 16"},
      {"polygon cut short", Words({3, 0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 3, 0, 1}), "inside polygon 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The exception is caught by hand because its text is checked as well as its type. A file that
    // is wrongly accepted records a failure and the loop goes on to the next case.
    try {
      DecodeTsl(c.bytes);
      ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

// ReadTsl gives only a warning for bytes after the last polygon, and the strict reader turns files
// away for faults alone. A single extra byte, half a word, must pass too.
TEST(TslDecode, LetsBytesAfterTheLastPolygonPass) {
  auto bytes = Square();
  bytes.push_back(0x7F);
  const TslObject object = DecodeTsl(bytes);
  EXPECT_EQ(object.vertices.size(), 4u);
  EXPECT_EQ(object.polygons.size(), 1u);
}

TEST(TslDecode, ReadsAFileAndNamesOneItCannotOpen) {
  test_support::TempDir dir;
  const auto bytes = Square();
  // The string is built from a pair of iterators because the file is full of zero bytes, at which
  // a conversion from a C string would stop.
  test_support::WriteFile(dir / "square.tsl", std::string(bytes.begin(), bytes.end()));
  EXPECT_EQ(ReadTslFile(dir / "square.tsl").polygons.size(), 1u);
  try {
    ReadTslFile(dir / "missing.tsl");
    ADD_FAILURE() << "read";
  } catch (const DataError& e) {
    // The whole message is compared, so the path must appear in it exactly as it was passed in.
    EXPECT_EQ(std::string(e.what()), "cannot open " + (dir / "missing.tsl").string());
  }
}

// The comparison is byte for byte, so the counts, the order of corners and the negative
// coordinates must all come back as they were.
TEST(TslEncode, WritesTheWordsItReads) {
  const std::vector<std::uint8_t> bytes = Square();
  EXPECT_EQ(EncodeTsl(ReadTsl(bytes).object), bytes);
}

TEST(TslEncode, RefusesWhatBreaksTheLimits) {
  TslObject object;
  // Three vertices allow the corners 0 to 2. Each object below breaks one limit only, so a throw
  // can be put down to that limit.
  object.vertices.resize(3);
  // The braces give the corner list and then the ramp; 16 is one above the highest ramp.
  object.polygons = {{{0, 1, 2}, 16}};
  EXPECT_THROW(EncodeTsl(object), DataError);
  // The ramp is valid again, and corner 3 is the first index past the three vertices.
  object.polygons = {{{0, 1, 3}, 1}};
  EXPECT_THROW(EncodeTsl(object), DataError);
  // Two corners are one short of the smallest polygon.
  object.polygons = {{{0, 1}, 1}};
  EXPECT_THROW(EncodeTsl(object), DataError);
  // The polygon is made valid again first, so that the 301 vertices, one over the limit, are the
  // only reason left to refuse.
  object.polygons = {{{0, 1, 2}, 1}};
  object.vertices.resize(301);
  EXPECT_THROW(EncodeTsl(object), DataError);
}

}  // namespace
}  // namespace formats
