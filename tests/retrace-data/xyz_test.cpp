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

// Follows a point list from text to balls and back: ParseXyz turns text into points and keeps the
// line each came from, PlaceBalls centres, scales and rounds them into balls, and WriteXyz writes
// balls as text that ParseXyz reads again. The kept line numbers let PlaceBalls name the source
// line of a point it objects to. Input that can still be used gives a warning in a Findings, while
// input that cannot throws DataError, and the tests check both ways.
TEST(XyzRead, ReadsPointsCommentsAndSeparators) {
  const PointList list = ParseXyz("# header\n\n1 2 3\n  -4.5,\t5e1 , +6  # trailing\r\n# end\n");
  EXPECT_EQ(list.points, (std::vector<Point3>{{1, 2, 3}, {-4.5, 50, 6}}));
  EXPECT_EQ(list.lines, (std::vector<int>{3, 4}));
}

// Point lists as scanners and spreadsheets write them: each gives the same two points,
// and what was skipped is noted.
TEST(XyzRead, ReadsTheDialectsOfScannersAndSpreadsheets) {
  // An empty note means that no finding at all is allowed. Otherwise one must match and the total
  // must equal `notes`, so extra warnings fail too.
  struct Case {
    const char* name;
    const char* text;
    std::vector<int> lines;
    const char* note_where;  // "" for no note
    const char* note;
    std::size_t notes = 1;  // how many notes in all
  };
  // Semicolons between the numbers make the comma a decimal sign, so -4,5 is -4.5, while in 1,2,3
  // it separates. Extra columns are noted once, at the first line that has them, although both
  // points do. The .pts case expects two notes: one for the count line and one more.
  const std::vector<Case> cases = {
      {"tabs", "1\t2\t3\n-4.5\t50\t6\n", {1, 2}, "", ""},
      {"commas and a header", "x,y,z\n1,2,3\n-4.5,50,6\n", {2, 3}, "line 1", "'x,y,z' is not a point: taken for a header and skipped"},
      {"semicolons with decimal commas", "X;Y;Z\n1;2;3\n-4,5;5e1;6\n", {2, 3}, "line 1", "taken for a header"},
      {"colours after", "1 2 3 255 0 0\n-4.5 50 6 0 255 0\n", {1, 2}, "line 1",
       "the line has 6 columns: the first three are taken as x y z, the rest (colours, normals...) left out"},
      {"a .pts count line, intensity and colours", "2\n1 2 3 -1204 10 20 30\n-4.5 50 6 -900 1 2 3\n", {2, 3}, "line 1",
       "a count of points (2), skipped", 2},
      {"normals, comments of both kinds", "// scan\n1 2 3 0 0 1 # first\n-4.5 50 6 0 1 0\n", {2, 3}, "line 2", "the line has 6 columns"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Findings notes;
    const PointList list = ParseXyz(c.text, notes);
    EXPECT_EQ(list.points, (std::vector<Point3>{{1, 2, 3}, {-4.5, 50, 6}}));
    EXPECT_EQ(list.lines, c.lines);
    if (std::string(c.note).empty()) {
      EXPECT_TRUE(notes.All().empty()) << Describe(notes);
    } else {
      EXPECT_TRUE(Has(notes, Kind::kWarning, c.note_where, c.note)) << Describe(notes);
      EXPECT_EQ(notes.All().size(), c.notes) << Describe(notes);
    }
  }
}

TEST(XyzRead, NamesTheBadLine) {
  // A lone number is a count only ahead of the points: the 7 here follows one and is refused. nan
  // and -inf get messages of their own, apart from words that are not numbers.
  const std::vector<std::pair<const char*, const char*>> bad = {
      {"1 2\n", "line 1: expected three numbers x y z, found 2 words"},
      {"0 0 0\n7\n", "line 2: expected three numbers x y z, found 1 word"},
      {"0 0 0\n1 two 3\n", "line 2: 'two' is not a number"},
      {"1 nan 3\n", "line 1: the point's y is NaN (not a number)"},
      {"0 0 0\n1 2 -inf\n", "line 2: the point's z is infinite"},
  };
  for (const auto& [text, message] : bad) {
    try {
      ParseXyz(text);
      // Reached only if ParseXyz accepted the bad text.
      ADD_FAILURE() << text;
    } catch (const DataError& e) {
      EXPECT_EQ(std::string(e.what()), message);
    }
  }
}

TEST(XyzPlace, RoundsCentresAndScales) {
  Findings notes;
  PlacementOptions options;
  // 2.5 becomes 3, so halves do not go to the even number.
  EXPECT_EQ(PlaceBalls(ParseXyz("1.4 -1.6 2.5\n"), options, notes), (std::vector<Ball>{{1, -2, 3}}));
  options.center = true;
  options.fit = 300;
  // The middle of 10 and 14 is 12, so the points lie 2 either side of it; a fit of 300 scales by
  // 150 and puts them at -300 and 300.
  EXPECT_EQ(PlaceBalls(ParseXyz("10 10 10\n14 10 10\n"), options, notes), (std::vector<Ball>{{-300, 0, 0}, {300, 0, 0}}));
  EXPECT_TRUE(notes.All().empty());
}

TEST(XyzPlace, WarnsBeyondTheSafeRadiusAndRefusesTheViewer) {
  Findings notes;
  // A point beyond 385 is warned about but kept, so both balls come back.
  EXPECT_EQ(PlaceBalls(ParseXyz("0 0 0\n0 400 0\n"), {}, notes).size(), 2u);
  EXPECT_TRUE(Has(notes, Kind::kWarning, "line 2", "the point lies 400 units from the origin, beyond 385")) << Describe(notes);
  EXPECT_THROW(PlaceBalls(ParseXyz("0 0 1100\n"), {}, notes), DataError);
  // 40000 does not fit a signed 16-bit word; it must be refused, not wrapped round.
  EXPECT_THROW(PlaceBalls(ParseXyz("40000 0 0\n"), {}, notes), DataError);
  std::string many;
  // The points reach only 100 units out, so their number is the sole reason to refuse them.
  for (int i = 0; i < 101; i++) many += "0 0 " + std::to_string(i) + "\n";
  try {
    PlaceBalls(ParseXyz(many), {}, notes);
    ADD_FAILURE();
  } catch (const DataError& e) {
    EXPECT_EQ(std::string(e.what()), "101 points; the show takes at most 100 balls (line 101 holds the 101st)");
  }
}

// A cloud in small units collapses onto a few balls once rounded: said, with the fix.
TEST(XyzPlace, WarnsWhenManyPointsFallOnOnePlace) {
  std::string unit;
  for (int i = 0; i < 50; i++) unit += std::to_string(i / 50.0) + " " + std::to_string((i % 7) / 7.0) + " 0.5\n";
  Findings notes;
  // x runs from 0 to 0.98 and y from 0 to 6/7, so each rounds to 0 or 1, and z is the same
  // throughout: 2 * 2 = 4 places. Balls that coincide are still all returned.
  EXPECT_EQ(PlaceBalls(ParseXyz(unit), {}, notes).size(), 50u);
  EXPECT_TRUE(Has(notes, Kind::kWarning, "", "50 points fall on only 4 places once rounded to whole units: --fit 385 spreads them"))
      << Describe(notes);
  // A fresh Findings, so that the warning above is not counted against the fitted cloud. Fitted to
  // exactly 385, the cloud must not set off the distance warning either.
  Findings fitted;
  PlacementOptions options;
  options.center = true;
  options.fit = 385;
  PlaceBalls(ParseXyz(unit), options, fitted);
  EXPECT_TRUE(fitted.All().empty()) << Describe(fitted);
}

TEST(XyzWrite, ReadsBackToTheSameBalls) {
  // The second ball holds the ends of the signed 16-bit range, which must survive the trip through
  // text.
  const std::vector<Ball> balls{{1, -2, 3}, {-32768, 32767, 0}};
  const std::string text = WriteXyz(balls, "test.dot");
  // The text opens with a comment line, which ParseXyz has to skip for the count of two points to
  // hold.
  EXPECT_EQ(text.substr(0, 2), "# ");
  const PointList list = ParseXyz(text);
  ASSERT_EQ(list.points.size(), 2u);
  EXPECT_EQ(list.points[1], (Point3{-32768, 32767, 0}));
}

}  // namespace
}  // namespace rdata
