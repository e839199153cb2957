// Broken ball files against marbles: every cut of every show file through the loader,
// and a table of hostile files through the whole program. A broken file is turned away
// whole (LoadObject returns 0) with one line naming it, and the object loaded before
// plays on.
#include <algorithm>
#include <functional>
#include <map>
#include <optional>

#include <gtest/gtest.h>

#include "marbles/balls.h"
#include "tests/hostile/hostile.h"

namespace {

using hostile::BrokenObjectFile;
using hostile::Files;
using hostile::Special;

// The whole-program runs look up a broken file's predecessor in this list, so its order decides
// which object is expected to play on.
const std::vector<std::string>& kBallFiles = test_support::ShowDataFiles("marbles");

// A snapshot of the loader's global state. The comparison walks this side's balls and reads as
// many from the other, so both must be equally long, as they are when both come from Current.
struct Model {
  std::int16_t count;
  std::vector<marbles::BallTYPE> balls;
  bool operator==(const Model& o) const {
    return count == o.count && std::equal(balls.begin(), balls.end(), o.balls.begin(), [](const auto& a, const auto& b) {
             return a.ox == b.ox && a.oy == b.oy && a.oz == b.oz && a.wx == b.wx && a.wy == b.wy &&
                    a.wz == b.wz && a.sx == b.sx && a.sy == b.sy && a.sz == b.sz;
           });
  }
};
// Copies all kMaxBalls slots, not just the first NumOfBalls, so a rejected load that wrote beyond
// the current count shows up as well.
Model Current() { return {marbles::NumOfBalls, {marbles::Ball, marbles::Ball + marbles::kMaxBalls}}; }

class BallFileCuts : public ::testing::TestWithParam<std::string> {};

// A show file holds exactly its 2 + 6N bytes, so every shorter prefix is short.
TEST_P(BallFileCuts, EveryCutIsRejectedAndTheWholeFileLoads) {
  const std::string bytes = hostile::ShowFile(GetParam());
  // One count word and three words per ball: a file of 2 balls has 2 + 6 * 2 = 14 bytes. A file
  // with spare bytes would break the loop below, since its longest cuts could still be complete.
  ASSERT_EQ(bytes.size(), 2 + 6u * static_cast<std::size_t>(hostile::Word(bytes, 0)));
  test_support::TempDir dir;
  const std::string path = (dir / "cut.dot").string();

  // The starting object must differ from the file under test, or a cut that was taken might not
  // show; man.dot therefore starts from coil.dot.
  test_support::WriteFile(path, hostile::ShowFile(GetParam() == "man.dot" ? "coil.dot" : "man.dot"));
  ASSERT_EQ(marbles::LoadObject(path.c_str()), 1);
  // The mark has to be set before the snapshot is taken, so that a rejected load that clears or
  // rewrites this field makes the comparison fail.
  marbles::Ball[3].sx = 77;  // last frame's fields stay too
  const Model previous = Current();

  std::vector<std::size_t> wrong;
  testing::internal::CaptureStdout();
  for (std::size_t length = 0; length < bytes.size(); ++length) {
    test_support::WriteFile(path, bytes.substr(0, length));
    // Both halves are needed: a load could return 0 and still have altered the balls. The object
    // is not put back after a change, so lengths after the first wrong one may be listed only as a
    // consequence; the first is the one to go by.
    if (marbles::LoadObject(path.c_str()) != 0 || !(Current() == previous)) wrong.push_back(length);
  }
  const std::vector<std::string> lines = hostile::NonBlankLines(testing::internal::GetCapturedStdout());
  EXPECT_TRUE(wrong.empty()) << wrong.size() << " cuts were taken, the first " << wrong.front() << " bytes long";
  // Line i is matched with the cut of i bytes below, which holds only if each cut printed exactly
  // one line that is not blank.
  ASSERT_EQ(lines.size(), bytes.size()) << "one message per cut";
  for (std::size_t length = 0; length < lines.size(); ++length) {
    EXPECT_NE(lines[length].find(path), std::string::npos) << "cut at " << length << ": " << lines[length];
  }

  // Loading the whole file last shows that the long row of rejections has not left the loader
  // unable to take a good one.
  test_support::WriteFile(path, bytes);
  EXPECT_EQ(marbles::LoadObject(path.c_str()), 1);
  EXPECT_EQ(marbles::NumOfBalls, hostile::Word(bytes, 0));
}

INSTANTIATE_TEST_SUITE_P(ShowFiles, BallFileCuts, ::testing::ValuesIn(kBallFiles),
                         [](const auto& info) { return info.param.substr(0, info.param.find('.')); });

// A folder where the ball file should be cannot be read; it is not an empty file.
TEST(BallFileFolder, IsReportedAsUnreadableAndKeepsTheObject) {
  test_support::TempDir dir;
  const std::string good = (dir / "good.dot").string();
  // One ball at 4, 5, 6: a count word and three coordinates, 8 bytes in all.
  test_support::WriteFile(good, hostile::Words({1, 4, 5, 6}));
  ASSERT_EQ(marbles::LoadObject(good.c_str()), 1);
  std::filesystem::create_directory(dir / "folder.dot");
  const std::string folder = (dir / "folder.dot").string();
  testing::internal::CaptureStdout();
  EXPECT_EQ(marbles::LoadObject(folder.c_str()), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "\n\nBad ball file " + folder + ": the file cannot be read.\n");
  EXPECT_EQ(marbles::NumOfBalls, 1);
  // Coordinates are held scaled by 65536, so the 6 from the file is stored as 393216; finding it
  // here shows that the failed load left the ball alone.
  EXPECT_EQ(marbles::Ball[0].oz, 6 * 65536);
}

// Only the count word changes and the records stay, so the count no longer agrees with the length
// of the file.
auto Count(std::int16_t n) {
  return [=](const std::string& b) { return hostile::WithWord(b, 0, n); };
}
auto Cut(std::function<std::size_t(const std::string&)> length) {
  return [=](const std::string& b) { return b.substr(0, length(b)); };
}

// For a file of 10 balls, 62 bytes long, "count_one_more_than_the_records" claims 11 balls, which
// would need 68. Taking 3 bytes off the end, as in "last_file_broken", leaves the final ball with
// half of its 6 bytes.
std::vector<BrokenObjectFile> HostileBallFiles() {
  return {
      {"count_minus_1", "coil.dot", Count(-1), {}},
      {"count_101", "coil.dot", Count(101), {}},
      {"count_32767", "coil.dot", Count(32767), {}},
      {"count_minus_32768", "coil.dot", Count(-32768), {}},
      {"count_one_more_than_the_records", "coil.dot",
       [](const std::string& b) { return hostile::WithWord(b, 0, static_cast<std::int16_t>(hostile::Word(b, 0) + 1)); }, {}},
      {"empty", "coil.dot", Cut([](const std::string&) { return 0; }), {}},
      {"one_byte", "coil.dot", Cut([](const std::string&) { return 1; }), {}},
      {"inside_a_record", "coil.dot", Cut([](const std::string& b) { return b.size() / 2 + 1; }), {}},
      {"last_byte_missing", "coil.dot", Cut([](const std::string& b) { return b.size() - 1; }), {}},
      {"folder", "coil.dot", nullptr, Special::Folder},
      {"unreadable", "coil.dot", nullptr, Special::Unreadable},
      {"broken_link", "coil.dot", nullptr, Special::BrokenLink},
      {"first_file_broken", "man.dot", Count(101), {}},
      {"last_file_broken", "emblem.dot", Cut([](const std::string& b) { return b.size() - 3; }), {}},
  };
}

class HostileBallRun : public ::testing::TestWithParam<BrokenObjectFile> {};

// A lone zero word is a complete file of no balls, 2 + 6 * 0 bytes, and takes the place of the
// previous object when the first file is the broken one.
TEST_P(HostileBallRun, IsReportedInOneLineAndThePreviousObjectPlaysOn) {
  hostile::ExpectReportedWhilePreviousObjectPlaysOn("marbles", kBallFiles, GetParam(), hostile::Words({0}));
}

// The row name ends up in the test name, so a new row needs a unique one made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Files, HostileBallRun, ::testing::ValuesIn(HostileBallFiles()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
