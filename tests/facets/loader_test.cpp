// The object-file loader: what a good file becomes, and that a missing or broken file
// is reported and leaves the object exactly as it was.
#include <cstring>
#include <string>
#include <vector>

#include "tests/facets/facets_fixture.h"

namespace facets {
namespace {

// Checks LoadObject through real files in scratch folders, comparing the global Object before and
// after. Good files must load silently with the right values, while bad ones must print a message
// and leave every byte of Object alone. The parameterised tests derive each broken file from one
// valid triangle by changing a word or cutting the end, so each has a single fault.
class LoaderTest : public FacetsTest {};

TEST_F(LoaderTest, ReadsVerticesAsWholeUnitsAndPolygonsInFileOrder) {
  ObjectFile f;
  f.vertices = {{1, -2, 300}, {-32768, 32767, 0}, {0, 0, -1}};
  f.faces = {{{0, 1, 2}, 4}, {{2, 1, 0}, 15}};
  Object.Ox = 7;
  Object.Az = 9;
  testing::internal::CaptureStdout();
  LoadBytes(f.Bytes() + "trailing bytes are ignored");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

  ASSERT_EQ(Object.NumOfVertices, 3);
  EXPECT_EQ(Object.Vertex[0].Vox, 0x10000);
  EXPECT_EQ(Object.Vertex[0].Voy, -0x20000);
  EXPECT_EQ(Object.Vertex[0].Voz, 300 * 0x10000);
  // Coordinates become 16.16 fixed point, the word moved up 16 bits: 1 gives 0x10000, and the
  // lowest word, -32768, just fits as 0x80000000.
  EXPECT_EQ(Object.Vertex[1].Vox, static_cast<Fixedpoint>(0x80000000u));
  EXPECT_EQ(Object.Vertex[1].Voy, 0x7FFF0000);
  EXPECT_EQ(Object.Vertex[2].Voz, -0x10000);
  ASSERT_EQ(Object.NumOfPolygons, 2);
  EXPECT_EQ(Object.Polygon[0].NumOfVertices, 3);
  EXPECT_EQ(Object.Polygon[1].Vertex[0], 2);
  EXPECT_EQ(Object.Polygon[1].Vertex[2], 0);
  EXPECT_EQ(Object.Polygon[0].color, 4);
  EXPECT_EQ(Object.Polygon[1].color, 15);
  EXPECT_EQ(Object.Ox, 7);  // position and angles are the sequences' business
  EXPECT_EQ(Object.Az, 9);
}

TEST_F(LoaderTest, AcceptsTheLimits) {
  ObjectFile f;
  for (int i = 0; i < kMaxVertices; i++) f.vertices.push_back({i, -i, 2 * i});
  std::vector<int> twenty;
  // Corners count down from the last vertex, so the highest legal index is used and the last
  // corner is kMaxVertices - kMaxCorners. All faces share these corners and the vertices lie on
  // one line, which the loader does not mind.
  for (int i = 0; i < kMaxCorners; i++) twenty.push_back(kMaxVertices - 1 - i);
  for (int i = 0; i < kMaxPolygons; i++) f.faces.push_back({twenty, i % 16});
  testing::internal::CaptureStdout();
  LoadBytes(f.Bytes());
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(Object.NumOfVertices, kMaxVertices);
  EXPECT_EQ(Object.NumOfPolygons, kMaxPolygons);
  EXPECT_EQ(Object.Polygon[kMaxPolygons - 1].Vertex[kMaxCorners - 1], kMaxVertices - kMaxCorners);
  EXPECT_EQ(Object.Vertex[kMaxVertices - 1].Voz, 2 * (kMaxVertices - 1) * 0x10000);
}

TEST_F(LoaderTest, AnEmptyObjectIsValid) {
  // The cube goes first so that the zero counts must come from the second load. An empty object is
  // still two zero words; a file of no bytes is rejected.
  LoadBytes(Cube(10).Bytes());
  LoadBytes(ObjectFile{}.Bytes());
  EXPECT_EQ(Object.NumOfVertices, 0);
  EXPECT_EQ(Object.NumOfPolygons, 0);
}

TEST_F(LoaderTest, MissingFilePrintsTheMessageAndKeepsTheObject) {
  LoadBytes(Cube(10).Bytes());
  const ObjectTYPE before = Object;
  test_support::TempDir empty;
  // Declared after the folder, so it is destroyed first and the old current directory is back
  // before the folder object goes.
  WorkingDirectory cwd(empty.path());
  testing::internal::CaptureStdout();
  LoadObject("absent.tsl");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "\n\nCannot open input file.\n");
  EXPECT_EQ(std::memcmp(&before, &Object, sizeof Object), 0);
}

// Words of a file that is valid up to the point each case breaks it.
std::vector<std::int16_t> Triangle() { return {3, 0, 0, 0, 10, 0, 0, 0, 0, 10, 1, 3, 0, 1, 2, 5}; }

struct BrokenFile {
  // Becomes the test's name, so it must be unique and hold only letters, digits and underscores.
  const char* name;
  std::vector<std::int16_t> words;
  const char* problem;  // part of the one-line message
};

class BrokenFileTest : public LoaderTest, public testing::WithParamInterface<BrokenFile> {};

TEST_P(BrokenFileTest, IsRejectedWholeWithAOneLineMessage) {
  // The object loaded before, with its vertices and polygons visibly different from
  // anything the broken file holds up to its fault.
  LoadBytes(Cube(40).Bytes());
  const ObjectTYPE before = Object;

  testing::internal::CaptureStdout();
  LoadBytes(ObjectFile::WordBytes(GetParam().words), "broken.tsl");
  const std::string out = testing::internal::GetCapturedStdout();

  EXPECT_EQ(std::memcmp(&before, &Object, sizeof Object), 0) << "the object was changed";
  EXPECT_NE(out.find("broken.tsl"), std::string::npos) << out;
  EXPECT_NE(out.find(GetParam().problem), std::string::npos) << out;
  // On an empty string find returns npos and size() - 1 wraps to the same value, so the next check
  // would pass with no message at all.
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out.find('\n'), out.size() - 1) << "not one line: " << out;
}

// Takes the words by value, so each case changes its own copy.
std::vector<std::int16_t> With(std::vector<std::int16_t> w, std::size_t at, std::int16_t value) {
  w[at] = value;
  return w;
}
std::vector<std::int16_t> Cut(std::vector<std::int16_t> w, std::size_t words) {
  w.resize(words);
  return w;
}

// Word positions in Triangle(): 0 is the vertex count, 1 to 9 the coordinates, 10 the polygon
// count, 11 the corner count, 12 to 14 the corner indices and 15 the colour. Cutting to 6 words
// therefore leaves vertex 1 with two of its three coordinates, and cutting to 13 leaves polygon 0
// with one corner index. A polygon count of 2 promises a second polygon that the file does not
// hold.
INSTANTIATE_TEST_SUITE_P(
    Loader, BrokenFileTest,
    testing::Values(
        BrokenFile{"VertexCountAbove300", With(Triangle(), 0, 301), "vertex count 301"},
        BrokenFile{"VertexCountNegative", With(Triangle(), 0, -1), "vertex count -1"},
        BrokenFile{"PolygonCountAbove300", With(Triangle(), 10, 301), "polygon count 301"},
        BrokenFile{"PolygonCountNegative", With(Triangle(), 10, -2), "polygon count -2"},
        BrokenFile{"TwoCorners", With(Triangle(), 11, 2), "has 2 corners"},
        BrokenFile{"TwentyOneCorners", With(Triangle(), 11, 21), "has 21 corners"},
        BrokenFile{"CornerIndexPastTheVertices", With(Triangle(), 14, 3), "names vertex 3 of 3"},
        BrokenFile{"NegativeCornerIndex", With(Triangle(), 12, -1), "names vertex -1"},
        BrokenFile{"EmptyFile", {}, "empty"},
        BrokenFile{"EndsInsideAVertex", Cut(Triangle(), 6), "inside vertex 1"},
        BrokenFile{"EndsBeforeThePolygonCount", Cut(Triangle(), 10), "before the polygon count"},
        BrokenFile{"EndsInsideAPolygon", Cut(Triangle(), 13), "inside polygon 0"},
        BrokenFile{"EndsBeforeAPolygon", With(Triangle(), 10, 2), "before polygon 1"}),
    [](const testing::TestParamInfo<BrokenFile>& info) { return info.param.name; });

TEST_F(LoaderTest, AnOddTrailingByteAfterACompleteFileIsIgnored) {
  LoadBytes(ObjectFile::WordBytes(Triangle()) + "x");
  EXPECT_EQ(Object.NumOfVertices, 3);
  EXPECT_EQ(Object.Polygon[0].color, 5);
}

TEST_F(LoaderTest, AFileThatCannotBeReadIsRejected) {
  LoadBytes(Cube(40).Bytes());
  const ObjectTYPE before = Object;
  test_support::TempDir dir;
  // A folder with the file's name exists but cannot be read as a file. Platforms differ on whether
  // opening or reading fails, so only the name is expected in the message.
  std::filesystem::create_directory(dir / "folder.tsl");
  WorkingDirectory cwd(dir.path());
  testing::internal::CaptureStdout();
  LoadObject("folder.tsl");
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("folder.tsl"), std::string::npos) << out;
  EXPECT_EQ(std::memcmp(&before, &Object, sizeof Object), 0);
}

}  // namespace
}  // namespace facets
