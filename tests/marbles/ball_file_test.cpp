// Loading ball files: what loads, what is turned away, and what a failed load leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "marbles/balls.h"
#include "tests/support/support.h"

namespace {

using namespace marbles;
using Bytes = std::vector<std::uint8_t>;

// A ball file from a count and the whole-unit coordinates that follow it.
Bytes BallFile(int count, const std::vector<int>& coordinates = {}) {
  Bytes b;
  // Stores the low byte first and keeps 16 bits: 101 becomes 65 00 and -1 becomes FF FF, in hex.
  // The count goes through the same path, so a file holds 2 bytes plus 2 per coordinate.
  auto put = [&b](int v) {
    b.push_back(static_cast<std::uint8_t>(v & 0xFF));
    b.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
  };
  put(count);
  for (int v : coordinates) put(v);
  return b;
}

class BallFileTest : public ::testing::Test {
 protected:
  BallFileTest() {
    // The object lives in globals that outlast a test, so each new fixture clears them; otherwise
    // balls from an earlier test could satisfy a later check.
    NumOfBalls = 0;
    for (BallTYPE& b : Ball) b = BallTYPE{};
  }

  std::string Write(const std::string& name, const Bytes& bytes) {
    const auto path = dir_ / name;
    // Built from iterators, so zero bytes inside the file do not end the string early.
    test_support::WriteFile(path, std::string(bytes.begin(), bytes.end()));
    return path.string();
  }

  // Loads `path`, returning LoadObject's result and what it wrote to standard output.
  std::pair<int, std::string> Load(const std::string& path) {
    ::testing::internal::CaptureStdout();
    const int result = LoadObject(path.c_str());
    std::fflush(stdout);
    return {result, ::testing::internal::GetCapturedStdout()};
  }

  test_support::TempDir dir_;
};

TEST_F(BallFileTest, LoadsCoordinatesAsWholeFixedPointUnits) {
  const auto [result, out] = Load(Write("two.dot", BallFile(2, {1, -1, 385, -32768, 32767, 0})));
  EXPECT_EQ(result, 1);
  EXPECT_EQ(out, "");
  ASSERT_EQ(NumOfBalls, 2);
  EXPECT_EQ(Ball[0].ox, 0x10000);
  EXPECT_EQ(Ball[0].oy, -65536);  // -1.0, fraction bits 0
  EXPECT_EQ(Ball[0].oz, 385 * 65536);
  // -32768 in the upper 16 bits with a zero fraction is the lowest value 32 signed bits can hold.
  EXPECT_EQ(Ball[1].ox, static_cast<Fixedpoint>(0x80000000u));
  EXPECT_EQ(Ball[1].oy, 32767 * 65536);
  EXPECT_EQ(Ball[1].oz, 0);
}

TEST_F(BallFileTest, IgnoresBytesBehindTheLastRecord) {
  Bytes bytes = BallFile(1, {7, 8, 9});
  // Five bytes are one short of a record. Had FF FF been read as the next x, Ball[1].ox would be
  // -65536 instead of 0.
  bytes.insert(bytes.end(), {0xFF, 0xFF, 0x12, 0x34, 0x56});
  EXPECT_EQ(Load(Write("tail.dot", bytes)).first, 1);
  ASSERT_EQ(NumOfBalls, 1);
  EXPECT_EQ(Ball[0].oz, 9 * 65536);
  EXPECT_EQ(Ball[1].ox, 0);
}

TEST_F(BallFileTest, LoadsAnEmptyObjectAndAFullOne) {
  std::vector<int> full;
  // Three values per ball, running from -150 to 149, so the last one is the z of ball 99.
  for (int i = 0; i < 300; ++i) full.push_back(i - 150);
  EXPECT_EQ(Load(Write("full.dot", BallFile(100, full))).first, 1);
  EXPECT_EQ(NumOfBalls, 100);
  EXPECT_EQ(Ball[99].oz, 149 * 65536);
  EXPECT_EQ(Load(Write("empty.dot", BallFile(0))).first, 1);
  EXPECT_EQ(NumOfBalls, 0);
}

struct RejectCase {
  const char* name;
  Bytes bytes;
  const char* problem;  // part of the message
};
// GoogleTest finds this by argument type and prints the case name instead of the raw bytes of the
// struct.
void PrintTo(const RejectCase& c, std::ostream* os) { *os << c.name; }


class RejectTest : public BallFileTest, public ::testing::WithParamInterface<RejectCase> {};

// A broken file is turned away whole, with a message naming it; the object that was
// current before stays, its last turned and screen positions included.
TEST_P(RejectTest, KeepsThePreviousObject) {
  ASSERT_EQ(Load(Write("good.dot", BallFile(2, {10, 20, 30, 40, 50, 60}))).first, 1);
  // Non-zero values, because a failed load that cleared these fields could not be told from one
  // that left them alone if they were still zero.
  Ball[1].wx = 123;
  Ball[1].sx = 45;
  Ball[1].sz = -999;
  // Copies all slots, not just the two in use, so a stray write behind the current object also
  // shows up.
  const std::vector<BallTYPE> before(Ball, Ball + kMaxBalls);

  const std::string path = Write(std::string(GetParam().name) + ".dot", GetParam().bytes);
  const auto [result, out] = Load(path);
  EXPECT_EQ(result, 0);
  EXPECT_NE(out.find(path), std::string::npos) << out;
  EXPECT_NE(out.find(GetParam().problem), std::string::npos) << out;
  EXPECT_EQ(out.substr(0, 2), "\n\n");
  EXPECT_EQ(out.find('\n', 2), out.size() - 1) << "one line: " << out;
  EXPECT_EQ(NumOfBalls, 2);
  EXPECT_EQ(std::memcmp(before.data(), Ball, sizeof Ball), 0);
}

// Counts coordinates, not balls: 303 of them make 101 balls.
std::vector<int> Coordinates(int n) { return std::vector<int>(static_cast<std::size_t>(n), 5); }

// A count of n needs 2 + 6 * n bytes: 3 balls need 20, but six coordinates give only 14. The
// 101-ball file has its full length, so only the range check can reject it. The -32768 file ends
// after its count and must still be reported for its range, not its length.
INSTANTIATE_TEST_SUITE_P(
    Cases, RejectTest,
    ::testing::Values(
        RejectCase{"count_101", BallFile(101, Coordinates(303)), "ball count 101 is outside 0 to 100"},
        RejectCase{"count_minus_1", BallFile(-1, Coordinates(30)), "ball count -1 is outside"},
        RejectCase{"count_minus_32768", BallFile(-32768), "ball count -32768 is outside"},
        RejectCase{"empty", Bytes{}, "0 bytes, too short to hold a ball count"},
        RejectCase{"one_byte", Bytes{1}, "1 bytes, too short to hold a ball count"},
        RejectCase{"records_missing", BallFile(3, Coordinates(6)), "14 bytes, too short for 3 balls (20 needed)"},
        RejectCase{"last_byte_missing", [] { Bytes b = BallFile(100, Coordinates(300)); b.pop_back(); return b; }(),
                   "601 bytes, too short for 100 balls (602 needed)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BallFileTest, AMissingFileIsReportedAndChangesNothing) {
  ASSERT_EQ(Load(Write("good.dot", BallFile(1, {1, 2, 3}))).first, 1);
  const auto [result, out] = Load((dir_ / "absent.dot").string());
  EXPECT_EQ(result, 0);
  // Compared as a whole: unlike the messages for broken files, this one does not name the path.
  EXPECT_EQ(out, "\n\nCannot open input file.\n");
  EXPECT_EQ(NumOfBalls, 1);
  EXPECT_EQ(Ball[0].oz, 3 * 65536);
}

TEST(SortList, InitSortListResetsAllHundredEntries) {
  // With a count of 3, a reset that stopped at the current balls would leave 42 in the entries
  // from 3 on.
  NumOfBalls = 3;
  for (std::int16_t& s : SBall) s = 42;
  InitSortList();
  for (int i = 0; i < kMaxBalls; ++i) EXPECT_EQ(SBall[i], i);
}

}  // namespace
