// Ball files: faults with their place, distances, and encoding.
#include <gtest/gtest.h>

#include "assets/formats/dot.h"
#include "tests/formats/test_data.h"

namespace formats {
namespace {

using formats_test::CountFaults;
using formats_test::Describe;
using formats_test::Has;
using formats_test::Words;
using Kind = Finding::Kind;

// A valid file is a word for the ball count and then three words a ball. The second ball lies
// exactly 385 units out, so the limit itself must pass without a warning.
TEST(DotRead, AValidFileHasNoFindings) {
  const DotReading r = ReadDot(Words({2, 1, -2, 3, 0, 0, -385}));
  EXPECT_TRUE(r.complete);
  EXPECT_TRUE(r.findings.All().empty()) << Describe(r.findings);
  EXPECT_EQ(r.balls, (std::vector<Ball>{{1, -2, 3}, {0, 0, -385}}));
}

using BrokenDot = formats_test::BrokenFile;

class DotFaults : public testing::TestWithParam<BrokenDot> {};

// Looks for one expected finding among those reported, so further findings in the same file do not
// fail a case.
TEST_P(DotFaults, FoundWithTheirPlace) {
  const BrokenDot& c = GetParam();
  const DotReading r = ReadDot(c.bytes);
  EXPECT_TRUE(Has(r.findings, c.kind, c.where, c.what)) << Describe(r.findings);
}

// A ball takes 6 bytes after the 2-byte count, so ball 1 starts at byte 8 and two balls need 2 + 2
// * 6 = 14. In the radius case 300 * sqrt(2) is 424.26, and the expected 424.2 shows a distance
// cut to one decimal, not rounded.
INSTANTIATE_TEST_SUITE_P(
    Table, DotFaults,
    testing::Values(BrokenDot{"Empty", {}, Kind::kFault, "byte 0", "0 bytes, too short for the ball count"},
                    BrokenDot{"Negative", Words({-1}), Kind::kFault, "byte 0", "ball count -1 is outside 0 to 100"},
                    BrokenDot{"TooMany", Words({101}), Kind::kFault, "byte 0", "ball count 101 is outside 0 to 100"},
                    BrokenDot{"Short", Words({2, 1, 2, 3, 4}), Kind::kFault, "byte 10",
                              "ends inside ball 1: 2 balls need 14 bytes, the file has 10"},
                    BrokenDot{"Trailing", Words({1, 1, 2, 3, 9}), Kind::kWarning, "byte 8", "2 bytes after the last ball"},
                    BrokenDot{"BeyondTheSafeRadius", Words({2, 0, 0, 0, 300, 0, 300}), Kind::kWarning, "ball 1 at byte 8",
                              "lies 424.2 units from the origin, beyond 385"},
                    BrokenDot{"ReachesTheViewer", Words({1, 0, -1024, 0}), Kind::kFault, "ball 0 at byte 2",
                              "lies 1024 units from the origin"}),
    [](const testing::TestParamInfo<BrokenDot>& info) { return info.param.name; });

TEST(DotRead, ExactlyTheSafeRadiusIsFine) {
  EXPECT_TRUE(ReadDot(Words({1, 0, 385, 0})).findings.All().empty());
  // 1023 units is past 385 but one short of the 1024 that counts as a fault, so only faults are
  // counted here and a warning may appear.
  EXPECT_EQ(CountFaults(ReadDot(Words({1, 0, 1023, 0})).findings), 0);
}

TEST(DotEncode, WritesTheBytesItReadsAndRefusesTooMany) {
  // The third ball holds both ends of the 16-bit range. It lies far beyond 1024 units, so the
  // round trip also needs the reader to keep balls it finds fault with.
  const auto bytes = Words({3, 1, 2, 3, -4, -5, -6, 32767, -32768, 0});
  EXPECT_EQ(EncodeDot(ReadDot(bytes).balls), bytes);
  EXPECT_THROW(EncodeDot(std::vector<Ball>(101)), DataError);
  EXPECT_EQ(EncodeDot({}), Words({0}));
}

}  // namespace
}  // namespace formats
