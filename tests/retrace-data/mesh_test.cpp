// Models read through the import library and converted to objects: axes, placement,
// colours, splitting, simplification and the convex hull, and the shapes they keep.
#include <gtest/gtest.h>

#include <set>

#include <cmath>

#include "tests/formats/test_data.h"
#include "tests/retrace-data/capped_tubes.h"
#include "tests/retrace-data/solids.h"
#include "tests/support/support.h"
#include "tools/retrace-data/mesh_to_tsl.h"
#include "tools/retrace-data/model_import.h"
#include "tools/retrace-data/ramps.h"
#include "tools/retrace-data/simplify.h"

namespace rdata {
namespace {

using formats_test::Describe;
using formats_test::Has;
using Kind = Finding::Kind;

// The model of an OBJ text (with material files beside it, when given).
SourceMesh Read(const std::string& text, Findings& notes, const std::vector<std::pair<std::string, std::string>>& files = {}) {
  // The folder lasts as long as this call, so the import has to finish reading inside it. Material
  // files are written first because the model names them relative to its own place.
  test_support::TempDir dir;
  test_support::WriteFile(dir / "model.obj", text);
  for (const auto& [name, content] : files) test_support::WriteFile(dir / name, content);
  return ImportModel(dir / "model.obj", notes);
}

// For tests that do not look at what the import reports: its findings are dropped here, and those
// in a conversion result come from the conversion alone.
SourceMesh Read(const std::string& text) {
  Findings notes;
  return Read(text, notes);
}

MeshToTslResult Convert(const std::string& text, const MeshToTslOptions& options = {}) { return ConvertMeshToTsl(Read(text), options); }

// The DataError message of converting `text`, or "" when it converts.
std::string ConvertError(const std::string& text, const MeshToTslOptions& options = {}) {
  try {
    // The result is thrown away, since the message is what matters. Exceptions of other types pass
    // through and fail the test.
    Convert(text, options);
  } catch (const DataError& e) {
    return e.what();
  }
  return "";
}

TEST(ModelRead, TakesPositionsFacesAndMaterialsInTheFilesOrder) {
  Findings notes;
  const SourceMesh m = Read(
      "\xEF\xBB\xBFmtllib m.mtl\r\n"  // a byte order mark and CRLF, as Notepad writes
      "v 1 2 3\r\nv -1.5e1 +2 0\r\nv 0 1 0\r\nv 5 5 5\r\n"
      "usemtl Red Paint\r\nf 1 2 3\r\n"
      "usemtl None\r\nf 1 3 4\r\n"  // Blender's name for no material
      "usemtl Red Paint\r\nf 4 3 2\r\n",
      notes, {{"m.mtl", "newmtl Red Paint\nKd 0.9 0.1 0.1\n"}});
  EXPECT_TRUE(notes.All().empty()) << Describe(notes);
  ASSERT_EQ(m.vertices.size(), 4u);
  EXPECT_EQ(m.vertices[0], (Point3{1, 2, 3}));
  EXPECT_EQ(m.vertices[1], (Point3{-15, 2, 0}));
  ASSERT_EQ(m.faces.size(), 3u);
  // OBJ counts vertices from 1 and the mesh from 0, so "f 1 2 3" becomes 0, 1, 2. `number` below
  // stays counted from 1, because messages show it to the user.
  EXPECT_EQ(m.faces[0].corners, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(m.faces[2].corners, (std::vector<int>{3, 2, 1}));
  EXPECT_EQ(m.faces[2].number, 3);
  // Stops the test before a -1, meaning no material, is used as an index in the next lines.
  ASSERT_GE(m.faces[0].material, 0);
  EXPECT_EQ(m.materials[static_cast<std::size_t>(m.faces[0].material)].name, "Red Paint");
  EXPECT_EQ(m.faces[1].material, -1);
  EXPECT_EQ(m.faces[2].material, m.faces[0].material);
  ASSERT_TRUE(m.materials[static_cast<std::size_t>(m.faces[0].material)].colour);
  EXPECT_NEAR((*m.materials[static_cast<std::size_t>(m.faces[0].material)].colour)[0], 0.9, 1e-6);
}

TEST(ModelRead, AMissingMaterialFileIsNamedOnceWithItsLine) {
  Findings notes;
  const SourceMesh m = Read("# made by hand\nmtllib gone.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl paint\nf 1 2 3\n", notes);
  ASSERT_EQ(notes.All().size(), 1u) << Describe(notes);
  EXPECT_TRUE(Has(notes, Kind::kWarning, "line 2", "material file 'gone.mtl' cannot be read")) << Describe(notes);
  EXPECT_EQ(notes.All()[0].what.find("/"), std::string::npos) << "the path is given once, by the caller";
  // The material itself is kept without a colour, so the conversion can still choose a ramp for
  // it.
  EXPECT_FALSE(m.materials.at(0).colour);
}

TEST(Ramps, NamesMapToRamps) {
  // Case, spaces, underscores, hyphens and the grey/gray spelling make no difference, and a
  // numeric ending such as ".002", which Blender adds to repeated names, is ignored.
  const std::vector<std::pair<const char*, int>> named = {
      {"ramp7", 7},       {"RAMP15", 15},     {"ramp3.002", 3},  {"red", 2},       {"Light_Grey", 1}, {"light-gray", 1},
      {"grey", 1},        {"Slate Blue", 6},  {"slate", 6},      {"dark grey", 9}, {"MidGray", 11},   {"red.001", 2},
      {"white", 15},      {"gold", 13},       {"flesh", 10},     {"pink", 14}};
  for (const auto& [name, ramp] : named) EXPECT_EQ(RampForName(name), ramp) << name;
  // Ramps run from 1 to 15, so 0 and 16 are refused. A name has to match as a whole: "redish" is
  // not red, and "ramp 1x" is not ramp 1.
  for (const char* name : {"ramp0", "ramp16", "ramp", "redish", "Material", "ramp 1x"}) EXPECT_FALSE(RampForName(name)) << name;
}

TEST(Ramps, EachMiddleColourIsNearestItsOwnRamp) {
  // If two ramps had the same middle colour, or one ramp's middle lay nearer to another's, a model
  // painted in that exact colour would come out in the wrong ramp.
  for (int r = 1; r <= 15; r++) EXPECT_EQ(NearestRamp(RampMiddle(r)), r);
  EXPECT_EQ(NearestRamp({0.8, 0.1, 0.1}), 2);
  EXPECT_EQ(NearestRamp({0.15, 0.15, 0.95}), 12);
  EXPECT_EQ(NearestRamp({0.05, 0.05, 0.05}), 9);
}

// The first vertex has three different coordinates, so that a swapped axis or a wrong sign shows
// in the result. With sides of 10 units the triangle also serves as the tiny model in the last
// test.
const char* kTriangle = "v 1 2 3\nv 11 2 3\nv 1 12 3\nf 1 2 3\n";

TEST(MeshConvert, TurnsTheAxesSoTheFrontViewFacesTheViewer) {
  MeshToTslOptions y_up;
  // With y up, (x, y, z) becomes (-x, z, y); with z up, (-x, -y, z). Both are pure rotations, so
  // faces keep their winding; changing one sign alone would turn every model inside out.
  EXPECT_EQ(Convert(kTriangle, y_up).object.vertices[0], (std::array<std::int16_t, 3>{-1, 3, 2}));
  MeshToTslOptions z_up;
  z_up.up = UpAxis::kZ;
  EXPECT_EQ(Convert(kTriangle, z_up).object.vertices[0], (std::array<std::int16_t, 3>{-1, -2, 3}));
  // The two functions must undo each other for either choice of axis, so a change to one needs the
  // matching change to the other.
  EXPECT_EQ(ShowToModelAxes(ModelToShowAxes({1, 2, 3}, UpAxis::kY), UpAxis::kY), (Point3{1, 2, 3}));
  EXPECT_EQ(ShowToModelAxes(ModelToShowAxes({1, 2, 3}, UpAxis::kZ), UpAxis::kZ), (Point3{1, 2, 3}));
}

TEST(MeshConvert, CentresAndScales) {
  // Bounding box x 0..2, y 0..4, z 10..10: centred, the corners lie at (+-1, +-2, 0).
  const std::string square = "v 0 0 10\nv 2 0 10\nv 2 4 10\nv 0 4 10\nf 1 2 3 4\n";
  MeshToTslOptions options;
  options.center = true;
  options.scale = 100;
  auto v = Convert(square, options).object.vertices;
  // The centre is (1, 2, 10), so the first corner lies at (-1, -2, 0). Turning the axes gives (1,
  // 0, -2), and the scale of 100 gives (100, 0, -200).
  EXPECT_EQ(v[0], (std::array<std::int16_t, 3>{100, 0, -200}));
  EXPECT_EQ(v[2], (std::array<std::int16_t, 3>{-100, 0, 200}));
  // Cleared so that `fit` alone sets the size.
  options.scale.reset();
  options.fit = 500;  // the corners lie sqrt(5) from the centre
  v = Convert(square, options).object.vertices;
  // 500 / sqrt(5) is about 223.6, so the corner (-1, 0, 2) comes to -223.6 and 447.2 before
  // rounding.
  EXPECT_EQ(v[2], (std::array<std::int16_t, 3>{-224, 0, 447}));
}

TEST(MeshConvert, RefusesCoordinatesBeyondSixteenBits) {
  // The OBJ's y becomes the show's z with its sign kept, so 32768 is one too many. The x of 32767
  // turns into -32767 and fits, which leaves vertex 3, counted from 1, as the one to name.
  EXPECT_EQ(ConvertError("v 0 0 0\nv 32767 0 0\nv 0 32768 0\nf 1 2 3\n"),
            "vertex 3: coordinate 32768.0 does not fit a signed 16-bit whole number (-32768 to 32767): use --scale or --fit");
  // -32768 fits; x is mirrored, so an OBJ x of 32768 is the show's -32768.
  EXPECT_EQ(ConvertError("v 0 0 0\nv 32768 0 0\nv 0 -32768 0\nf 1 2 3\n"), "");
}

TEST(MeshConvert, ColoursComeFromNamesMaterialsVertexColoursThenRampsInOrder) {
  // The same triangle six times, each with a different source for its ramp, so the polygons in the
  // result line up with the cases in order.
  const std::string text =
      "mtllib m.mtl\nv 0 0 0\nv 100 0 0\nv 0 100 0\n"
      "f 1 2 3\nusemtl ramp9\nf 1 2 3\nusemtl Paint\nf 1 2 3\nusemtl Shiny Metal\nf 1 2 3\n"
      "usemtl Unlisted\nf 1 2 3\nusemtl Other\nf 1 2 3\n";
  Findings notes;
  const SourceMesh mesh = Read(text, notes, {{"m.mtl", "newmtl Paint\nKd 1 1 1\nnewmtl Shiny Metal\nKd 0.9 0.7 0.1\n"}});
  MeshToTslOptions options;
  // Paint is white in the material file, a colour whose own ramp would not be 14, so a 14 in the
  // result can come just from this entry.
  options.material_ramps["Paint"] = 14;
  const auto result = ConvertMeshToTsl(mesh, options);
  std::vector<int> ramps;
  for (const auto& p : result.object.polygons) ramps.push_back(p.ramp);
  // No material: the first ramp in order; a ramp's name; --map before the colour; the
  // colour; two materials the file does not define: the next ramps in order.
  EXPECT_EQ(ramps, (std::vector<int>{1, 9, 14, 13, 2, 3}));
  EXPECT_TRUE(Has(result.notes, Kind::kWarning, "", "materials 'Unlisted' and 'Other' have no colour: ramps 2, 3 in order"))
      << Describe(result.notes);
  options.default_ramp = 4;
  // The default takes the place of the first ramp in order for faces without a material, such as
  // polygon 0.
  EXPECT_EQ(ConvertMeshToTsl(mesh, options).object.polygons[0].ramp, 4);

  // Vertex colours, where there is no material colour: the ramp nearest their mean.
  SourceMesh coloured = mesh;
  for (SourceFace& f : coloured.faces) {
    // The material is removed as well, because a material that gives a ramp by its name or colour
    // comes before the vertex colours.
    f.material = -1;
    f.colour = Colour{0.1, 0.1, 0.9};
  }
  EXPECT_EQ(ConvertMeshToTsl(coloured, {}).object.polygons[0].ramp, 12);
}

TEST(MeshConvert, KeepsCornerOrderAndStartsAwayFromCollinearCorners) {
  // Corners 1, 2, 3 on one line: the polygon starts at corner 2 instead, same winding.
  const auto result = Convert("v 0 0 0\nv 50 0 0\nv 100 0 0\nv 100 100 0\nv 0 100 0\nf 1 2 3 4 5\n");
  ASSERT_EQ(result.object.polygons.size(), 1u);
  EXPECT_EQ(result.object.polygons[0].corners, (std::vector<int>{1, 2, 3, 4, 0}));
  // Starting at another corner is not a split, so the count stays at zero and the polygon keeps
  // its five corners.
  EXPECT_EQ(result.split_faces, 0);
}

TEST(MeshConvert, SplitsWhatTheShowCannotDraw) {
  const std::string l = "v 0 0 0\nv 200 0 0\nv 200 100 0\nv 100 100 0\nv 100 300 0\nv 0 300 0\nf 1 2 3 4 5 6\n";
  const auto result = Convert(l);
  EXPECT_EQ(result.object.polygons.size(), 2u);
  EXPECT_EQ(result.split_faces, 1);
  EXPECT_TRUE(Has(result.notes, Kind::kWarning, "face 1", "face is concave: split into 2 polygons")) << Describe(result.notes);
  MeshToTslOptions refuse;
  refuse.split = false;
  EXPECT_EQ(ConvertError(l, refuse), "face 1: face is concave and --no-split is given");
}

// A face that crosses itself (as rounding can make one) is left out and named; the rest of
// the model is kept.
TEST(MeshConvert, LeavesOutFacesThatCrossThemselves) {
  const auto result = Convert("v 0 0 0\nv 100 100 0\nv 100 0 0\nv 0 60 0\nv 0 0 100\nf 1 2 3 4\nf 1 3 5\n");
  ASSERT_EQ(result.object.polygons.size(), 1u);
  EXPECT_EQ(result.object.polygons[0].corners.size(), 3u);
  EXPECT_EQ(result.dropped_faces, 1);
  EXPECT_TRUE(Has(result.notes, Kind::kWarning, "face 1", "face crosses itself, seen along its normal, so it cannot be split into polygons and is left out"))
      << Describe(result.notes);
  EXPECT_EQ(ConvertError("v 0 0 0\nv 100 100 0\nv 100 0 0\nv 0 60 0\nf 1 2 3 4\n"),
            "no face of the model is left: each has no area in whole units or crosses itself (--fit makes the model larger)");
}

TEST(MeshConvert, LeavesOutFacesWithoutAreaInWholeUnits) {
  // The second face shrinks to a line when rounded; the third is one to begin with.
  const auto result = Convert("v 0 0 0\nv 100 0 0\nv 0 100 0\nv 0.2 0.2 0\nv 200 0 0\nf 1 2 3\nf 1 2 4\nf 1 2 5\n");
  EXPECT_EQ(result.object.polygons.size(), 1u);
  EXPECT_EQ(result.dropped_faces, 2);
  EXPECT_TRUE(Has(result.notes, Kind::kWarning, "face 2", "face has no area once rounded to whole units")) << Describe(result.notes);
  EXPECT_TRUE(Has(result.notes, Kind::kWarning, "face 3", "face is degenerate (its corners lie on one line")) << Describe(result.notes);
  EXPECT_EQ(ConvertError("v 0 0 0\nv 0.1 0 0\nv 0 0.1 0\nf 1 2 3\n"),
            "no face of the model is left: each has no area in whole units or crosses itself (--fit makes the model larger)");
}

TEST(MeshConvert, PointElementsKeepVerticesNoFaceUses) {
  // The point element names all five vertices, while the face uses 2, 3 and 5. Vertices 1 and 4
  // therefore survive through the point element alone.
  const std::string text = "v 9 9 9\nv 0 0 0\nv 100 0 0\nv 7 7 7\nv 0 100 0\np 1 2 3 4 5\nf 2 3 5\n";
  const auto kept = Convert(text);
  EXPECT_EQ(kept.object.vertices.size(), 5u);
  EXPECT_EQ(kept.object.polygons[0].corners, (std::vector<int>{1, 2, 4}));
  MeshToTslOptions drop;
  drop.drop_unused = true;
  const auto dropped = Convert(text, drop);
  EXPECT_EQ(dropped.object.vertices.size(), 3u);
  // Once vertices are removed, the corners must be numbered anew: 1, 2, 4 become 0, 1, 2. Old
  // numbers would point at the wrong vertex or past the end.
  EXPECT_EQ(dropped.object.polygons[0].corners, (std::vector<int>{0, 1, 2}));
}

// The model as the show would hold it without any limit: axes turned, scaled by `scale`.
struct Shape {
  std::vector<Point3> vertices;
  std::vector<std::vector<int>> polygons;
};

// Keeps fractions and makes no checks, so the result is a reference to measure the converted
// object against. `scale` must equal the option given to the conversion, and the y-up turn its
// default axis, or the outlines will not lie over each other.
Shape Original(const solids::Solid& solid, double scale) {
  Shape shape;
  for (const auto& v : solid.vertices) {
    Point3 p = ModelToShowAxes({v[0], v[1], v[2]}, UpAxis::kY);
    for (double& c : p) c *= scale;
    shape.vertices.push_back(p);
  }
  shape.polygons = solid.faces;
  return shape;
}

Shape OfObject(const TslObject& object) {
  Shape shape;
  for (const auto& v : object.vertices) shape.vertices.push_back({double(v[0]), double(v[1]), double(v[2])});
  for (const auto& p : object.polygons) shape.polygons.push_back(p.corners);
  return shape;
}

// The shape's outline seen along `axis`, on a grid of cells `cell` units wide over
// -half..half: which cells' middles some polygon covers.
std::vector<bool> Silhouette(const Shape& shape, int axis, double half, double cell) {
  // Cells on each side: with half 500 and cell 10 that is 100, so the grid holds 10000 cells.
  const int n = static_cast<int>(2 * half / cell);
  std::vector<bool> covered(static_cast<std::size_t>(n * n), false);
  // The two axes that span the picture: looking along axis 1, u is axis 2 and v is axis 0.
  const int u = (axis + 1) % 3, v = (axis + 2) % 3;
  for (const auto& polygon : shape.polygons) {
    // Cuts the polygon into a fan of triangles from corner 0, which fills it exactly as long as it
    // is convex.
    for (std::size_t i = 1; i + 1 < polygon.size(); i++) {
      const Point3 a = shape.vertices[polygon[0]], b = shape.vertices[polygon[i]], c = shape.vertices[polygon[i + 1]];
      for (int y = 0; y < n; y++) {
        for (int x = 0; x < n; x++) {
          const double px = -half + (x + 0.5) * cell, py = -half + (y + 0.5) * cell;
          // Tells by its sign on which side of the edge from p to q the cell's middle lies; zero
          // means on the edge.
          auto side = [&](const Point3& p, const Point3& q) { return (q[u] - p[u]) * (py - p[v]) - (q[v] - p[v]) * (px - p[u]); };
          const double s1 = side(a, b), s2 = side(b, c), s3 = side(c, a);
          // Both signs count, because polygons on the far side appear wound the other way and
          // still belong to the outline. Zero is included so that no gaps open along shared edges.
          if ((s1 >= 0 && s2 >= 0 && s3 >= 0) || (s1 <= 0 && s2 <= 0 && s3 <= 0)) covered[static_cast<std::size_t>(y * n + x)] = true;
        }
      }
    }
  }
  return covered;
}

// Of the cells either outline covers, the share both cover (1 when they are the same).
double Overlap(const Shape& a, const Shape& b, int axis) {
  // Both grids must have the same size and cells to be compared index by index. What lies beyond
  // 500 units is not seen, so the shapes have to fit inside that.
  const auto sa = Silhouette(a, axis, 500, 10), sb = Silhouette(b, axis, 500, 10);
  int both = 0, either = 0;
  for (std::size_t i = 0; i < sa.size(); i++) {
    both += sa[i] && sb[i];
    either += sa[i] || sb[i];
  }
  return either == 0 ? 1.0 : double(both) / either;
}

// A sphere pinched at its waist and stretched across: a shape with an outline to keep.
solids::Solid Peanut() {
  solids::Solid s = solids::Sphere(1, 40, 60);
  for (auto& v : s.vertices) {
    v[0] *= 1.6;
    // v[0] is already stretched, so dividing by 1.6 brings it back to 0..1. The factor is 0.65 in
    // the middle and 1 at the tips, which makes the waist.
    const double waist = 0.65 + 0.35 * std::fabs(v[0]) / 1.6;
    v[1] *= waist;
    v[2] *= waist;
  }
  return s;
}

TEST(MeshSimplify, AModelOverTheLimitsIsBroughtWithinThemAndKeepsItsOutline) {
  const solids::Solid peanut = Peanut();
  // Makes sure that the input really is far over the limits; otherwise the checks below would pass
  // without any simplification.
  ASSERT_GT(peanut.faces.size(), 4000u);
  MeshToTslOptions options;
  // The peanut reaches 1.6 along x, so it ends at 400 units and stays inside the 500 that Overlap
  // looks at.
  options.scale = 250;
  const auto result = Convert(solids::ObjText(peanut, "", ""), options);
  EXPECT_TRUE(result.simplified);
  EXPECT_EQ(result.vertices_before, peanut.vertices.size());
  EXPECT_EQ(result.polygons_before, peanut.faces.size());
  EXPECT_LE(result.object.vertices.size(), kMaxObjectVertices);
  EXPECT_LE(result.object.polygons.size(), kMaxObjectPolygons);
  EXPECT_GE(result.object.polygons.size(), 250u) << "simplified much further than the limits ask";
  const Shape original = Original(peanut, 250), simple = OfObject(result.object);
  // Measured from three directions, because a shape may keep its outline from one side and lose it
  // from another.
  for (int axis = 0; axis < 3; axis++) EXPECT_GT(Overlap(original, simple, axis), 0.95) << "seen along axis " << axis;
  // The pinched waist is not convex, and is said to be.
  EXPECT_TRUE(Has(result.notes, Kind::kWarning, "", "the object is not convex")) << Describe(result.notes);

  options.max_faces = 60;
  const auto fewer = Convert(solids::ObjText(peanut, "", ""), options);
  EXPECT_LE(fewer.object.polygons.size(), 60u);
  // With 60 polygons the curves get coarser, so less overlap is asked for than at the normal
  // limits.
  for (int axis = 0; axis < 3; axis++) EXPECT_GT(Overlap(original, OfObject(fewer.object), axis), 0.85) << "axis " << axis;
}

TEST(MeshSimplify, TheHullIsConvexFitsAndCoversTheModel) {
  const solids::Solid peanut = Peanut();
  MeshToTslOptions options;
  options.scale = 250;
  options.hull = true;
  const auto result = Convert(solids::ObjText(peanut, "", ""), options);
  EXPECT_LE(result.object.polygons.size(), kMaxObjectPolygons);
  EXPECT_LE(result.object.vertices.size(), kMaxObjectVertices);
  // Convex: every vertex lies behind (or on) every polygon's plane.
  const Shape hull = OfObject(result.object);
  for (const auto& polygon : hull.polygons) {
    std::vector<Point3> corners;
    for (int c : polygon) corners.push_back(hull.vertices[c]);
    const Point3 n = NewellNormal(corners);
    const double length = std::hypot(n[0], n[1], n[2]);
    for (const Point3& v : hull.vertices) {
      // Distance of the vertex in front of the polygon's plane, measured along its normal. This
      // relies on outward winding: polygons wound inward would put the rest of the hull far in
      // front and fail.
      const double ahead = ((v[0] - corners[0][0]) * n[0] + (v[1] - corners[0][1]) * n[1] + (v[2] - corners[0][2]) * n[2]) / length;
      EXPECT_LT(ahead, 5.0);  // flat but for rounding to whole units
    }
  }
  EXPECT_FALSE(Has(result.notes, Kind::kWarning, "", "not convex")) << Describe(result.notes);
  // It covers the model's outline: the waist is filled, the ends are kept.
  const Shape original = Original(peanut, 250);
  for (int axis = 0; axis < 3; axis++) {
    const auto outline = Silhouette(original, axis, 500, 10), covered = Silhouette(hull, axis, 500, 10);
    int missed = 0;
    // Counts in one direction, since the hull may cover more than the model but should not cover
    // less. Under 40 of 10000 cells allows for edges shaved by rounding and by the polygon limit.
    for (std::size_t i = 0; i < outline.size(); i++) missed += outline[i] && !covered[i];
    EXPECT_LT(missed, 40) << "axis " << axis;
  }
}

// A model of many parts, as CAD programs export them: open tubes, each closed by caps that
// are parts of their own, their rims a hair off the tube's. Each part alone cannot be
// simplified within the limits; the whole is simplified to the count asked for.
TEST(MeshSimplify, AModelOfManyPartsIsSimplifiedToTheCountAsked) {
  const solids::Solid parts = solids::CappedTubes(60, 24, 12, 0.03);
  for (int asked : {300, 120}) {
    SCOPED_TRACE(asked);
    MeshToTslOptions options;
    options.fit = 400;
    options.center = true;
    options.max_faces = asked;
    const auto result = Convert(solids::ObjText(parts, "", ""), options);
    EXPECT_LE(result.object.polygons.size(), static_cast<std::size_t>(asked));
    EXPECT_GE(result.object.polygons.size(), static_cast<std::size_t>(asked) / 2);
    EXPECT_LE(result.object.vertices.size(), kMaxObjectVertices);
    EXPECT_EQ(result.polygons_before, parts.faces.size());
  }
}

// The hull of many points is closed (each edge met once each way) and holds every point;
// the corners of a box around them are its vertices.
// Many parts leave the simplifier only a grid to join them on, whose cells would draw a
// thin part (an antenna) onto a line: it is kept, simplified on its own, when the count
// allows.
TEST(MeshSimplify, AThinPartOfAModelOfManyPartsIsKept) {
  const solids::Solid tubes = solids::CappedTubes(60, 24, 12, 0.03);
  TriangleMesh mesh;
  for (const auto& v : tubes.vertices) mesh.vertices.push_back({v[0], v[1], v[2]});
  for (const auto& f : tubes.faces) {
    mesh.triangles.push_back({f[0], f[1], f[2]});
    mesh.ramps.push_back(1);
  }
  // The antenna: a box 0.1 across and 20 high, beside the tubes.
  const int base = static_cast<int>(mesh.vertices.size());
  for (const double y : {0.0, 20.0}) {
    for (const auto& [x, z] : {std::pair{30.0, 5.0}, {30.1, 5.0}, {30.1, 5.1}, {30.0, 5.1}}) mesh.vertices.push_back({x, y, z});
  }
  const auto quad = [&](int a, int b, int c, int d) {
    mesh.triangles.push_back({base + a, base + b, base + c});
    mesh.triangles.push_back({base + a, base + c, base + d});
    mesh.ramps.insert(mesh.ramps.end(), {2, 2});
  };
  for (int k = 0; k < 4; k++) quad(k, (k + 1) % 4, (k + 1) % 4 + 4, k + 4);
  quad(3, 2, 1, 0);
  quad(4, 5, 6, 7);
  const TriangleMesh simple = Simplify(mesh, 120, 300);
  ASSERT_FALSE(simple.triangles.empty());
  EXPECT_LE(simple.triangles.size(), 120u);
  int antenna = 0;
  for (std::size_t t = 0; t < simple.triangles.size(); t++) {
    const auto& tri = simple.triangles[t];
    const bool high = std::any_of(tri.begin(), tri.end(), [&](int v) { return simple.vertices[std::size_t(v)][1] > 10; });
    const Point3 n = Cross(Sub(simple.vertices[tri[1]], simple.vertices[tri[0]]), Sub(simple.vertices[tri[2]], simple.vertices[tri[0]]));
    if (high && Dot(n, n) > 0) antenna++;
  }
  EXPECT_GE(antenna, 4) << "the antenna is lost";
}

TEST(MeshSimplify, TheHullOfManyPointsIsClosedAndHoldsEveryPoint) {
  std::vector<Point3> points;
  std::uint32_t seed = 12345;
  auto next = [&] {
    seed = seed * 1664525u + 1013904223u;
    return double(seed >> 8) / double(1u << 24) * 2 - 1;
  };
  while (points.size() < 30000) {
    const Point3 p{next() * 100, next() * 100, next() * 100};
    if (Dot(p, p) <= 100 * 100) points.push_back(p);
  }
  for (int k = 0; k < 8; k++) points.push_back({k & 1 ? 120.0 : -120.0, k & 2 ? 120.0 : -120.0, k & 4 ? 120.0 : -120.0});
  const auto hull = ConvexHull(points);
  ASSERT_FALSE(hull.empty());
  std::set<std::pair<int, int>> edges;
  std::set<int> corners;
  for (const auto& t : hull) {
    for (int k = 0; k < 3; k++) {
      EXPECT_TRUE(edges.insert({t[k], t[(k + 1) % 3]}).second) << "an edge twice one way";
      corners.insert(t[k]);
    }
    const Point3 n = Cross(Sub(points[t[1]], points[t[0]]), Sub(points[t[2]], points[t[0]]));
    const double length = std::sqrt(Dot(n, n));
    for (std::size_t i = 0; i < points.size(); i += 97) {
      EXPECT_LE(Dot(n, Sub(points[i], points[t[0]])) / length, 1e-6) << "point " << i << " outside";
    }
  }
  for (const auto& [from, to] : edges) EXPECT_EQ(edges.count({to, from}), 1u) << "an open edge";
  for (int k = 0; k < 8; k++) EXPECT_EQ(corners.count(30000 + k), 1u) << "box corner " << k;
  EXPECT_EQ(hull.size(), 12u) << "the box's corners hide every other point";
}

TEST(MeshSimplify, AConvexModelWithinTheLimitsIsLeftAlone) {
  MeshToTslOptions options;
  options.scale = 100;
  // The material name gives a ramp directly, so no note about colours can appear and the empty
  // list of notes speaks for winding, convexity and size. Six polygons show that the square faces
  // are not cut into triangles.
  const auto result = Convert(solids::ObjText(solids::Cube(1), "ramp2", ""), options);
  EXPECT_FALSE(result.simplified);
  EXPECT_EQ(result.object.polygons.size(), 6u);
  EXPECT_TRUE(result.notes.All().empty()) << Describe(result.notes);
}

// A cube of half-size 100, faces counter-clockwise seen from outside.
const char* kCube =
    "v -100 -100 -100\nv 100 -100 -100\nv 100 100 -100\nv -100 100 -100\n"
    "v -100 -100 100\nv 100 -100 100\nv 100 100 100\nv -100 100 100\n"
    "f 5 6 7 8\nf 2 1 4 3\nf 6 2 3 7\nf 1 5 8 4\nf 8 7 3 4\nf 1 2 6 5\n";

TEST(MeshConvert, WarnsWhenTheModelIsWoundInsideOut) {
  // The ramp name avoids a note about missing colours, which would hide whether the winding is
  // accepted.
  const std::string cube = std::string("usemtl ramp1\n") + kCube;
  EXPECT_TRUE(Convert(cube).notes.All().empty()) << Describe(Convert(cube).notes);
  MeshToTslOptions flip;
  // Reverses the polygons of a cube that is wound correctly, which gives the inside-out model
  // without a second set of faces.
  flip.flip = true;
  EXPECT_TRUE(Has(Convert(cube, flip).notes, Kind::kWarning, "", "wound clockwise seen from outside"));
  // A flat model encloses nothing: either way round it is no fault.
  for (const char* triangle : {"usemtl ramp1\nv 0 0 0\nv 300 0 0\nv 0 300 0\nf 1 2 3\n", "usemtl ramp1\nv 0 0 0\nv 300 0 0\nv 0 300 0\nf 1 3 2\n"}) {
    // Sides of 300 units keep the size warning away, so a note here could not be put down to a
    // tiny model.
    EXPECT_TRUE(Convert(triangle).notes.All().empty()) << triangle << Describe(Convert(triangle).notes);
  }
}

// Kept in its own units, a model far smaller or larger than the show's objects is named
// as such, with the option that mends it; one of the show's size is not.
TEST(MeshConvert, WarnsWhenTheModelIsFarTooSmallOrTooLarge) {
  EXPECT_TRUE(Has(Convert(kTriangle).notes, Kind::kWarning, "", "draws it as a speck (its objects reach 250 to 850): use --fit 400"));
  const std::string large = "usemtl ramp1\nv 0 0 0\nv 9000 0 0\nv 0 9000 0\nf 1 2 3\n";
  EXPECT_TRUE(Has(Convert(large).notes, Kind::kWarning, "", "reaches 9000 units from its origin, so the show draws it past the edges"));
  const std::string fits = "usemtl ramp1\nv 0 0 0\nv 400 0 0\nv 0 400 0\nf 1 2 3\n";
  EXPECT_TRUE(Convert(fits).notes.All().empty()) << Describe(Convert(fits).notes);
}

}  // namespace
}  // namespace rdata
