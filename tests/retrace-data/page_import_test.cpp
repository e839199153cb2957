// The page's model import: the readers of our own by the model's name, and the files a
// model names taken by plain name from beside it, never from where its path points.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

#include "tests/support/support.h"
#include "tools/retrace-data/format_table.h"
#include "tools/retrace-data/model_import.h"

namespace rdata {
namespace {

using test_support::TempDir;

// The parent folders are made first because an ofstream creates a file but not its directory.
// Binary mode keeps the bytes as given, which the raw float buffer below relies on.
void Write(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// From model/square.obj the mtllib path leads to secret/paint.mtl, a file the test really creates,
// so a reader that followed the path would succeed and be caught by the colour.
const char* const kSquare =
    "mtllib ../secret/paint.mtl\n"
    "v 0 0 0\nv 10 0 0\nv 10 10 0\nv 0 10 0\n"
    "usemtl paint\n"
    "f 1 2 3 4\n";

TEST(PageImport, AModelsFilesComeFromBesideItByPlainName) {
  TempDir dir;
  Write(dir / "secret/paint.mtl", "newmtl paint\nKd 1 0 0\n");
  Write(dir / "model/square.obj", kSquare);
  {
    // With no paint.mtl beside the model yet, the material keeps its name from usemtl but has no
    // colour, and one note names the file without its path.
    Findings notes;
    const SourceMesh mesh = ImportModel(dir / "model/square.obj", notes);
    ASSERT_EQ(mesh.materials.size(), 1u);
    EXPECT_EQ(mesh.materials[0].name, "paint");
    EXPECT_FALSE(mesh.materials[0].colour) << "read the material file the path points to";
    ASSERT_EQ(notes.All().size(), 1u);
    EXPECT_EQ(notes.All()[0].what, "material file 'paint.mtl' cannot be read, so its colours are unknown");
  }
  // Green here against red in secret/ tells which of the two files was read.
  Write(dir / "model/paint.mtl", "newmtl paint\nKd 0 1 0\n");
  Findings notes;
  const SourceMesh mesh = ImportModel(dir / "model/square.obj", notes);
  ASSERT_EQ(mesh.materials.size(), 1u);
  EXPECT_EQ(mesh.materials[0].colour, (Colour{0, 1, 0}));
  EXPECT_TRUE(notes.All().empty());
}

TEST(PageImport, AGltfsBufferComesFromBesideIt) {
  TempDir dir;
  // One triangle: three float positions, no indexes.
  std::string bin(36, '\0');
  // Nine floats of four bytes fill exactly the 36 bytes that byteLength declares.
  const float corners[9] = {0, 0, 0, 10, 0, 0, 0, 10, 0};
  std::memcpy(bin.data(), corners, sizeof corners);
  // The decoy lies where the uri points and has the right size, so following the path would load
  // without complaint, but its floats are huge and vertex 1 would not be (10, 0, 0).
  Write(dir / "elsewhere/data.bin", std::string(36, '\x7f'));
  Write(dir / "model/data.bin", bin);
  Write(dir / "model/tri.gltf",
        R"({"asset":{"version":"2.0"},"scenes":[{"nodes":[0]}],"nodes":[{"mesh":0}],)"
        R"("meshes":[{"primitives":[{"attributes":{"POSITION":0}}]}],)"
        R"("accessors":[{"bufferView":0,"componentType":5126,"count":3,"type":"VEC3"}],)"
        R"("bufferViews":[{"buffer":0,"byteLength":36}],"buffers":[{"byteLength":36,"uri":"../elsewhere/data.bin"}]})");
  Findings notes;
  const SourceMesh mesh = ImportModel(dir / "model/tri.gltf", notes);
  ASSERT_EQ(mesh.vertices.size(), 3u);
  EXPECT_EQ(mesh.vertices[1], (Point3{10, 0, 0}));
}

// The page reads PLY clouds as the tool does, and names the models it cannot read by the
// format table: what it reads, and what needs the installed tool.
TEST(PageImport, ReadsPlyCloudsAndNamesTheModelsItCannotRead) {
  TempDir dir;
  Write(dir / "cube.stl", "solid cube\nendsolid cube\n");
  Write(dir / "scan.ply", "ply\nformat ascii 1.0\nelement vertex 2\nproperty float x\nproperty float y\nproperty float z\nend_header\n"
                          "1 2 3\n4 5 6\n");
  Write(dir / "empty.ply", "ply\nformat ascii 1.0\nend_header\n");
  Findings notes;
  try {
    ImportModel(dir / "cube.stl", notes);
    ADD_FAILURE() << "an STL was taken";
  } catch (const DataError& e) {
    EXPECT_EQ(std::string(e.what()), "cannot read the model: the page reads OBJ, glTF, GLB and PLY models; " +
                                         FormatNames(FileKind::kModel, FileReader::kImport) + " need the installed tool");
  }
  EXPECT_EQ(ImportPoints(dir / "scan.ply"), (std::vector<Point3>{{1, 2, 3}, {4, 5, 6}}));
  try {
    ImportPoints(dir / "empty.ply");
    ADD_FAILURE() << "a PLY of no points was taken";
  } catch (const DataError& e) {
    EXPECT_STREQ(e.what(), "the file holds no points");
  }
}

}  // namespace
}  // namespace rdata
