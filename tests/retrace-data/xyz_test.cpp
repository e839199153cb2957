// Point lists: text, placement and distances.
#include <gtest/gtest.h>

#include "tests/formats/test_data.h"
#include "tools/retrace-data/formats.h"
#include "tools/retrace-data/xyz_text.h"

namespace rdata {
namespace {

using formats_test::Describe;
using formats_test::Has;
using Kind = Finding::Kind;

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
      // Reached only when the text was accepted; without it a bad line that throws nothing would
      // pass.
      ADD_FAILURE() << text;
    } catch (const DataError& e) {
      EXPECT_EQ(std::string(e.what()), message);
    }
  }
}

TEST(XyzPlace, RoundsCentresAndScales) {
  Findings notes;
  PlacementOptions options;
  // 2.5 becomes 3, so a half does not go to the even neighbour.
  EXPECT_EQ(PlaceBalls(ParseXyz("1.4 -1.6 2.5\n"), options, notes), (std::vector<Ball>{{1, -2, 3}}));
  options.center = true;
  options.fit = 300;
  // Centring on x = 12 leaves offsets of -2 and 2, and fitting to 300 multiplies them by 150.
  EXPECT_EQ(PlaceBalls(ParseXyz("10 10 10\n14 10 10\n"), options, notes), (std::vector<Ball>{{-300, 0, 0}, {300, 0, 0}}));
  EXPECT_TRUE(notes.All().empty());
}

TEST(XyzPlace, WarnsBeyondTheSafeRadiusAndRefusesTheViewer) {
  Findings notes;
  // The far point is still placed: both balls come back and the distance is only noted.
  EXPECT_EQ(PlaceBalls(ParseXyz("0 0 0\n0 400 0\n"), {}, notes).size(), 2u);
  EXPECT_TRUE(Has(notes, Kind::kWarning, "line 2", "the point lies 400 units from the origin, beyond 385")) << Describe(notes);
  EXPECT_THROW(PlaceBalls(ParseXyz("0 0 1100\n"), {}, notes), DataError);
  EXPECT_THROW(PlaceBalls(ParseXyz("40000 0 0\n"), {}, notes), DataError);
  std::string many;
  // z runs from 0 to 100, well inside 385, so only the count can cause the refusal.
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
  // The leading # makes the first line a comment to ParseXyz, so exactly two points come back.
  EXPECT_EQ(text.substr(0, 2), "# ");
  const PointList list = ParseXyz(text);
  ASSERT_EQ(list.points.size(), 2u);
  EXPECT_EQ(list.points[1], (Point3{-32768, 32767, 0}));
}

}  // namespace
}  // namespace rdata
