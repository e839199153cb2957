// Ball files and point lists: faults with their place, distances, placement, text.
#include <gtest/gtest.h>

#include "tests/retrace-data/test_data.h"
#include "tools/retrace-data/dot_format.h"
#include "tools/retrace-data/xyz_text.h"

namespace rdata {
namespace {

using rdata_test::CountFaults;
using rdata_test::Describe;
using rdata_test::Has;
using rdata_test::Words;
using Kind = Finding::Kind;

TEST(DotRead, AValidFileHasNoFindings) {
  // The words are the ball count, then x, y and z for each ball. The second ball lies exactly 385
  // units out, which must not bring a warning.
  const DotReading r = ReadDot(Words({2, 1, -2, 3, 0, 0, -385}));
  EXPECT_TRUE(r.complete);
  EXPECT_TRUE(r.findings.All().empty()) << Describe(r.findings);
  EXPECT_EQ(r.balls, (std::vector<Ball>{{1, -2, 3}, {0, 0, -385}}));
}

// One damaged file and a finding it must bring. `name` becomes part of the test's name, so it must
// be unique in the table and hold no spaces or punctuation.
struct BrokenDot {
  const char* name;
  std::vector<std::uint8_t> bytes;
  Kind kind;
  const char* where;
  const char* what;
};

class DotFaults : public testing::TestWithParam<BrokenDot> {};

TEST_P(DotFaults, FoundWithTheirPlace) {
  const BrokenDot& c = GetParam();
  const DotReading r = ReadDot(c.bytes);
  EXPECT_TRUE(Has(r.findings, c.kind, c.where, c.what)) << Describe(r.findings);
}

// Every number takes 2 bytes: the count fills bytes 0 and 1, and each ball takes 6 more. In Short,
// two balls need 2 + 2 * 6 = 14 bytes but five words give 10, so the fault stands at byte 10,
// where the data ends. The point (300, 0, 300) is sqrt(180000), about 424 units out.
INSTANTIATE_TEST_SUITE_P(
    Table, DotFaults,
    testing::Values(BrokenDot{"Empty", {}, Kind::kFault, "byte 0", "0 bytes, too short for the ball count"},
                    BrokenDot{"Negative", Words({-1}), Kind::kFault, "byte 0", "ball count -1 is outside 0 to 100"},
                    BrokenDot{"TooMany", Words({101}), Kind::kFault, "byte 0", "ball count 101 is outside 0 to 100"},
                    BrokenDot{"Short", Words({2, 1, 2, 3, 4}), Kind::kFault, "byte 10",
                              "ends inside ball 1: 2 balls need 14 bytes, the file has 10"},
                    BrokenDot{"Trailing", Words({1, 1, 2, 3, 9}), Kind::kWarning, "byte 8", "2 bytes after the last ball"},
                    BrokenDot{"BeyondTheSafeRadius", Words({2, 0, 0, 0, 300, 0, 300}), Kind::kWarning, "ball 1 at byte 8",
                              "lies 424 units from the origin, beyond 385"},
                    BrokenDot{"ReachesTheViewer", Words({1, 0, -1024, 0}), Kind::kFault, "ball 0 at byte 2",
                              "lies 1024 units from the origin"}),
    [](const testing::TestParamInfo<BrokenDot>& info) { return info.param.name; });

TEST(DotRead, ExactlyTheSafeRadiusIsFine) {
  EXPECT_TRUE(ReadDot(Words({1, 0, 385, 0})).findings.All().empty());
  // 1023 is past 385, so a warning is allowed here and just the faults are counted; a distance
  // becomes a fault at 1024.
  EXPECT_EQ(CountFaults(ReadDot(Words({1, 0, 1023, 0})).findings), 0);
}

TEST(DotEncode, WritesTheBytesItReadsAndRefusesTooMany) {
  const auto bytes = Words({3, 1, 2, 3, -4, -5, -6, 32767, -32768, 0});
  // The last ball lies far beyond 1024 units, yet ReadDot must still return it, or the bytes would
  // not come back the same.
  EXPECT_EQ(EncodeDot(ReadDot(bytes).balls), bytes);
  EXPECT_THROW(EncodeDot(std::vector<Ball>(101)), DataError);
  EXPECT_EQ(EncodeDot({}), Words({0}));
}

TEST(XyzRead, ReadsPointsCommentsAndSeparators) {
  const PointList list = ParseXyz("# header\n\n1 2 3\n  -4.5,\t5e1 , +6  # trailing\r\n# end\n");
  EXPECT_EQ(list.points, (std::vector<Point3>{{1, 2, 3}, {-4.5, 50, 6}}));
  EXPECT_EQ(list.lines, (std::vector<int>{3, 4}));
}

TEST(XyzRead, NamesTheBadLine) {
  const std::vector<std::pair<const char*, const char*>> bad = {
      {"1 2\n", "line 1: expected three numbers x y z, found 2 words"},
      {"0 0 0\n1 2 3 4\n", "line 2: expected three numbers x y z, found 4 words"},
      {"1 two 3\n", "line 1: 'two' is not a number"},
      {"1 nan 3\n", "line 1: 'nan' is not a number"},
  };
  for (const auto& [text, message] : bad) {
    try {
      ParseXyz(text);
      // Reached when nothing was thrown, so a bad line that is silently accepted fails the test
      // too.
      ADD_FAILURE() << text;
    } catch (const DataError& e) {
      EXPECT_EQ(std::string(e.what()), message);
    }
  }
}

TEST(XyzPlace, RoundsCentresAndScales) {
  Findings notes;
  PlacementOptions options;
  // 2.5 becomes 3, so halves do not go to the even number. The axes stay as written, unlike those
  // of a converted model.
  EXPECT_EQ(PlaceBalls(ParseXyz("1.4 -1.6 2.5\n"), options, notes), (std::vector<Ball>{{1, -2, 3}}));
  options.center = true;
  options.fit = 300;
  // The centre is (12, 10, 10), which leaves the points at x -2 and 2; bringing the farthest to
  // 300 units multiplies them by 150.
  EXPECT_EQ(PlaceBalls(ParseXyz("10 10 10\n14 10 10\n"), options, notes), (std::vector<Ball>{{-300, 0, 0}, {300, 0, 0}}));
  EXPECT_TRUE(notes.All().empty());
}

TEST(XyzPlace, WarnsBeyondTheSafeRadiusAndRefusesTheViewer) {
  Findings notes;
  EXPECT_EQ(PlaceBalls(ParseXyz("0 0 0\n0 400 0\n"), {}, notes).size(), 2u);
  EXPECT_TRUE(Has(notes, Kind::kWarning, "line 2", "the point lies 400 units from the origin, beyond 385")) << Describe(notes);
  // What ReadDot reports as a fault, PlaceBalls throws: the caller gets no list it could write
  // out.
  EXPECT_THROW(PlaceBalls(ParseXyz("0 0 1100\n"), {}, notes), DataError);
  EXPECT_THROW(PlaceBalls(ParseXyz("40000 0 0\n"), {}, notes), DataError);
  std::string many;
  // The points run from z 0 to z 100, well inside 385 units, so their number is the one thing that
  // can be refused.
  for (int i = 0; i < 101; i++) many += "0 0 " + std::to_string(i) + "\n";
  try {
    PlaceBalls(ParseXyz(many), {}, notes);
    ADD_FAILURE();
  } catch (const DataError& e) {
    EXPECT_EQ(std::string(e.what()), "101 points; the show takes at most 100 balls (line 101 holds the 101st)");
  }
}

TEST(XyzWrite, ReadsBackToTheSameBalls) {
  const std::vector<Ball> balls{{1, -2, 3}, {-32768, 32767, 0}};
  const std::string text = WriteXyz(balls, "test.dot");
  EXPECT_EQ(text.substr(0, 2), "# ");
  // ParseXyz sets no limit on distance, so the extreme 16-bit values can make the round trip; the
  // distance checks belong to PlaceBalls.
  const PointList list = ParseXyz(text);
  ASSERT_EQ(list.points.size(), 2u);
  EXPECT_EQ(list.points[1], (Point3{-32768, 32767, 0}));
}

}  // namespace
}  // namespace rdata
