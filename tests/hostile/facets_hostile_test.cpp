// Broken object files against facets: every cut of every show file through the loader,
// and a table of hostile files through the whole program. A broken file is turned away
// whole with one line naming it, and the show goes on with the object loaded before.
#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <optional>

#include <gtest/gtest.h>

#include "facets/object.h"
#include "tests/hostile/hostile.h"

namespace {

using hostile::BrokenObjectFile;
using hostile::Files;
using hostile::Special;

// The order of this list matters as well as its contents: the whole-program runs take the entry
// just before a broken file as the object that must stay on screen.
const std::vector<std::string>& kObjectFiles = test_support::ShowDataFiles("facets");

// The parameter is the bare name of a show file; the fixture holds nothing, because the loader
// keeps its object in the global facets::Object.
class ObjectFileCuts : public ::testing::TestWithParam<std::string> {};

// The show's files end with their last polygon, so every shorter prefix is short of
// what its counts promise.
TEST_P(ObjectFileCuts, EveryCutIsRejectedAndTheWholeFileLoads) {
  const std::string bytes = hostile::ShowFile(GetParam());
  ASSERT_FALSE(bytes.empty());
  test_support::TempDir dir;
  const std::string path = (dir / "cut.tsl").string();

  // The object loaded first has to differ from the one under test, or a cut that was wrongly taken
  // could leave the same bytes behind and go unseen. Hence star.tsl starts from heart.tsl and the
  // others start from star.tsl.
  test_support::WriteFile(path, hostile::ShowFile(GetParam() == "star.tsl" ? "heart.tsl" : "star.tsl"));
  facets::LoadObject(path.c_str());
  const facets::ObjectTYPE previous = facets::Object;
  ASSERT_GT(previous.NumOfPolygons, 0);

  std::vector<std::size_t> changed;
  // Output is captured over the whole loop and split afterwards, so line i of the result belongs
  // to the cut of i bytes.
  testing::internal::CaptureStdout();
  for (std::size_t length = 0; length < bytes.size(); ++length) {
    test_support::WriteFile(path, bytes.substr(0, length));
    facets::LoadObject(path.c_str());
    // The whole structure is compared, not just its counts, so a load that gives up halfway after
    // storing a few vertices is caught too.
    if (std::memcmp(&previous, &facets::Object, sizeof previous) != 0) {
      changed.push_back(length);
      // Putting the object back lets the next length start from the same state, so one bad cut is
      // not counted again for those after it.
      facets::Object = previous;
    }
  }
  const std::vector<std::string> lines = hostile::NonBlankLines(testing::internal::GetCapturedStdout());
  // The message is built only when the expectation fails, so front() is not reached with an empty
  // list.
  EXPECT_TRUE(changed.empty()) << changed.size() << " cuts changed the object, the first "
                               << changed.front() << " bytes long";
  // This has to stop the test on a mismatch: with a message missing or doubled, the loop below
  // would pair lines with the wrong cuts.
  ASSERT_EQ(lines.size(), bytes.size()) << "one message per cut";
  for (std::size_t length = 0; length < lines.size(); ++length) {
    EXPECT_NE(lines[length].find(path), std::string::npos) << "cut at " << length << ": " << lines[length];
  }

  test_support::WriteFile(path, bytes + '\x7F');  // a stray byte behind the end is ignored
  testing::internal::CaptureStdout();
  facets::LoadObject(path.c_str());
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(facets::Object.NumOfVertices, hostile::Word(bytes, 0));
}

INSTANTIATE_TEST_SUITE_P(ShowFiles, ObjectFileCuts, ::testing::ValuesIn(kObjectFiles),
                         [](const auto& info) { return info.param.substr(0, info.param.find('.')); });

// Word positions in an object file with V vertices: the polygon count, then the first
// polygon's corner count and its first corner.
std::size_t PolygonCountWord(const std::string& b) { return 1 + 3 * static_cast<std::size_t>(hostile::Word(b, 0)); }
// With 8 vertices, word 0 is the vertex count, words 1 to 24 the coordinates, word 25 the polygon
// count, word 26 the first polygon's corner count and word 27 its first corner.
std::size_t FirstCornersWord(const std::string& b) { return PolygonCountWord(b) + 1; }

// The position is worked out from the intact bytes when the case runs, so it follows the file's
// own vertex count.
auto SetWord(std::function<std::size_t(const std::string&)> where, std::int16_t value) {
  return [=](const std::string& b) { return hostile::WithWord(b, where(b), value); };
}
// The number is a word index inside SetWord but a length in bytes inside Cut, so Cut(At(1)) leaves
// one byte, not one word.
auto At(std::size_t index) {
  return [=](const std::string&) { return index; };
}
auto Cut(std::function<std::size_t(const std::string&)> length) {
  return [=](const std::string& b) { return b.substr(0, length(b)); };
}

// Each row sets either an edit or a Special, not both. For a file of 10 vertices,
// "inside_the_vertices" keeps 2 + 6 * 5 + 3 = 35 bytes, which is five whole vertices and half of
// the sixth, while "before_the_polygon_count" keeps 2 * 31 = 62 bytes, every vertex but no count.
std::vector<BrokenObjectFile> HostileObjects() {
  const auto V = [](const std::string& b) { return static_cast<std::int16_t>(hostile::Word(b, 0)); };
  return {
      {"vertex_count_minus_1", "sphere.tsl", SetWord(At(0), -1), {}},
      {"vertex_count_301", "sphere.tsl", SetWord(At(0), 301), {}},
      {"vertex_count_32767", "sphere.tsl", SetWord(At(0), 32767), {}},
      {"vertex_count_minus_32768", "sphere.tsl", SetWord(At(0), -32768), {}},
      {"polygon_count_minus_1", "sphere.tsl", SetWord(PolygonCountWord, -1), {}},
      {"polygon_count_301", "sphere.tsl", SetWord(PolygonCountWord, 301), {}},
      {"polygon_count_32767", "sphere.tsl", SetWord(PolygonCountWord, 32767), {}},
      {"two_corners", "sphere.tsl", SetWord(FirstCornersWord, 2), {}},
      {"twenty_one_corners", "sphere.tsl", SetWord(FirstCornersWord, 21), {}},
      {"corner_count_minus_1", "sphere.tsl", SetWord(FirstCornersWord, -1), {}},
      {"corner_is_the_vertex_count", "sphere.tsl",
       [=](const std::string& b) { return hostile::WithWord(b, FirstCornersWord(b) + 1, V(b)); }, {}},
      {"corner_minus_1", "sphere.tsl", [](const std::string& b) { return hostile::WithWord(b, FirstCornersWord(b) + 1, -1); }, {}},
      {"corner_32767", "sphere.tsl", [](const std::string& b) { return hostile::WithWord(b, FirstCornersWord(b) + 2, 32767); }, {}},
      {"empty", "sphere.tsl", Cut(At(0)), {}},
      {"one_byte", "sphere.tsl", Cut(At(1)), {}},
      {"inside_the_vertices", "sphere.tsl", Cut([](const std::string& b) { return 2 + 6 * (hostile::Word(b, 0) / 2) + 3; }), {}},
      {"before_the_polygon_count", "sphere.tsl", Cut([](const std::string& b) { return 2 * PolygonCountWord(b); }), {}},
      {"last_word_missing", "sphere.tsl", Cut([](const std::string& b) { return b.size() - 2; }), {}},
      {"last_byte_missing", "sphere.tsl", Cut([](const std::string& b) { return b.size() - 1; }), {}},
      {"folder", "sphere.tsl", nullptr, Special::Folder},
      {"unreadable", "sphere.tsl", nullptr, Special::Unreadable},
      {"broken_link", "sphere.tsl", nullptr, Special::BrokenLink},
      {"first_file_broken", "3dflag.tsl", SetWord(At(0), 32767), {}},
      {"last_file_broken", "gundam.tsl", Cut([](const std::string& b) { return b.size() / 2; }), {}},
  };
}

class HostileObjectRun : public ::testing::TestWithParam<BrokenObjectFile> {};

TEST_P(HostileObjectRun, IsReportedInOneLineAndThePreviousObjectPlaysOn) {
  hostile::ExpectReportedWhilePreviousObjectPlaysOn("facets", kObjectFiles, GetParam(), hostile::Words({0, 0}));
}

// Row names become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Files, HostileObjectRun, ::testing::ValuesIn(HostileObjects()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
