#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "assets/objects/tsl_file.h"

namespace objects {
namespace {

std::vector<std::uint8_t> Words(std::initializer_list<int> words) {
  std::vector<std::uint8_t> bytes;
  for (int w : words) {
    bytes.push_back(static_cast<std::uint8_t>(w & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>((w >> 8) & 0xFF));
  }
  return bytes;
}

TEST(TslFile, WritesLittleEndianWordsAndReadsThemBack) {
  Mesh mesh;
  const auto c = mesh.AddVertices({{0, 0, 0}, {-300, 0, 0}, {0, 0, 258}});
  mesh.AddFace(c, kWhite);
  const auto bytes = EncodeTsl(mesh);
  // Emit may turn the corner list, so compare the decoded polygon with the mesh's face.
  const auto& f = mesh.Faces()[0];
  EXPECT_EQ(bytes, Words({3, 0, 0, 0, -300, 0, 0, 0, 0, 258, 1, 3, f.corners[0], f.corners[1], f.corners[2], 15}));
  const TslObject back = DecodeTsl(bytes);
  ASSERT_EQ(back.vertices.size(), 3u);
  EXPECT_EQ(back.vertices[1][0], -300);
  EXPECT_EQ(back.vertices[2][2], 258);
  ASSERT_EQ(back.polygons.size(), 1u);
  EXPECT_EQ(back.polygons[0].corners, f.corners);
  EXPECT_EQ(back.polygons[0].ramp, kWhite);
}

TEST(TslFile, RejectsFilesThatBreakTheFormat) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    const char* message;
  };
  const Case cases[] = {
      {"empty", {}, "vertex count"},
      {"odd byte", {3}, "vertex count"},
      {"negative vertex count", Words({-1}), "vertex count -1"},
      {"301 vertices", Words({301}), "vertex count 301"},
      {"vertices cut short", Words({2, 1, 2, 3, 4}), "last vertex"},
      {"no polygon count", Words({0}), "polygon count"},
      {"301 polygons", Words({0, 301}), "polygon count 301"},
      {"two corners", Words({3, 0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 2, 0, 1, 5}), "2 corners"},
      {"21 corners", Words({0, 1, 21}), "21 corners"},
      {"corner beyond the vertices", Words({3, 0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 3, 0, 1, 3, 5}), "vertex 3"},
      {"negative corner", Words({3, 0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 3, 0, -1, 2, 5}), "vertex -1"},
      {"ramp 0", Words({3, 0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 3, 0, 1, 2, 0}), "ramp 0"},
      {"ramp 16", Words({3, 0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 3, 0, 1, 2, 16}), "ramp 16"},
      {"polygon cut short", Words({3, 0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 3, 0, 1}), "last polygon"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      DecodeTsl(c.bytes);
      ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

TEST(TslFile, RefusesToWriteMoreThanTheFormatHolds) {
  Mesh mesh;
  for (int i = 0; i < 301; i++) mesh.AddVertex({static_cast<double>(i), 0, 0});
  EXPECT_THROW(EncodeTsl(mesh), std::runtime_error);
}

}  // namespace
}  // namespace objects
