// OBJ models: reading, material names and colours, and the conversion to an object:
// axes, placement, splitting, limits.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/formats/test_data.h"
#include "tools/retrace-data/obj_reader.h"
#include "tools/retrace-data/obj_to_tsl.h"
#include "tools/retrace-data/ramps.h"

namespace rdata {
namespace {

using formats_test::Describe;
using formats_test::Has;
using Kind = Finding::Kind;

// Drops the warnings; a test that checks them calls ParseObj itself.
ObjModel Parse(const std::string& text) {
  Findings warnings;
  return ParseObj(text, warnings);
}

// Parses and converts in one step, so a DataError may come from either. `colours` stands for what
// the material files would give, from material name to Kd colour.
ObjToTslResult Convert(const std::string& text, const ObjToTslOptions& options = {},
                       const std::map<std::string, std::array<double, 3>>& colours = {}) {
  return ConvertObjToTsl(Parse(text), options, colours);
}

// The DataError message of converting `text`, or "" when it converts.
std::string ConvertError(const std::string& text, const ObjToTslOptions& options = {}) {
  // The converted object is thrown away; only the message counts. Tests compare it whole, so a
  // change of wording in the converter shows up here.
  try {
    Convert(text, options);
  } catch (const DataError& e) {
    return e.what();
  }
  return "";
}

TEST(ObjRead, TakesPositionsAndFacesInEveryCornerForm) {
  const ObjModel m = Parse(
      "# a comment\r\n"
      "v 1 2 3\r\n"
      "v -1.5e1 +2 0 1.0\n"  // a weight after z is allowed
      "v 0 \\\n 1 0\n"       // continued on the next line
      "v 5 5 5 0.5 0.5 0.5\n"
      "vt 0 0\nvn 0 0 1\n"
      "f 1/1/1 2/1/1 3/1/1\n"
      "f 1//1 2//1 4//1\n"
      "f -1 -2 -3 # the last three\n"
      "f 1/1 2/1 5\n"  // names a vertex defined below
      "v 9 9 9\n");
  ASSERT_EQ(m.vertices.size(), 5u);
  EXPECT_EQ(m.vertices[1], (Point3{-15, 2, 0}));
  EXPECT_EQ(m.vertices[2], (Point3{0, 1, 0}));
  ASSERT_EQ(m.faces.size(), 4u);
  EXPECT_EQ(m.faces[0].corners, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(m.faces[1].corners, (std::vector<int>{0, 1, 3}));
  // Negative numbers count back from the vertices read so far. Four are defined at this face, so
  // -1 -2 -3 are vertices 4, 3 and 2, stored from 0 as 3, 2, 1. The fifth, defined further down,
  // does not shift them.
  EXPECT_EQ(m.faces[2].corners, (std::vector<int>{3, 2, 1}));
  // Vertex 5 is defined on the line after this face, so whether a positive number exists can only
  // be decided once the whole file is read.
  EXPECT_EQ(m.faces[3].corners, (std::vector<int>{0, 1, 4}));
  EXPECT_EQ(m.faces[3].line, 12);
}

TEST(ObjRead, KeepsMaterialsAndTheirLibraries) {
  const ObjModel m = Parse("mtllib a.mtl b.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\nusemtl Red Paint\nf 1 2 3\n");
  // mtllib is split at blanks into several names, while usemtl takes the rest of its line as one
  // name, blanks included.
  EXPECT_EQ(m.material_libraries, (std::vector<std::string>{"a.mtl", "b.mtl"}));
  // An empty name marks a face that comes before any usemtl.
  EXPECT_EQ(m.faces[0].material, "");
  EXPECT_EQ(m.faces[1].material, "Red Paint");
  EXPECT_EQ(m.material_lines.at("Red Paint"), 6);
}

TEST(ObjRead, WarnsOnceAboutGeometryItLeavesOut) {
  Findings warnings;
  ParseObj("v 0 0 0\nv 1 0 0\nl 1 2\nl 2 1\np 1\n", warnings);
  EXPECT_TRUE(Has(warnings, Kind::kWarning, "line 3", "'l' elements are not polygons")) << Describe(warnings);
  EXPECT_TRUE(Has(warnings, Kind::kWarning, "line 5", "'p' elements")) << Describe(warnings);
  EXPECT_EQ(warnings.All().size(), 2u);
}

// One row of the table below. `name` becomes part of the test's name, so it must be unique and
// made of letters, digits or underscores; `message` need only be a part of the error's text.
struct BadObj {
  const char* name;
  const char* text;
  const char* message;
};

class ObjErrors : public testing::TestWithParam<BadObj> {};

TEST_P(ObjErrors, NameTheLine) {
  try {
    Parse(GetParam().text);
    FAIL() << "no error";
  } catch (const DataError& e) {
    EXPECT_NE(std::string(e.what()).find(GetParam().message), std::string::npos) << e.what();
  }
}

// Messages count corners and vertices from 1, as the OBJ file does. In BackTooFar two vertices
// exist when -3 is read, which would lead to the position before the first; in PastTheEnd the bad
// corner is the third and only its first number, 9, is the vertex. The function at the end names
// each test after its row.
INSTANTIATE_TEST_SUITE_P(
    Table, ObjErrors,
    testing::Values(BadObj{"ShortVertex", "v 1 2\n", "line 1: a vertex needs x, y and z"},
                    BadObj{"NotANumber", "v 0 0 0\nv 1 up 2\n", "line 2: y 'up' is not a number"},
                    BadObj{"Infinite", "v 1 inf 2\n", "'inf' is not a number"},
                    BadObj{"TwoCorners", "v 0 0 0\nv 1 0 0\nf 1 2\n", "line 3: a face needs at least three corners"},
                    BadObj{"ZeroIndex", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 0 1 2\n", "line 4: face corner '0': vertex numbers start at 1"},
                    BadObj{"PastTheEnd", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 9/1/1\n", "line 4: face corner 3 names vertex 9, but the file has 3"},
                    BadObj{"BackTooFar", "v 0 0 0\nv 1 0 0\nf -1 -2 -3\n", "line 3: face corner '-3' counts back past the first vertex"},
                    BadObj{"NotAnIndex", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 x\n", "line 4: face corner 'x' is not a vertex number"},
                    BadObj{"NamelessMaterial", "usemtl\n", "line 1: usemtl needs a material name"}),
    [](const testing::TestParamInfo<BadObj>& info) { return info.param.name; });

TEST(MtlRead, TakesEachMaterialsFirstDiffuseColour) {
  const auto colours = ParseMtlColours("newmtl A\nKd 0.1 0.2 0.3\nKd 1 1 1\nnewmtl Grey Stone\nKd 0.5\nnewmtl NoColour\nKs 1 1 1\n");
  EXPECT_EQ(colours.at("A"), (std::array<double, 3>{0.1, 0.2, 0.3}));
  // A Kd with a single value fills all three channels.
  EXPECT_EQ(colours.at("Grey Stone"), (std::array<double, 3>{0.5, 0.5, 0.5}));
  // A material without Kd has no entry at all, so a caller can tell an unknown colour from black.
  EXPECT_EQ(colours.count("NoColour"), 0u);
  EXPECT_THROW(ParseMtlColours("newmtl A\nKd red\n"), DataError);
}

TEST(Ramps, NamesMapToRamps) {
  const std::vector<std::pair<const char*, int>> named = {
      {"ramp7", 7},       {"RAMP15", 15},     {"ramp3.002", 3},  {"red", 2},       {"Light_Grey", 1}, {"light-gray", 1},
      {"grey", 1},        {"Slate Blue", 6},  {"slate", 6},      {"dark grey", 9}, {"MidGray", 11},   {"red.001", 2},
      {"white", 15},      {"gold", 13},       {"flesh", 10},     {"pink", 14}};
  // Matching ignores case, treats blank, '_' and '-' alike, accepts both spellings of grey, and
  // passes over a numeric ending such as the .002 in ramp3.002.
  for (const auto& [name, ramp] : named) EXPECT_EQ(RampForName(name), ramp) << name;
  // The whole name has to match, so "redish" is not red, and numbers outside 1 to 15 give no ramp.
  for (const char* name : {"ramp0", "ramp16", "ramp", "redish", "Material", "ramp 1x"}) EXPECT_FALSE(RampForName(name)) << name;
}

TEST(Ramps, EachMiddleColourIsNearestItsOwnRamp) {
  // This also requires the 15 middle colours to differ: two ramps with the same one would send the
  // same input to a single ramp, and the other would fail.
  for (int r = 1; r <= 15; r++) EXPECT_EQ(NearestRamp(RampMiddle(r)), r);
  EXPECT_EQ(NearestRamp({0.8, 0.1, 0.1}), 2);
  EXPECT_EQ(NearestRamp({0.15, 0.15, 0.95}), 12);
  EXPECT_EQ(NearestRamp({0.05, 0.05, 0.05}), 9);
}

const char* kTriangle = "v 1 2 3\nv 11 2 3\nv 1 12 3\nf 1 2 3\n";

TEST(ObjConvert, TurnsTheAxesSoTheFrontViewFacesTheViewer) {
  ObjToTslOptions y_up;
  // With Y up, (x, y, z) becomes (-x, z, y), so 1 2 3 turns into -1 3 2. Mirroring x and swapping
  // the other two together make a rotation, which keeps the winding of the faces.
  EXPECT_EQ(Convert(kTriangle, y_up).object.vertices[0], (std::array<std::int16_t, 3>{-1, 3, 2}));
  ObjToTslOptions z_up;
  z_up.up = UpAxis::kZ;
  // With Z up it becomes (-x, -y, z), half a turn about the vertical axis, so again the winding
  // stays.
  EXPECT_EQ(Convert(kTriangle, z_up).object.vertices[0], (std::array<std::int16_t, 3>{-1, -2, 3}));
  // ShowToObjAxes must undo ObjToShowAxes exactly for each up axis; a change to one needs the
  // matching change in the other.
  EXPECT_EQ(ShowToObjAxes(ObjToShowAxes({1, 2, 3}, UpAxis::kY), UpAxis::kY), (Point3{1, 2, 3}));
  EXPECT_EQ(ShowToObjAxes(ObjToShowAxes({1, 2, 3}, UpAxis::kZ), UpAxis::kZ), (Point3{1, 2, 3}));
}

TEST(ObjConvert, CentresAndScales) {
  // Bounding box x 0..2, y 0..4, z 10..10: centred, the corners lie at (+-1, +-2, 0).
  const std::string square = "v 0 0 10\nv 2 0 10\nv 2 4 10\nv 0 4 10\nf 1 2 3 4\n";
  ObjToTslOptions options;
  options.center = true;
  options.scale = 100;
  auto v = Convert(square, options).object.vertices;
  // The first corner lies at (-1, -2, 0) from the centre; scaled by 100 and turned to the show's
  // axes, it is (100, 0, -200).
  EXPECT_EQ(v[0], (std::array<std::int16_t, 3>{100, 0, -200}));
  EXPECT_EQ(v[2], (std::array<std::int16_t, 3>{-100, 0, 200}));
  // Cleared so that the fit alone sets the size.
  options.scale.reset();
  options.fit = 500;  // the corners lie sqrt(5) from the centre
  v = Convert(square, options).object.vertices;
  // The factor is 500 / sqrt(5), about 223.6, which puts the corners 500 from the centre: 1
  // becomes 224 and 2 becomes 447 after rounding.
  EXPECT_EQ(v[2], (std::array<std::int16_t, 3>{-224, 0, 447}));
}

TEST(ObjConvert, RefusesCoordinatesBeyondSixteenBits) {
  EXPECT_EQ(ConvertError("v 0 0 0\nv 32767 0 0\nv 0 32768 0\nf 1 2 3\n"),
            "line 3: vertex coordinate 32768 does not fit a signed 16-bit whole number (-32768 to 32767): use --scale or --fit");
  // -32768 fits; x is mirrored, so an OBJ x of 32768 is the show's -32768.
  EXPECT_EQ(ConvertError("v 0 0 0\nv 32768 0 0\nv 0 -32768 0\nf 1 2 3\n"), "");
}

TEST(ObjConvert, MaterialsTakeTheirRamps) {
  const std::string text =
      "v 0 0 0\nv 100 0 0\nv 0 100 0\n"
      "f 1 2 3\nusemtl ramp9\nf 1 2 3\nusemtl Paint\nf 1 2 3\nusemtl Shiny Metal\nf 1 2 3\n";
  // All materials without a ramp are gathered into one message, each with the line of its usemtl.
  // The first face, which has no material, is not among them, and ramp9 is settled by its name.
  EXPECT_EQ(ConvertError(text),
            "no colour ramp for material 'Paint' (line 7), 'Shiny Metal' (line 9): name it ramp1 to ramp15 or a ramp "
            "colour, or use --map NAME=RAMP or --match-kd");
  ObjToTslOptions options;
  options.default_ramp = 4;
  options.material_ramps["Paint"] = 14;
  options.match_kd = true;
  const auto result = Convert(text, options, {{"Shiny Metal", {0.9, 0.7, 0.1}}, {"Paint", {1, 1, 1}}});
  std::vector<int> ramps;
  for (const auto& p : result.object.polygons) ramps.push_back(p.ramp);
  // One face for each source: the default ramp for the face without a material, the number in the
  // name ramp9, the mapped 14 for Paint in spite of its Kd, and the ramp nearest to the Kd of
  // Shiny Metal.
  EXPECT_EQ(ramps, (std::vector<int>{4, 9, 14, 13}));  // --map comes before the Kd colour
}

TEST(ObjConvert, KeepsCornerOrderAndStartsAwayFromCollinearCorners) {
  // Corners 1, 2, 3 on one line: the polygon starts at corner 2 instead, same winding.
  const auto result = Convert("v 0 0 0\nv 50 0 0\nv 100 0 0\nv 100 100 0\nv 0 100 0\nf 1 2 3 4 5\n");
  ASSERT_EQ(result.object.polygons.size(), 1u);
  EXPECT_EQ(result.object.polygons[0].corners, (std::vector<int>{1, 2, 3, 4, 0}));
  // Starting at another corner is not a split, so the count stays 0.
  EXPECT_EQ(result.split_faces, 0);
}

TEST(ObjConvert, SplitsWhatTheShowCannotDraw) {
  // An L with its inner corner at (100, 100). It has six corners and can be covered by two convex
  // pieces.
  const std::string l = "v 0 0 0\nv 200 0 0\nv 200 100 0\nv 100 100 0\nv 100 300 0\nv 0 300 0\nf 1 2 3 4 5 6\n";
  const auto result = Convert(l);
  EXPECT_EQ(result.object.polygons.size(), 2u);
  EXPECT_EQ(result.split_faces, 1);
  EXPECT_TRUE(Has(result.notes, Kind::kWarning, "line 7", "face is concave: split into 2 polygons")) << Describe(result.notes);
  ObjToTslOptions refuse;
  refuse.split = false;
  EXPECT_EQ(ConvertError(l, refuse), "line 7: face is concave and --no-split is given");
  // The edge from (0, 0) to (100, 100) meets the one from (100, 0) to (0, 60) at (37.5, 37.5). The
  // 60 keeps the two halves unequal: the signed area is -2000 rather than 0, so the face still has
  // a normal to be seen along.
  EXPECT_EQ(ConvertError("v 0 0 0\nv 100 100 0\nv 100 0 0\nv 0 60 0\nf 1 2 3 4\n"),
            "line 5: face crosses itself, seen along its normal, and cannot be split into polygons");
}

TEST(ObjConvert, LeavesOutFacesWithoutAreaInWholeUnits) {
  // The second face shrinks to a line when rounded.
  const auto result = Convert("v 0 0 0\nv 100 0 0\nv 0 100 0\nv 0.2 0.2 0\nf 1 2 3\nf 1 2 4\n");
  EXPECT_EQ(result.object.polygons.size(), 1u);
  // A dropped face is counted and noted while other faces remain; when none is left, as in the
  // last check, it is an error and no empty object is made.
  EXPECT_EQ(result.dropped_faces, 1);
  EXPECT_TRUE(Has(result.notes, Kind::kWarning, "line 6", "no area in whole units")) << Describe(result.notes);
  EXPECT_EQ(ConvertError("v 0 0 0\nv 0.1 0 0\nv 0 0.1 0\nf 1 2 3\n"),
            "no face of the model has any area in whole units: use --scale or --fit");
}

// Makes a model with the given numbers of vertices and faces, independent of each other. Every
// face is the same triangle 1 2 3, at (0, 0), (10, 10) and (20, 0), so at least three vertices are
// needed for it to be valid and to have an area.
std::string Fan(int vertices, int faces) {
  std::string text;
  for (int i = 0; i < vertices; i++) text += "v " + std::to_string(i * 10) + " " + std::to_string(i % 2 * 10) + " 0\n";
  for (int i = 0; i < faces; i++) text += "f 1 2 3\n";
  return text;
}

TEST(ObjConvert, ReportsTheShowsLimits) {
  EXPECT_EQ(ConvertError(Fan(301, 1)),
            "the model has 301 vertices; the show takes at most 300 (only 3 are used by faces: try --drop-unused)");
  ObjToTslOptions drop;
  drop.drop_unused = true;
  // The limit applies to what is left after dropping: 298 of the 301 vertices go and the model
  // passes.
  EXPECT_EQ(Convert(Fan(301, 1), drop).object.vertices.size(), 3u);
  // Repeated faces are counted one by one and not merged, which is what lets Fan reach the limit
  // with three vertices. The next check shows that 300 itself is allowed.
  EXPECT_EQ(ConvertError(Fan(3, 301)), "the model makes 301 polygons; the show takes at most 300: simplify the model");
  EXPECT_EQ(ConvertError(Fan(3, 300)), "");
}

TEST(ObjConvert, DropUnusedRenumbersTheCorners) {
  ObjToTslOptions drop;
  drop.drop_unused = true;
  const auto result = Convert("v 9 9 9\nv 0 0 0\nv 100 0 0\nv 7 7 7\nv 0 100 0\nf 2 3 5\n", drop);
  EXPECT_EQ(result.object.vertices.size(), 3u);
  // Vertices 1 and 4 are unused. Corners 2, 3 and 5 close up to 0, 1 and 2, in the order in which
  // the kept vertices stand in the file.
  EXPECT_EQ(result.object.polygons[0].corners, (std::vector<int>{0, 1, 2}));
}

// A cube of half-size 100, faces counter-clockwise seen from outside.
const char* kCube =
    "v -100 -100 -100\nv 100 -100 -100\nv 100 100 -100\nv -100 100 -100\n"
    "v -100 -100 100\nv 100 -100 100\nv 100 100 100\nv -100 100 100\n"
    "f 5 6 7 8\nf 2 1 4 3\nf 6 2 3 7\nf 1 5 8 4\nf 8 7 3 4\nf 1 2 6 5\n";

TEST(ObjConvert, WarnsWhenTheModelIsWoundInsideOut) {
  // The same cube without flip must give no note at all; otherwise the warning expected below
  // could come from something other than the winding.
  EXPECT_TRUE(Convert(kCube).notes.All().empty()) << Describe(Convert(kCube).notes);
  ObjToTslOptions flip;
  flip.flip = true;
  EXPECT_TRUE(Has(Convert(kCube, flip).notes, Kind::kWarning, "", "wound clockwise seen from outside"));
}

TEST(ObjConvert, WarnsWhenTheModelIsTiny) {
  // The triangle's sides are only 10 units long. It still converts, as the axes test relies on,
  // and the small size brings a warning, not an error.
  EXPECT_TRUE(Has(Convert(kTriangle).notes, Kind::kWarning, "", "try --fit 400"));
}

}  // namespace
}  // namespace rdata
