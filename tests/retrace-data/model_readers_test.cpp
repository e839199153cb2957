// The readers of the page's model formats against the import library: the same file gives
// the same SourceMesh (and so the same object file) either way, and a broken or hostile
// file a clear refusal.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <fstream>
#include <set>

#include <meshoptimizer.h>
#include <nlohmann/json.hpp>

#include "tests/formats/test_data.h"
#include "tests/retrace-data/solids.h"
#include "tests/support/support.h"
#include "tools/retrace-data/mesh_to_tsl.h"
#include "tools/retrace-data/model_import.h"
#include "tools/retrace-data/model_readers.h"
#include "tools/retrace-data/obj_writer.h"

namespace rdata {
namespace {

namespace fs = std::filesystem;
using formats_test::Describe;
using nlohmann::json;

// The copy goes by the string's own length, so text with zero bytes in it, such as the big-endian
// PLY built further down, comes through whole.
std::vector<std::uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// A file that cannot be opened gives an empty list and no error here, so a wrong path shows up
// later as the reader's complaint about empty input.
std::vector<std::uint8_t> FileBytes(const fs::path& path) {
  // Binary mode keeps line ends as they are stored; without it a platform that translates them
  // would change CRLF cases and binary models before the reader sees them.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The files beside a model, by plain name; the names asked for are kept.
struct Folder {
  fs::path dir;
  std::vector<std::string> asked;
  // The returned function holds a pointer to this Folder, so the Folder must outlive each use of
  // it. ReadOwn keeps it as a local until the reader has returned.
  CompanionFiles Files() {
    return [this](const std::string& name) -> std::optional<std::vector<std::uint8_t>> {
      // The name is kept before the folder is looked at, so requests for missing files are
      // recorded as well.
      asked.push_back(name);
      if (!fs::is_regular_file(dir / name)) return std::nullopt;
      return FileBytes(dir / name);
    };
  }
};

// The extension alone picks the reader: exactly ".obj" goes to ReadObjModel and anything else to
// ReadGltfModel, which is therefore handed both .gltf text and .glb bytes. Exceptions pass
// through, and in that case `asked` is left as it was.
SourceMesh ReadOwn(const fs::path& model, Findings& notes, std::vector<std::string>* asked = nullptr) {
  Folder folder{model.parent_path(), {}};
  const auto bytes = FileBytes(model);
  const std::string ext = model.extension().string();
  SourceMesh mesh = ext == ".obj" ? ReadObjModel(bytes, folder.Files(), notes) : ReadGltfModel(bytes, folder.Files(), notes);
  if (asked != nullptr) *asked = folder.asked;
  return mesh;
}

// Used for the failure text of ExpectSameAsImport. Nine significant digits are enough to tell any
// two floats apart, so a difference of one rounding step between two readers shows in the output.
std::string Print(const SourceMesh& m) {
  std::string s;
  // Three numbers in %.9g form fit here with much room to spare. Material names, whose length is
  // open, are joined to the string directly and do not pass through this buffer.
  char line[200];
  for (const auto& v : m.vertices) {
    std::snprintf(line, sizeof line, "v %.9g %.9g %.9g\n", v[0], v[1], v[2]);
    s += line;
  }
  for (const auto& f : m.faces) {
    s += "f#";
    s += std::to_string(f.number);
    s += " m";
    s += std::to_string(f.material);
    for (int c : f.corners) {
      s += ' ';
      s += std::to_string(c);
    }
    if (f.colour) {
      std::snprintf(line, sizeof line, " colour %.9g %.9g %.9g", (*f.colour)[0], (*f.colour)[1], (*f.colour)[2]);
      s += line;
    }
    s += "\n";
  }
  for (const auto& mt : m.materials) {
    s += "material '" + mt.name + "'";
    if (mt.colour) {
      std::snprintf(line, sizeof line, " %.9g %.9g %.9g", (*mt.colour)[0], (*mt.colour)[1], (*mt.colour)[2]);
      s += line;
    }
    s += "\n";
  }
  return s;
}

// The comparison is exact and depends on order: vertices, faces and materials must come in the
// same sequence, with no tolerance on numbers. The sizes are compared first, so the loops below
// can index both meshes by one counter. A NaN coordinate makes a mesh unequal even to itself.
bool Same(const SourceMesh& a, const SourceMesh& b) {
  if (a.vertices != b.vertices || a.faces.size() != b.faces.size() || a.materials.size() != b.materials.size()) return false;
  for (std::size_t i = 0; i < a.faces.size(); i++) {
    const SourceFace &x = a.faces[i], &y = b.faces[i];
    if (x.corners != y.corners || x.material != y.material || x.number != y.number || x.colour != y.colour) return false;
  }
  for (std::size_t i = 0; i < a.materials.size(); i++) {
    if (a.materials[i].name != b.materials[i].name || a.materials[i].colour != b.materials[i].colour) return false;
  }
  return true;
}

// The object file of a mesh, or the refusal.
std::string Converted(const SourceMesh& mesh) {
  MeshToTslOptions options;
  options.center = true;
  options.fit = 300;
  // A refusal becomes text and not a test failure, so two meshes that are refused for the same
  // reason compare equal, just as two with the same object bytes do. The prefix keeps a refusal
  // readable in the failure message.
  try {
    const auto bytes = EncodeTsl(ConvertMeshToTsl(mesh, options).object);
    return std::string(bytes.begin(), bytes.end());
  } catch (const DataError& e) {
    return std::string("refused: ") + e.what();
  }
}

// The model read both ways: the same mesh, the same notes, the same object file.
void ExpectSameAsImport(const fs::path& model) {
  SCOPED_TRACE(model.filename().string());
  Findings theirs, ours;
  SourceMesh a, b;
  // A throw from either reader ends this function but not the test that called it, so the caller's
  // loop goes on to its next model. The comparisons after these two lines can rely on both meshes
  // having been read.
  ASSERT_NO_THROW(a = ImportModelWithLibrary(model, theirs));
  ASSERT_NO_THROW(b = ReadOwn(model, ours));
  EXPECT_TRUE(Same(a, b)) << "import library:\n" << Print(a) << "own reader:\n" << Print(b);
  EXPECT_EQ(Describe(theirs), Describe(ours));
  EXPECT_EQ(Converted(a), Converted(b));
}

// --- fixtures -------------------------------------------------------------------------

std::string Base64(const std::vector<std::uint8_t>& b) {
  static const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < b.size(); i += 3) {
    // Shifts bind tighter than the bitwise or, so the three bytes land in bits 16 to 23, 8 to 15
    // and 0 to 7. Bytes past the end count as zero, and the lines below replace their characters
    // by '='.
    std::uint32_t v = std::uint32_t(b[i]) << 16 | (i + 1 < b.size() ? std::uint32_t(b[i + 1]) << 8 : 0) | (i + 2 < b.size() ? b[i + 2] : 0);
    out += abc[v >> 18 & 63];
    out += abc[v >> 12 & 63];
    out += i + 1 < b.size() ? abc[v >> 6 & 63] : '=';
    out += i + 2 < b.size() ? abc[v & 63] : '=';
  }
  return out;
}

// The element type is named at each call, because it sets how many bytes a value takes: a plain 0
// would otherwise go in as an int of its own size. Bytes are copied in the machine's own order,
// and glTF stores numbers little-endian, so the fixtures rely on a little-endian machine.
template <typename T>
void Append(std::vector<std::uint8_t>& to, std::initializer_list<T> values) {
  for (T v : values) {
    std::uint8_t b[sizeof(T)];
    std::memcpy(b, &v, sizeof(T));
    to.insert(to.end(), b, b + sizeof(T));
  }
}

// A small glTF: four corners of a square, six u16 indices, four u8 RGBA colours, in one
// buffer as bufferViews 0, 1 and 2 with accessors 0 (POSITION), 1 (indices), 2 (COLOR_0);
// one mesh of one primitive, node 0 placing it in scene 0. Cases change it from there.
struct SmallGltf {
  std::vector<std::uint8_t> buffer;
  // Has no "buffers" entry of its own. Embedded, Naming and Glb each add one to a copy, so one
  // changed document can be written in all three forms, and byteLength follows the buffer's size
  // at that moment, even after a case has made it longer.
  json doc;
  SmallGltf() {
    // Twelve floats take 48 bytes, the six indices after them 12 and the colours 16, which makes
    // 76 in all. The bufferViews below repeat these offsets (0, 48, 60), so a change to one of the
    // three lists must be carried over to them.
    Append<float>(buffer, {0, 0, 0, 10, 0, 0, 10, 10, 0, 0, 10, 0});
    Append<std::uint16_t>(buffer, {0, 1, 3, 2, 0, 1});
    Append<std::uint8_t>(buffer, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255});
    // In a braced list nlohmann's json takes pairs that start with a string as an object and other
    // lists as an array. That is why "scenes", "nodes" and "meshes" have one more pair of braces:
    // it makes an array with one object in it.
    doc = {{"asset", {{"version", "2.0"}}},
           {"scene", 0},
           {"scenes", {{{"nodes", {0}}}}},
           {"nodes", {{{"mesh", 0}}}},
           {"meshes", {{{"primitives", {{{"attributes", {{"POSITION", 0}}}, {"indices", 1}}}}}}},
           {"bufferViews",
            {{{"buffer", 0}, {"byteOffset", 0}, {"byteLength", 48}},
             {{"buffer", 0}, {"byteOffset", 48}, {"byteLength", 12}},
             {{"buffer", 0}, {"byteOffset", 60}, {"byteLength", 16}}}},
           {"accessors",
            {{{"bufferView", 0}, {"componentType", 5126}, {"count", 4}, {"type", "VEC3"}},
             {{"bufferView", 1}, {"componentType", 5123}, {"count", 6}, {"type", "SCALAR"}},
             {{"bufferView", 2}, {"componentType", 5121}, {"normalized", true}, {"count", 4}, {"type", "VEC4"}}}}};
  }
  // Gives a reference into doc, so edits through it change the document. It must not be kept while
  // the primitives array grows or is replaced, since its elements may then move.
  json& Primitive() { return doc["meshes"][0]["primitives"][0]; }
  // The JSON with the buffer as a data uri.
  std::string Embedded() const {
    json d = doc;
    d["buffers"] = {{{"byteLength", buffer.size()}, {"uri", "data:application/octet-stream;base64," + Base64(buffer)}}};
    return d.dump();
  }
  // The JSON naming the buffer by `uri`.
  std::string Naming(const std::string& uri) const {
    json d = doc;
    d["buffers"] = {{{"byteLength", buffer.size()}, {"uri", uri}}};
    return d.dump();
  }
  // A GLB with the buffer as its binary chunk.
  std::vector<std::uint8_t> Glb() const {
    json d = doc;
    // A buffer without a uri is the one held in the GLB's binary chunk. Its byteLength is the
    // unpadded size, while the chunk may be up to three bytes longer.
    d["buffers"] = {{{"byteLength", buffer.size()}}};
    std::string text = d.dump();
    while (text.size() % 4 != 0) text += ' ';
    // GLB chunks end on a multiple of four bytes: the JSON is filled up with blanks, which a
    // parser skips, and the binary data with zeros. Both must be done before the header is
    // written, because its lengths count the padding.
    std::vector<std::uint8_t> bin = buffer;
    while (bin.size() % 4 != 0) bin.push_back(0);
    std::vector<std::uint8_t> out;
    // The total covers the 12-byte file header and, for both chunks, 8 bytes of chunk header and
    // the padded data. It has to match the real size of the file, since the refusal tests cut and
    // patch a file that is otherwise sound.
    Append<std::uint32_t>(out, {0x46546C67, 2, std::uint32_t(12 + 8 + text.size() + 8 + bin.size())});
    Append<std::uint32_t>(out, {std::uint32_t(text.size()), 0x4E4F534A});
    out.insert(out.end(), text.begin(), text.end());
    Append<std::uint32_t>(out, {std::uint32_t(bin.size()), 0x004E4942});
    out.insert(out.end(), bin.begin(), bin.end());
    return out;
  }
};

// --- the same as the import library ---------------------------------------------------

TEST(OwnReadersMatchTheImport, TheShowsObjectsWrittenAsObj) {
  test_support::TempDir dir;
  // Counts the objects compared, because a folder without .tsl files would otherwise let the test
  // pass with nothing checked.
  int read = 0;
  for (const auto& entry : fs::directory_iterator(RETRACE_SHOW_DIR)) {
    if (entry.path().extension() != ".tsl") continue;
    const TslObject object = formats::ReadTslFile(entry.path());
    const std::string stem = entry.path().stem().string();
    for (UpAxis up : {UpAxis::kY, UpAxis::kZ}) {
      const std::string name = stem + (up == UpAxis::kY ? "-y" : "-z");
      // The OBJ names its material file by plain name, so the .mtl must lie beside it under
      // exactly that name, and both must be written before the comparison reads them.
      test_support::WriteFile(dir / (name + ".obj"), WriteObj(object, up, stem + ".tsl", name + ".mtl"));
      test_support::WriteFile(dir / (name + ".mtl"), WriteMtl(object, stem + ".tsl"));
      ExpectSameAsImport(dir / (name + ".obj"));
    }
    read++;
  }
  EXPECT_GT(read, 0) << "no objects in " << RETRACE_SHOW_DIR;
}

TEST(OwnReadersMatchTheImport, SolidsAsTheLibrarysExporterWritesThem) {
  test_support::TempDir dir;
  const std::vector<std::pair<std::string, solids::Solid>> shapes = {
      {"cube", solids::Cube(50)}, {"tetrahedron", solids::Tetrahedron(40)}, {"sphere", solids::Sphere(100, 9, 14)}};
  // The first of each pair is the format name handed to the exporter, the second the file
  // extension by which ReadOwn picks its reader; "gltf2" and ".gltf" show why one cannot be made
  // from the other.
  const std::vector<std::pair<std::string, std::string>> formats = {{"obj", ".obj"}, {"gltf2", ".gltf"}, {"glb2", ".glb"}};
  for (const auto& [shape, solid] : shapes) {
    for (const auto& [format, ext] : formats) {
      for (bool coloured : {false, true}) {
        // Shape, paint and extension are all part of the name, so the 3 x 3 x 2 = 18 models can
        // share one folder without one overwriting another.
        const fs::path file = dir / (shape + (coloured ? "-paint" : "-plain") + ext);
        std::optional<std::array<float, 3>> colour;
        if (coloured) colour = std::array<float, 3>{0.8f, 0.3f, 0.1f};
        ASSERT_TRUE(solids::Export(solid, format, file, colour)) << file;
        ExpectSameAsImport(file);
      }
    }
  }
}

TEST(OwnReadersMatchTheImport, HandWrittenObjs) {
  // Four vertices, which the cases number 1 to 4. A vertex added after it is number 5, and lines
  // put before it move line numbers but no vertex numbers.
  const std::string square = "v 0 0 0\nv 10 0 0\nv 10 10 0\nv 0 10 0\n";
  struct Case {
    const char* name;
    std::string obj;
    std::string mtl;  // written as m.mtl when not empty
  };
  // Negative corner numbers count back from the vertices given so far: after the square, -4 -3 -2
  // are vertices 1 2 3, and once one more vertex has followed, -1 is vertex 5. Among the numbers,
  // 16777217 is 2^24 + 1, the first whole number a float cannot hold, so both readers have to
  // round alike. The expected results are not written down here; the import library's mesh is the
  // measure.
  const std::vector<Case> cases = {
      {"quads and a pentagon", square + "v 5 15 0\nf 1 2 3 4\nf 4 3 5\nf 1 2 3 5 4\n", ""},
      {"negative and v/vt/vn numbers", square + "vt 0 0\nvn 0 0 1\nf -4/1/1 -3/1/1 -2/1/1\nv 20 20 20\nf 1//1 -1//1 3//1\nf 2/1 3/1 4/1\n", ""},
      {"points keep vertices no face uses", square + "v 7 7 7\np 5 1\nf 1 2 3\np 4\nf 1\n", ""},
      {"lines count in the face numbers", square + "l 1 2 3\nf 1 2 3\nf 1 2\nl 4 1\nf 1 3 4\n", ""},
      {"a material file that is missing", "# head\nmtllib sub/gone.mtl\n" + square + "usemtl a\nf 1 2 3\nusemtl b\nf 1 3 4\n", ""},
      {"materials, undefined ones, None, one without Kd",
       "mtllib m.mtl\n" + square + "f 1 2 3\nusemtl zz top\nf 1 3 4\nusemtl red\nf 2 3 4\nusemtl None\nf 4 3 2\nusemtl grey\nf 3 2 1\n",
       "newmtl red\nKd 0.9 0.1 0.2\n\tKa 1 1 1\nnewmtl grey\n"},
      {"vertex colours", "v 0 0 0 1 0 0\nv 10 0 0 0 1 0\nv 10 10 0 0 0 1\nv 0 10 0 1 1 1\nf 1 2 3 4\nf 1 3 4\n", ""},
      {"the library's numbers", "v 0.1 1.1 1e-3\nv 123456.789 -0.000001 7.25E+2\nv 16777217 1.00000005960464477539 1234567.8901234567\n"
                                "v 0 0 2,5\nv 1 2 3\nf 1 2 3\nf 3 4 5\n", ""},
      {"byte order mark, CRLF, continued lines", "\xEF\xBB\xBFmtllib m.mtl\r\nv 0 0 \\\r\n0\r\nv 10 0 0\r\nv 0 10 0\r\nusemtl red\r\nf 1 2 \\\n3\r\n",
       "newmtl red\r\nKd 1 0 0\r\n"},
      {"objects and groups in the library's order",
       "mtllib m.mtl\n" + square + "o A\nusemtl a\nf 1 2 3\no B\nf 2 3 4\no A\nf 1 3 4\nusemtl b\nf 4 3 2\ng G\nf 1 2 4\ng G\nf 2 1 4\ng H\nusemtl a\nf 3 1 2\n",
       "newmtl a\nKd 1 0 0\nnewmtl b\nKd 0 1 0\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case has a folder of its own, so an m.mtl from one case cannot be picked up by a later
    // one that has none.
    test_support::TempDir dir;
    test_support::WriteFile(dir / "model.obj", c.obj);
    if (!c.mtl.empty()) test_support::WriteFile(dir / "m.mtl", c.mtl);
    ExpectSameAsImport(dir / "model.obj");
  }
}

TEST(OwnReadersMatchTheImport, HandWrittenGltfs) {
  struct Case {
    const char* name;
    // Edits a fresh SmallGltf in place, so a case states just what differs from the plain square
    // and cannot affect the next one.
    std::function<void(SmallGltf&)> change;
  };
  // The primitive has no "mode" at first, which glTF reads as separate triangles: the six indices
  // then make 6 / 3 = 2 faces. As a strip or a fan they make 6 - 2 = 4, and the fan's last two
  // repeat corner 0, so both readers must also treat such flat triangles alike. Without indices
  // the count is lowered to 3, because four corners are no whole number of triangles.
  const std::vector<Case> cases = {
      {"triangles", [](SmallGltf&) {}},
      {"a strip", [](SmallGltf& g) { g.Primitive()["mode"] = 5; }},
      {"a fan", [](SmallGltf& g) { g.Primitive()["mode"] = 6; }},
      {"no indices", [](SmallGltf& g) { g.Primitive().erase("indices"); g.doc["accessors"][0]["count"] = 3; }},
      {"byte vertex colours", [](SmallGltf& g) { g.Primitive()["attributes"]["COLOR_0"] = 2; }},
      {"float vertex colours by a stride",
       [](SmallGltf& g) {
         // The positions read again as colours, 12 bytes apart within a 48-byte view.
         g.doc["accessors"].push_back({{"bufferView", 0}, {"componentType", 5126}, {"count", 4}, {"type", "VEC3"}});
         // The accessor just added is number 3, behind the three that SmallGltf starts with.
         // Positions read as colours hold values up to 10, so the readers must also agree on
         // colours above 1.
         g.Primitive()["attributes"]["COLOR_0"] = 3;
       }},
      {"a named material, its colour white by default",
       [](SmallGltf& g) { g.doc["materials"] = {{{"name", "paint"}}}; g.Primitive()["material"] = 0; }},
      {"named and unnamed materials with base colours",
       [](SmallGltf& g) {
         // The first material has no name on purpose, so the name each reader gives to an unnamed
         // material is compared as well.
         g.doc["materials"] = {{{"pbrMetallicRoughness", {{"baseColorFactor", {0.5, 0.25, 0.125, 1}}}}},
                               {{"name", "red"}, {"pbrMetallicRoughness", {{"baseColorFactor", {0.9, 0.1, 0.1, 1}}}}}};
         // This must be a copy and not a reference: the push_back below may move the array's
         // elements, and the two primitives need different materials and modes.
         json second = g.Primitive();
         g.Primitive()["material"] = 0;
         second["material"] = 1;
         second["mode"] = 6;
         g.doc["meshes"][0]["primitives"].push_back(second);
       }},
      {"placements: translation, rotation, scale, a matrix, children",
       [](SmallGltf& g) {
         // Node 0 holds 1 and 2, and node 2 holds 3. The mesh hangs on 0, 1 and 3, so it is placed
         // three times, and node 3 takes the transforms of 0 and 2 before its own. The rotation is
         // a unit quaternion (0.01 + 0.04 + 0.09 + 0.86 = 1), and the matrix is stored by columns,
         // with its translation 7 8 9 at the end. Uneven scale above a turned child gives a shear,
         // so whole matrices have to be multiplied through.
         g.doc["nodes"] = {{{"mesh", 0}, {"translation", {1, 2, 3}}, {"rotation", {0.1, 0.2, 0.3, 0.927361849549570}}, {"scale", {2, 3, 0.5}}, {"children", {1, 2}}},
                           {{"mesh", 0}, {"matrix", {1, 0, 0, 0, 0, 0.6, 0.8, 0, 0, -0.8, 0.6, 0, 7, 8, 9, 1}}},
                           {{"children", {3}}, {"rotation", {0, 0.7071068, 0, 0.7071068}}},
                           {{"mesh", 0}, {"translation", {-5, 0, 0}}}};
       }},
      {"several roots", [](SmallGltf& g) { g.doc["nodes"] = {{{"mesh", 0}}, {{"mesh", 0}, {"scale", {1, 2, 1}}}}; g.doc["scenes"][0]["nodes"] = {1, 0}; }},
      {"scenes without a default", [](SmallGltf& g) { g.doc.erase("scene"); }},
      {"points, then lines, then triangles",
       [](SmallGltf& g) {
         // Both are copies taken while the original is still in place; the assignment below then
         // builds its new array from them before it replaces the old one.
         json points = g.Primitive(), lines = g.Primitive();
         points["mode"] = 0;
         lines["mode"] = 3;
         g.doc["meshes"][0]["primitives"] = {points, lines, g.Primitive()};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SmallGltf g;
    c.change(g);
    test_support::TempDir dir;
    // The same changed document is read three times: with its buffer as a data uri, inside a GLB,
    // and in a file beside it. A fault in one way of finding the buffer thus shows apart from a
    // fault in reading the mesh.
    test_support::WriteFile(dir / "model.gltf", g.Embedded());
    ExpectSameAsImport(dir / "model.gltf");
    const auto glb = g.Glb();
    test_support::WriteFile(dir / "model.glb", std::string(glb.begin(), glb.end()));
    ExpectSameAsImport(dir / "model.glb");
    // apart.bin is the one companion file in this test, and it must be in place before the
    // comparison, which makes both readers look for it.
    test_support::WriteFile(dir / "apart.gltf", g.Naming("apart.bin"));
    test_support::WriteFile(dir / "apart.bin", std::string(g.buffer.begin(), g.buffer.end()));
    ExpectSameAsImport(dir / "apart.gltf");
  }
}


// --- where the import library's result is a fault, and the readers give the sound one ---

SourceMesh Obj(const std::string& text, Findings& notes, const std::map<std::string, std::string>& files = {}) {
  // Gives the reader its companion files from a map in memory; with the default empty map each
  // name is answered as missing. The map is held by reference, which is enough because the reading
  // is finished before this call returns.
  return ReadObjModel(Bytes(text), [&](const std::string& name) -> std::optional<std::vector<std::uint8_t>> {
    const auto it = files.find(name);
    if (it == files.end()) return std::nullopt;
    return Bytes(it->second);
  }, notes);
}

TEST(OwnObjReader, GivesTheSoundResultWhereTheLibraryErrs) {
  const std::string tri = "v 0 0 0\nv 10 0 0\nv 0 10 0\n";
  Findings notes;
  // The library drops an indented vertex, so that the face takes the wrong corners.
  SourceMesh m = Obj("v 0 0 0\n  v 10 0 0\n\tv 0 10 0\nf 1 2 3\n", notes);
  EXPECT_EQ(m.vertices, (std::vector<Point3>{{0, 0, 0}, {10, 0, 0}, {0, 10, 0}}));
  // Faces before the first usemtl of a file with no material library have no material
  // (the library gives them the first usemtl's).
  m = Obj(tri + "f 1 2 3\nusemtl red\nf 1 3 2\n", notes);
  // A material of -1 stands for a face without one.
  EXPECT_EQ(m.faces[0].material, -1);
  // The checked access matters here: were the face's material -1, the cast would make it a huge
  // index, and at() throws on that where plain indexing would read outside the list.
  EXPECT_EQ(m.materials.at(static_cast<std::size_t>(m.faces[1].material)).name, "red");
  // Kd with one value is grey (the library makes it red), with a trailing blank it is
  // read (the library refuses the file); a number may start with its point.
  m = Obj("mtllib m.mtl\nv .5 0 0\nv 10 0 0\nv 0 10 0\nusemtl a\nf 1 2 3\nusemtl b\nf 3 2 1\n", notes,
          {{"m.mtl", "newmtl a\nKd 0.5\nnewmtl b\nKd 0.1 0.2 0.3 \n"}});
  EXPECT_EQ(m.vertices[0], (Point3{0.5, 0, 0}));
  // One value stands for all three channels. 0.5 is exact as a float and as a double, so it needs
  // no cast, unlike the values of the next line.
  EXPECT_EQ(m.materials.at(0).colour, (Colour{0.5, 0.5, 0.5}));
  // The expected values go through float first, because double(0.1f) and 0.1 are different doubles
  // and the comparison is exact.
  EXPECT_EQ(m.materials.at(1).colour, (Colour{double(0.1f), double(0.2f), double(0.3f)}));
  // The notes gather over the three reads above, so this one check covers them all. It has to stay
  // before the next read, which adds a warning.
  EXPECT_TRUE(notes.All().empty()) << Describe(notes);
  // Colours on some vertices only: the library shifts them onto the wrong vertices and
  // reads past its list.
  m = Obj("v 0 0 0\nv 10 0 0 0 1 0\nv 0 10 0 0 0 1\nf 1 2 3\n", notes);
  // Vertex 1 has no colour while 2 and 3 have one, so the face must stay uncoloured and not take a
  // mean of the two that are given.
  EXPECT_FALSE(m.faces[0].colour);
  EXPECT_TRUE(formats_test::Has(notes, Finding::Kind::kWarning, "", "only some vertices have colours")) << Describe(notes);
}

// Where the import library reads a valid file wrongly, the own reader (which the tool
// and the page both use) reads it as the format has it.
TEST(OwnObjReader, ReadsWhatTheLibraryGetsWrong) {
  const auto files = [](const std::string& name) -> std::optional<std::vector<std::uint8_t>> {
    if (name == "c.mtl") return Bytes("newmtl blue-ish\nKd 0.1 0.2 0.9\n");
    return std::nullopt;
  };
  Findings notes;
  // Numbers without a whole part, with signed exponents.
  SourceMesh m = ReadObjModel(Bytes("v .5 -.7e+2 .8e-1\nv 1 0 0\nv 0 1 0\nf 1 2 3\n"), files, notes);
  EXPECT_DOUBLE_EQ(m.vertices[0][0], 0.5);
  EXPECT_DOUBLE_EQ(m.vertices[0][1], -70);
  // 0.08 has no exact binary form, so a small tolerance is allowed, while 0.5 and -70 above are
  // exact.
  EXPECT_NEAR(m.vertices[0][2], 0.08, 1e-7);
  // A fourth number weights rational curves only: a polygon's corner is not divided by it.
  m = ReadObjModel(Bytes("v 2 4 6 2\nv 1 0 0 0.5\nv 0 1 0\nf 1 2 3\n"), files, notes);
  // Dividing by the fourth number would give 1 2 3 here, and 2 0 0 for the second vertex with its
  // 0.5.
  EXPECT_EQ(m.vertices[0], (Point3{2, 4, 6}));
  EXPECT_EQ(m.vertices[1], (Point3{1, 0, 0}));
  // One mtllib line naming three files: the third, which is at hand, gives its colours,
  // and each missing one is named once.
  m = ReadObjModel(Bytes("mtllib a.mtl b.mtl c.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl blue-ish\nf 1 2 3\n"), files, notes);
  // Fatal when it fails, since the next line reads through the optional.
  ASSERT_TRUE(m.materials.at(0).colour);
  EXPECT_EQ(*m.materials.at(0).colour, (Colour{double(0.1f), double(0.2f), double(0.9f)}));
  EXPECT_TRUE(formats_test::Has(notes, Finding::Kind::kWarning, "line 1", "material file 'a.mtl' cannot be read")) << Describe(notes);
  EXPECT_TRUE(formats_test::Has(notes, Finding::Kind::kWarning, "line 1", "material file 'b.mtl' cannot be read")) << Describe(notes);
  // The count takes in the two earlier reads with the same notes, so it also shows that the bare
  // numbers and fourth values gave no warning, and that c.mtl gave none.
  EXPECT_EQ(notes.All().size(), 2u) << Describe(notes);
}

// PLY's faces and triangle strips, ASCII and binary: a strip of n corners is n - 2
// triangles all facing one way, -1 starts a new strip, a repeated corner joins strips.
TEST(OwnPlyReader, ReadsEveryFaceAndStrip) {
  const std::string head = "ply\nformat ascii 1.0\ncomment made by hand\nelement vertex 6\nproperty float x\nproperty float y\nproperty float z\n"
                           "property uchar red\nproperty uchar green\nproperty uchar blue\n";
  // Two columns of points at x 0 and 100, rising in steps of 100, so that the corners 0 to 5 in
  // order run as a zigzag strip. All six are red, which makes the colour of a face made from them
  // red as well.
  const std::string six = "0 0 0 255 0 0\n100 0 0 255 0 0\n0 100 0 255 0 0\n100 100 0 255 0 0\n0 200 0 255 0 0\n100 200 0 255 0 0\n";
  // The binary twin of a strip file: big-endian floats and int indices.
  auto big_endian = [] {
    // The header lines end in CRLF and the binary data starts right after the last line feed; a
    // reader that took that line feed for data would be off by one byte in each number that
    // follows.
    std::string b = "ply\r\nformat binary_big_endian 1.0\r\nelement vertex 4\r\nproperty float x\r\nproperty float y\r\nproperty float z\r\n"
                    "element tristrips 1\r\nproperty list uchar int vertex_indices\r\nend_header\r\n";
    auto put = [&](const void* p, std::size_t n) {
      const auto* bytes = static_cast<const unsigned char*>(p);
      // Writes a value's bytes from last to first, which turns a little-endian machine's order
      // into the big-endian one the header promises.
      for (std::size_t i = n; i-- > 0;) b += static_cast<char>(bytes[i]);
    };
    const float v[4][3] = {{0, 0, 0}, {100, 0, 0}, {0, 100, 0}, {100, 100, 0}};
    for (const auto& p : v) for (float c : p) put(&c, 4);
    // The list's length is a uchar, so it takes one byte, while the four corner numbers after it
    // are ints of four bytes.
    b += static_cast<char>(4);
    for (int i : {0, 1, 2, 3}) put(&i, 4);
    return b;
  };
  struct Case {
    const char* name;
    std::string file;
    std::size_t faces;
  };
  // In the third case the leading 9 counts the -1 too: two strips of four corners give 2 + 2 = 4
  // faces. In the fourth, ten corners make eight windows of three, and 2 3 3, 3 3 2, 3 2 2 and 2 2
  // 3 repeat a corner and are dropped, which leaves 4.
  const std::vector<Case> cases = {
      {"faces", head + "element face 2\nproperty list uchar int vertex_indices\nend_header\n" + six + "3 0 1 2\n4 2 3 5 4\n", 2},
      {"one strip", head + "element tristrips 1\nproperty list int int vertex_indices\nend_header\n" + six + "6 0 1 2 3 4 5\n", 4},
      {"strips after -1", head + "element tristrips 1\nproperty list int int vertex_indices\nend_header\n" + six + "9 0 1 2 3 -1 2 3 4 5\n", 4},
      {"strips joined by a repeated corner", head + "element tristrips 1\nproperty list int int vertex_indices\nend_header\n" + six +
                                                  "10 0 1 2 3 3 2 2 3 4 5\n", 4},
      {"binary, big-endian", big_endian(), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Findings notes;
    const SourceMesh m = ReadPlyModel(Bytes(c.file), notes);
    ASSERT_EQ(m.faces.size(), c.faces);
    // Every triangle faces +z, as the first does.
    for (const SourceFace& f : m.faces) {
      // The z of the cross product is positive when the corners run counter-clockwise seen from
      // +z. 0 1 2 gives 100 x 100 = 10000, but 1 2 3 in plain strip order gives -10000, so a
      // reader that did not turn every second triangle would fail here. Three corners are enough
      // for the flat quad as well.
      const Point3 a = m.vertices[f.corners[0]], b = m.vertices[f.corners[1]], d = m.vertices[f.corners[2]];
      EXPECT_GT(Cross(Sub(b, a), Sub(d, a))[2], 0) << "face " << f.number;
    }
    // The binary file declares no colours, so the check runs just for files whose header names a
    // red property. A uchar of 255 is expected as 1.
    if (c.file.find("red") != std::string::npos) {
      ASSERT_TRUE(m.faces[0].colour);
      EXPECT_EQ(*m.faces[0].colour, (Colour{1, 0, 0}));
    }
  }
}

TEST(OwnPlyReader, RefusesBrokenFilesWithTheirPlace) {
  // Leaves out end_header, so each case can add its own elements. The vertices are numbered 0 to
  // 2, while the messages count faces and corners from 1: the third corner, holding 7, is "corner
  // 3 is vertex 7".
  const std::string head = "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\nproperty float z\n";
  // 1e30 fits no integer type, and converting such a value is undefined in C++, so it has to be
  // refused while it is still a floating-point number. The last case claims 4000000000 vertices of
  // 12 bytes, some 48 GB, in a file that ends with its header; the count must be held against the
  // file's size before room is made for it.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"ply\nformat ascii 1.0\nelement vertex 3\n", "no end_header"},
      {"ply\nformat text 1.0\nend_header\n", "'text' is not a PLY format"},
      {head + "element face 1\nproperty list uchar int vertex_indices\nend_header\n0 0 0\n1 0 0\n0 1 0\n3 0 1 7\n",
       "face 1: corner 3 is vertex 7, and the file has 3 vertices"},
      {head + "element face 1\nproperty list uchar int vertex_indices\nend_header\n0 0 0\n1 0 0\n0 1 0\n3 0 1\n", "the PLY file ends inside face 1"},
      {head + "element face 1\nproperty list uchar int vertex_indices\nend_header\n0 nan 0\n1 0 0\n0 1 0\n3 0 1 2\n",
       "face 1: corner 1: its y is NaN (not a number)"},
      {head + "element face 1\nproperty list uchar int vertex_indices\nend_header\n0 0 0\n1 0 0\n0 1 0\n3 0 1 1e30\n",
       "face 1: corner 3 is no vertex number, and the file has 3 vertices"},
      {head + "element face 1\nproperty list uchar int vertex_indices\nend_header\n0 0 0\n1 0 0\n0 1 0\n1e30 0 1 2\n",
       "face 1 has a list of"},
      {"ply\nformat binary_little_endian 1.0\nelement vertex 4000000000\nproperty float x\nproperty float y\nproperty float z\nend_header\n",
       "vertex element counts 4000000000, more than the file holds"},
  };
  for (const auto& [file, message] : cases) {
    Findings notes;
    try {
      ReadPlyModel(Bytes(file), notes);
      // Reached just when the reader did not throw. The failure is not fatal, so the remaining
      // cases still run; an exception of another type than DataError is not caught here and fails
      // the test.
      ADD_FAILURE() << "read: " << file;
    } catch (const DataError& e) {
      EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
    }
  }
}

// A textured model's faces take the colour of the texture under them, whichever reader
// reads it: two quads mapped on a picture's red left half and blue right half, as an OBJ
// with a picture beside it and as a GLB that holds its picture.
TEST(Textures, AFaceTakesTheMeanColourOfItsTextureUnderIt) {
  const fs::path dir = fs::path(RETRACE_DATA_FIXTURES) / "textured";
  struct Case {
    const char* name;
    std::function<SourceMesh(Findings&)> read;
  };
  // Reads each file both through ImportModel and through the library, and puts all four results to
  // the same checks. The functions hold `dir` by reference and are used within this test.
  const std::vector<Case> cases = {
      {"OBJ, own reader", [&](Findings& n) { return ImportModel(dir / "quads.obj", n); }},
      {"GLB, own reader", [&](Findings& n) { return ImportModel(dir / "quads.glb", n); }},
      {"OBJ, import library", [&](Findings& n) { return ImportModelWithLibrary(dir / "quads.obj", n); }},
      {"GLB with its picture inside, import library", [&](Findings& n) { return ImportModelWithLibrary(dir / "quads.glb", n); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Findings notes;
    const SourceMesh mesh = c.read(notes);
    EXPECT_TRUE(notes.All().empty()) << Describe(notes);
    ASSERT_FALSE(mesh.faces.empty());
    const TslObject object = ConvertMeshToTsl(mesh, {}).object;
    std::set<int> left, right;  // the ramps of the quads at x 0..1 and x 2..3
    // Polygon f of the object is taken to be face f of the mesh, so this loop relies on
    // ConvertMeshToTsl keeping the number and the order of the faces. The limit of 1.5 lies in the
    // gap between the two quads, so one corner is enough to tell the side.
    for (std::size_t f = 0; f < mesh.faces.size(); f++) {
      ASSERT_TRUE(mesh.faces[f].texture_colour) << "face " << f;
      (mesh.vertices[mesh.faces[f].corners[0]][0] < 1.5 ? left : right).insert(object.polygons[f].ramp);
    }
    // A set with one ramp in it shows two things: there was at least one face on this side, and
    // all of them got the same colour.
    EXPECT_EQ(left, (std::set<int>{2})) << "the red half";
    EXPECT_EQ(right, (std::set<int>{12})) << "the blue half";
    // With textures switched off the same mesh must fall back to its material's colour, which
    // shows that the ramps above came from the picture.
    MeshToTslOptions plain;
    plain.textures = false;
    for (const TslPolygon& p : ConvertMeshToTsl(mesh, plain).object.polygons) EXPECT_EQ(p.ramp, 15) << "the white material";
  }
}

// A texture that cannot be had leaves the material's colour, with one note.
TEST(Textures, AMissingTextureLeavesTheMaterialsColour) {
  const std::string obj = "mtllib m.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 0 1\nusemtl paint\nf 1/1 2/2 3/3\n";
  const auto files = [](const std::string& name) -> std::optional<std::vector<std::uint8_t>> {
    if (name == "m.mtl") return Bytes("newmtl paint\nKd 0 0.8 0\nmap_Kd gone.png\n");
    if (name == "bad.png") return Bytes("not a picture");
    return std::nullopt;
  };
  // A decoder reports a picture it cannot read by throwing DataError. This one refuses whatever it
  // is given, so no texture colour can come from it.
  const PictureDecoder refuse = [](std::span<const std::uint8_t>) -> SourcePicture { throw DataError("not a picture"); };
  Findings notes;
  const SourceMesh m = ReadObjModel(Bytes(obj), files, notes, refuse);
  EXPECT_FALSE(m.faces[0].texture_colour);
  EXPECT_TRUE(formats_test::Has(notes, Finding::Kind::kWarning, "", "texture 'gone.png' cannot be read, so its faces take their material's colour"))
      << Describe(notes);
}

TEST(OwnObjReader, LooksCompanionsUpByPlainNameOnly) {
  Findings notes;
  std::vector<std::string> asked;
  const SourceMesh m = ReadObjModel(Bytes("mtllib ../../secret/m.mtl\nmtllib C:\\models\\n.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl a\nf 1 2 3\n"),
                                    [&](const std::string& name) -> std::optional<std::vector<std::uint8_t>> {
                                      asked.push_back(name);
                                      if (name == "m.mtl") return Bytes("newmtl a\nKd 1 0 0\n");
                                      return std::nullopt;
                                    },
                                    notes);
  // The exact list shows three things: folders are cut off at forward and backward slashes alike,
  // so no path reaches the caller's lookup; each file is asked for once; and the order is that of
  // the lines.
  EXPECT_EQ(asked, (std::vector<std::string>{"m.mtl", "n.mtl"}));
  ASSERT_EQ(notes.All().size(), 1u) << Describe(notes);
  EXPECT_TRUE(formats_test::Has(notes, Finding::Kind::kWarning, "line 2", "material file 'n.mtl' cannot be read")) << Describe(notes);
  // The file that was read gives its colours, whatever became of the other.
  ASSERT_TRUE(m.materials.at(0).colour);
  EXPECT_EQ(*m.materials.at(0).colour, (Colour{1, 0, 0}));
}

TEST(OwnGltfReader, LooksBuffersUpByPlainNameOnly) {
  SmallGltf g;
  std::vector<std::string> asked;
  Findings notes;
  const std::string text = g.Naming("../../elsewhere/my%20data.bin");
  const SourceMesh m = ReadGltfModel(Bytes(text), [&](const std::string& name) -> std::optional<std::vector<std::uint8_t>> {
    asked.push_back(name);
    if (name == "my data.bin") return g.buffer;
    return std::nullopt;
  }, notes);
  // The plain name is tried first as it is written, since a file may really have %20 in its name,
  // and then with the escape decoded. Here the first lookup finds nothing and the second gives the
  // buffer.
  EXPECT_EQ(asked, (std::vector<std::string>{"my%20data.bin", "my data.bin"}));
  EXPECT_EQ(m.faces.size(), 2u);
}

TEST(OwnGltfReader, ReadsAFileWithNoScenesByItsRootNodes) {
  // The library refuses a file without scenes; its root nodes are the model.
  SmallGltf g;
  g.doc.erase("scene");
  g.doc.erase("scenes");
  // Node 1 is named as a child, so node 0 is the one root, and the mesh takes the shift of 5 from
  // it. Were node 1 read as a root too, its corners would come a second time, unmoved, and the
  // count of 4 below would be 8.
  g.doc["nodes"] = {{{"children", {1}}, {"translation", {0, 0, 5}}}, {{"mesh", 0}}};
  Findings notes;
  // No companion lookup is supplied, because the data uri already holds the buffer.
  const SourceMesh m = ReadGltfModel(Bytes(g.Embedded()), {}, notes);
  ASSERT_EQ(m.vertices.size(), 4u);
  EXPECT_EQ(m.vertices[0], (Point3{0, 0, 5}));
}

// --- refusals ---------------------------------------------------------------------------

TEST(OwnReaders, RefuseBrokenAndHostileFiles) {
  struct Case {
    const char* name;
    // Builds the file when its case runs. `gltf` below says which reader gets the bytes, as
    // nothing is written to disk and there is no extension to go by.
    std::function<std::vector<std::uint8_t>()> file;
    bool gltf;
    const char* message;  // a part of the DataError's text
  };
  // Turns an edit of SmallGltf into a file builder. The inner function keeps its own copy of
  // `change`, because it is called long after this one has returned and its parameter is gone.
  auto gltf = [](std::function<void(SmallGltf&)> change) {
    return [change]() {
      SmallGltf g;
      change(g);
      return Bytes(g.Embedded());
    };
  };
  // Several limits follow from SmallGltf's sizes. Five positions need 60 bytes of a 48-byte view;
  // a second view of 29 bytes ends at 48 + 29 = 77, one past the buffer's 76. The indices start 0
  // 1 3, so with three vertices the one at place 2, counted from 0, is too high. The huge count
  // times two bytes does not fit in 64 bits, so a check by plain multiplication cannot be relied
  // on. In the OBJ, -3 after two vertices gives 2 + 1 - 3 = 0, before the first.
  const std::vector<Case> cases = {
      {"obj: no faces", [] { return Bytes("v 0 0 0\nv 1 0 0\nl 1 2\n"); }, false, "the model has no faces"},
      {"obj: a face past the vertices", [] { return Bytes("v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 4\n"); }, false, "line 4: corner 3 of the face is vertex 4, and the file has 3 vertices"},
      {"obj: relative number before the first vertex", [] { return Bytes("v 0 0 0\nv 1 0 0\nf -1 -2 -3\n"); }, false,
       "line 3: corner 3 of the face is vertex -3, which counts back past the first vertex (2 are given before this line)"},
      {"obj: vertex number 0", [] { return Bytes("v 0 0 0\nv 1 0 0\nv 0 1 0\nf 0 1 2\n"); }, false, "line 4: '0' is not a vertex number"},
      {"obj: a vertex of two numbers", [] { return Bytes("v 0 0\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n"); }, false, "line 1: a vertex takes 3 numbers"},
      {"obj: not a number", [] { return Bytes("v 0 0 0\nv nan 0 0\nv 0 1 0\nf 1 2 3\n"); }, false,
       "line 4: corner 2 of the face is the vertex of line 2, whose x is NaN (not a number)"},
      {"obj: infinite", [] { return Bytes("v 0 0 0\nv 1 0 0\nv 0 -inf 0\nf 1 2 3\n"); }, false, "vertex of line 3, whose y is infinite"},
      {"gltf: bad JSON", [] { return Bytes("{\"asset\": {\"version\": \"2.0\"},"); }, true, "the glTF file is not valid JSON"},
      {"gltf: version 1", gltf([](SmallGltf& g) { g.doc["asset"]["version"] = "1.0"; }), true, "glTF version '1.0'"},
      {"gltf: no faces", gltf([](SmallGltf& g) { g.Primitive()["mode"] = 1; }), true, "the model has no faces"},
      {"gltf: index past the vertices", gltf([](SmallGltf& g) { g.doc["accessors"][0]["count"] = 3; }), true,
       "mesh 0 primitive 0: index 3 (number 2) is past its 3 vertices"},
      {"gltf: accessor past its bufferView", gltf([](SmallGltf& g) { g.doc["accessors"][0]["count"] = 5; }), true, "accessor 0 runs past the end of its bufferView"},
      {"gltf: accessor offset past its bufferView", gltf([](SmallGltf& g) { g.doc["accessors"][1]["byteOffset"] = 4000000000u; }), true,
       "accessor 1 runs past the end"},
      {"gltf: huge count", gltf([](SmallGltf& g) { g.doc["accessors"][1]["count"] = 0xFFFFFFFFFFFFFFFFull; }), true, "accessor 1 runs past the end"},
      {"gltf: bufferView past its buffer", gltf([](SmallGltf& g) { g.doc["bufferViews"][1]["byteLength"] = 29; }), true, "runs past the end of its buffer"},
      {"gltf: stride too small", gltf([](SmallGltf& g) { g.doc["bufferViews"][0]["byteStride"] = 4; }), true, "byteStride smaller"},
      {"gltf: missing accessor", gltf([](SmallGltf& g) { g.Primitive()["indices"] = 9; }), true, "names accessors 9, and the file has 3"},
      {"gltf: negative index", gltf([](SmallGltf& g) { g.Primitive()["indices"] = -1; }), true, "not a whole number"},
      {"gltf: sparse", gltf([](SmallGltf& g) { g.doc["accessors"][0]["sparse"] = {{"count", 1}}; }), true, "accessor 0 is sparse"},
      {"gltf: Draco", gltf([](SmallGltf& g) { g.Primitive()["extensions"] = {{"KHR_draco_mesh_compression", json::object()}}; }), true,
       "KHR_draco_mesh_compression"},
      {"gltf: positions of 32-bit whole numbers", gltf([](SmallGltf& g) { g.doc["accessors"][0]["componentType"] = 5125; }), true,
       "POSITION is not VEC3 of floats or of quantized whole numbers"},
      {"gltf: a node loop", gltf([](SmallGltf& g) { g.doc["nodes"] = {{{"mesh", 0}, {"children", {1}}}, {{"children", {0}}}}; }), true,
       "node 0 is placed twice"},
      {"gltf: a buffer by a folder path, not supplied",
       [] { return Bytes(SmallGltf().Naming("../../etc/passwd")); }, true, "buffer file 'passwd' cannot be read"},
      {"gltf: a data uri with bad base64", [] {
         json d = SmallGltf().doc;
         // The asterisk is outside the base64 alphabet. It has to be noticed before the length is
         // compared, because four characters could not make 76 bytes anyway and the message would
         // then be a different one.
         d["buffers"] = {{{"byteLength", 76}, {"uri", "data:application/octet-stream;base64,AAA*"}}};
         return Bytes(d.dump());
       }, true, "not base64"},
      {"gltf: a buffer shorter than its byteLength", [] {
         json d = SmallGltf().doc;
         // Four valid characters decode to three bytes, which is where the 3 in the expected
         // message comes from.
         d["buffers"] = {{{"byteLength", 76}, {"uri", "data:application/octet-stream;base64,AAAA"}}};
         return Bytes(d.dump());
       }, true, "buffer 0 holds 3 bytes, fewer than the 76"},
      {"glb: truncated", [] { auto b = SmallGltf().Glb(); b.resize(b.size() - 9); return b; }, true, "the GLB file is cut short"},
      {"glb: chunk past the end", [] {
         auto b = SmallGltf().Glb();
         // The length is stored with its lowest byte first, so these two bytes make it 65535, far
         // more than the few hundred bytes of the whole file.
         b[12] = 0xFF;  // the JSON chunk's length
         b[13] = 0xFF;
         return b;
       }, true, "runs past the end of the file"},
      {"glb: header only", [] { auto b = SmallGltf().Glb(); b.resize(8); return b; }, true, "ends inside its header"},
      {"glb: no binary chunk", [] {
         auto b = SmallGltf().Glb();
         // Two of the length's four bytes are enough as long as the JSON stays below 65536 bytes,
         // which holds for this small document.
         const std::uint32_t json_size = std::uint32_t(b[12]) | std::uint32_t(b[13]) << 8;
         // Keeps the 12-byte file header, the 8-byte chunk header and the JSON, and so ends the
         // file exactly where the binary chunk would begin.
         b.resize(20 + json_size);
         const std::uint32_t total = std::uint32_t(b.size());
         // Bytes 8 to 11 hold the file's total length. Without this correction the file would
         // claim more than it has and could be refused as cut short, before the question of the
         // buffer came up.
         std::memcpy(&b[8], &total, 4);
         return b;
       }, true, "buffer 0 has no uri, and no binary chunk"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Findings notes;
    const auto bytes = c.file();
    try {
      // Answers each name with nothing, so a case can get its data just from the bytes it hands
      // over.
      const CompanionFiles none = [](const std::string&) { return std::optional<std::vector<std::uint8_t>>(); };
      if (c.gltf) ReadGltfModel(bytes, none, notes);
      else ReadObjModel(bytes, none, notes);
      ADD_FAILURE() << "read without complaint";
    } catch (const DataError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

// The mesh as its faces' corner positions, each face turned to start at its least corner,
// so that two files of one model compare equal whatever their vertex order.
std::set<std::vector<Point3>> FacesByPosition(const SourceMesh& mesh) {
  // Being a set, it holds a face once however often the mesh repeats it, and it forgets the order
  // of the faces. Two equal results thus mean the same distinct faces, not the same number of
  // them.
  std::set<std::vector<Point3>> faces;
  for (const SourceFace& f : mesh.faces) {
    std::vector<Point3> corners;
    for (int c : f.corners) corners.push_back(mesh.vertices[std::size_t(c)]);
    // Turning keeps the direction in which the corners run, where sorting would make a flipped
    // face look equal. The corners (10,0,0) (0,10,0) (0,0,0) become (0,0,0) (10,0,0) (0,10,0).
    std::rotate(corners.begin(), std::min_element(corners.begin(), corners.end()), corners.end());
    faces.insert(corners);
  }
  return faces;
}

SourceMesh ReadGlb(const SmallGltf& g) {
  // The notes are dropped, so the tests that call this compare geometry alone. A DataError passes
  // through to the caller, which the damaged case at the end relies on.
  Findings notes;
  const CompanionFiles none = [](const std::string&) { return std::optional<std::vector<std::uint8_t>>(); };
  return ReadGltfModel(g.Glb(), none, notes);
}

// The buffer's `view` compressed by meshoptimizer's encoder, appended to the buffer; the
// view then names it by EXT_meshopt_compression and its own buffer becomes a fallback with
// no data, as a mesh packer writes it.
void Compress(SmallGltf& g, int view, const std::string& mode, std::size_t stride, std::size_t count) {
  // A reference into the document, good until the end of this function because the list of views
  // does not grow in between.
  json& v = g.doc["bufferViews"][view];
  const std::size_t from = v.value("byteOffset", 0), length = v["byteLength"];
  std::vector<unsigned char> packed;
  if (mode == "ATTRIBUTES") {
    // The encoder needs its room beforehand: the list is first made as long as the worst case and
    // then cut to the length the encoder returns.
    packed.resize(meshopt_encodeVertexBufferBound(count, stride));
    packed.resize(meshopt_encodeVertexBuffer(packed.data(), packed.size(), g.buffer.data() + from, count, stride));
  } else {
    std::vector<unsigned> indices;
    for (std::size_t i = 0; i < count; i++) {
      // The indices are stored as 16-bit numbers in a list of bytes, so they are copied out one by
      // one and widened to the type the encoder takes.
      std::uint16_t index;
      std::memcpy(&index, g.buffer.data() + from + 2 * i, 2);
      indices.push_back(index);
    }
    // The 4 is the number of vertices the indices may refer to, which are the square's corners.
    packed.resize(meshopt_encodeIndexBufferBound(count, 4));
    // The triangle encoder may turn a triangle to start at another corner, while the sequence form
    // keeps the order as given. That is one reason why the results are compared by FacesByPosition
    // and not by Same.
    packed.resize(mode == "TRIANGLES" ? meshopt_encodeIndexBuffer(packed.data(), packed.size(), indices.data(), count)
                                      : meshopt_encodeIndexSequence(packed.data(), packed.size(), indices.data(), count));
  }
  while (g.buffer.size() % 4 != 0) g.buffer.push_back(0);
  // Taken after the padding, so the compressed data starts on a multiple of four. In the plain
  // SmallGltf this is byte 76.
  const std::size_t at = g.buffer.size();
  g.buffer.insert(g.buffer.end(), packed.begin(), packed.end());
  // The plain bytes are gone: only the compressed copy holds them.
  std::fill(g.buffer.begin() + std::ptrdiff_t(from), g.buffer.begin() + std::ptrdiff_t(from + length), 0xEE);
  // The view's own byteOffset and byteLength stay as they were and give the size after decoding:
  // count x stride, such as 4 x 12 = 48 bytes. The compressed length stands just in the extension.
  v["extensions"]["EXT_meshopt_compression"] = {{"buffer", 0}, {"byteOffset", at}, {"byteLength", packed.size()},
                                                {"byteStride", stride}, {"count", count}, {"mode", mode}};
  // Replaces the whole list, so a second call for another view leaves one entry and not two.
  g.doc["extensionsRequired"] = {"EXT_meshopt_compression"};
}

// A quad's four corners as the mesh packers' quantized forms write them.
void QuantizedPositions(SmallGltf& g, int component, bool normalized, const std::vector<double>& values, double scale) {
  std::vector<std::uint8_t> bytes;
  for (double v : values) {
    // The values arrive already in the units of the stored type, so the cast changes no more than
    // the width: 10 is stored as 10, and 127 as 127.
    if (component == 5122) Append<std::int16_t>(bytes, {std::int16_t(v)});
    else Append<std::int8_t>(bytes, {std::int8_t(v)});
    // Each element of a quantized VEC3 is padded to 4 bytes.
    if (&v - values.data() == 2 || &v - values.data() == 5 || &v - values.data() == 8 || &v - values.data() == 11) {
      while (bytes.size() % 4 != 0) bytes.push_back(0);
    }
  }
  const std::size_t at = g.buffer.size();
  g.buffer.insert(g.buffer.end(), bytes.begin(), bytes.end());
  // There are four corners, so a quarter of the bytes is the distance between two of them: 32 / 4
  // = 8 for 16-bit values, where 6 are used, and 16 / 4 = 4 for 8-bit ones, where 3 are used.
  g.doc["bufferViews"].push_back({{"buffer", 0}, {"byteOffset", at}, {"byteLength", bytes.size()}, {"byteStride", bytes.size() / 4}});
  // Accessor 0 is replaced in place, so the primitive's POSITION entry need not change. The view
  // just added is the last one, hence the size less one; the old view 0 stays in the file without
  // a user.
  g.doc["accessors"][0] = {{"bufferView", g.doc["bufferViews"].size() - 1}, {"componentType", component},
                           {"normalized", normalized}, {"count", 4}, {"type", "VEC3"}};
  // Brings normalized values back to the square's size: 127 is read as 127 / 127 = 1, and the
  // scale of 10 makes it 10.
  g.doc["nodes"][0]["scale"] = {scale, scale, scale};
  g.doc["extensionsRequired"] = {"KHR_mesh_quantization"};
}

// What a mesh packer writes by default (quantized positions, meshopt compression) is read
// as the same model as its plain copy.
TEST(OwnReaders, ReadPackedGltfAsItsPlainCopy) {
  // The measure here is the same reader on the uncompressed file, not the import library.
  const SourceMesh plain = ReadGlb(SmallGltf());
  struct Case {
    std::string name;
    std::function<void(SmallGltf&)> pack;
  };
  // The numbers handed to Compress are the element size and count, and must multiply to the view's
  // length: 12 x 4 = 48 for the positions and 2 x 6 = 12 for the indices.
  const std::vector<Case> cases = {
      {"16-bit whole-number positions (KHR_mesh_quantization)",
       [](SmallGltf& g) { QuantizedPositions(g, 5122, false, {0, 0, 0, 10, 0, 0, 10, 10, 0, 0, 10, 0}, 1); }},
      {"normalized 8-bit positions with the node's scale",
       [](SmallGltf& g) { QuantizedPositions(g, 5120, true, {0, 0, 0, 127, 0, 0, 127, 127, 0, 0, 127, 0}, 10); }},
      {"meshopt-compressed positions and triangles",
       [](SmallGltf& g) { Compress(g, 0, "ATTRIBUTES", 12, 4); Compress(g, 1, "TRIANGLES", 2, 6); }},
      {"meshopt-compressed indices as a sequence", [](SmallGltf& g) { Compress(g, 1, "INDICES", 2, 6); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SmallGltf packed;
    c.pack(packed);
    const SourceMesh mesh = ReadGlb(packed);
    EXPECT_EQ(FacesByPosition(mesh), FacesByPosition(plain));
  }
  // Compressed data that is damaged is refused, never read as something else.
  SmallGltf damaged;
  Compress(damaged, 0, "ATTRIBUTES", 12, 4);
  // The compressed block is the last thing in the buffer, so cutting six bytes off the end cuts
  // into it. Its byteLength is lowered by the same six below; otherwise the block would run past
  // the buffer and be refused for that, before the decoder had looked at the data.
  damaged.buffer.resize(damaged.buffer.size() - 6);
  damaged.doc["bufferViews"][0]["extensions"]["EXT_meshopt_compression"]["byteLength"] =
      damaged.doc["bufferViews"][0]["extensions"]["EXT_meshopt_compression"]["byteLength"].get<int>() - 6;
  try {
    ReadGlb(damaged);
    ADD_FAILURE() << "read without complaint";
  } catch (const DataError& e) {
    EXPECT_NE(std::string(e.what()).find("cannot be decoded: it is damaged"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace rdata
