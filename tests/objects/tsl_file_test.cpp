/*
 * Encodes a one-triangle mesh, compares the output with a word list written out by hand and
 * decodes it back; a second test expects an exception for a mesh with too many vertices.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "assets/objects/tsl_file.h"
#include "tests/formats/test_data.h"

namespace objects {
namespace {

using formats_test::Words;

TEST(TslFile, WritesLittleEndianWordsAndReadsThemBack) {
  Mesh mesh;
  const auto c = mesh.AddVertices({{0, 0, 0}, {-300, 0, 0}, {0, 0, 258}});
  mesh.AddFace(c, kWhite);
  const auto bytes = EncodeTsl(mesh);
  // Emit may turn the corner list, so compare the decoded polygon with the mesh's face.
  const auto& f = mesh.Faces()[0];
  // Vertex count, three coordinates for each vertex, polygon count, corner count, corners, ramp.
  // Both -300 and 258 need two bytes, so a swapped byte order or a lost sign shows.
  EXPECT_EQ(bytes, Words({3, 0, 0, 0, -300, 0, 0, 0, 0, 258, 1, 3, f.corners[0], f.corners[1], f.corners[2], 15}));
  const formats::TslObject back = formats::DecodeTsl(bytes);
  ASSERT_EQ(back.vertices.size(), 3u);
  EXPECT_EQ(back.vertices[1][0], -300);
  EXPECT_EQ(back.vertices[2][2], 258);
  ASSERT_EQ(back.polygons.size(), 1u);
  EXPECT_EQ(back.polygons[0].corners, f.corners);
  EXPECT_EQ(back.polygons[0].ramp, kWhite);
}

TEST(TslFile, RefusesToWriteMoreThanTheFormatHolds) {
  Mesh mesh;
  for (int i = 0; i < 301; i++) mesh.AddVertex({static_cast<double>(i), 0, 0});
  EXPECT_THROW(EncodeTsl(mesh), std::runtime_error);
}

}  // namespace
}  // namespace objects
