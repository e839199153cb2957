// Own data as a new user brings it, with the plainest command: a case for each kind of
// file that once came out wrong (placed, read, coloured or told about wrongly), with a
// small fixture, and what the result must hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <span>

#include "assets/formats/dot.h"
#include "assets/formats/pcx.h"
#include "assets/formats/tsl.h"
#include "tests/retrace-data/tool_run.h"

namespace {

using namespace tool_run;

// The root that an "@name" entry in a case's files is looked up in; the test loop copies such a
// fixture into the case's own directory under the name the case gives.
const fs::path kFixtures = fs::path(RETRACE_DATA_FIXTURES) / "own-data";

// Looks at the string's own bytes and copies none, so the string must outlive the span. A
// temporary will do inside one expression, as in Span(ReadFile(file)): it lives until the reader
// has returned.
std::span<const std::uint8_t> Span(const std::string& s) { return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()}; }

std::vector<formats::Ball> Balls(const fs::path& file) { return formats::ReadDot(Span(ReadFile(file))).balls; }

formats::TslObject Object(const fs::path& file) { return formats::ReadTslFile(file); }

// Each axis's lowest and highest coordinate.
std::array<std::pair<int, int>, 3> Box(const std::vector<std::array<std::int16_t, 3>>& points) {
  // at(0) throws on an empty list, so there must be a point. Starting from the first point and not
  // from zero keeps the origin out of the box: x values of 5 and 9 give {5, 9}, not {0, 9}.
  std::array<std::pair<int, int>, 3> box{};
  for (int k = 0; k < 3; k++) box[k] = {points.at(0)[k], points.at(0)[k]};
  for (const auto& p : points) {
    // The coordinates are widened to int because std::min and std::max take two arguments of one
    // type.
    for (int k = 0; k < 3; k++) box[k] = {std::min(box[k].first, int(p[k])), std::max(box[k].second, int(p[k]))};
  }
  return box;
}

// Measures from the origin and not from the middle of the points, so it tells the fitted size only
// of an object that is centred; the callers check that with Box as well. No points give 0.
double Reach(const std::vector<std::array<std::int16_t, 3>>& points) {
  double reach = 0;
  for (const auto& p : points) reach = std::max(reach, std::hypot(double(p[0]), double(p[1]), double(p[2])));
  return reach;
}

// A figure of 1152 triangles (a ball) holding a blade far longer than the figure and
// thinner than a unit once fitted, in a y-up OBJ.
std::string FigureWithABlade() {
  std::string obj;
  constexpr int kRings = 24, kSegments = 24;
  // 25 rings of 24 vertices make 600. Both end rings are included, so each pole is 24 vertices on
  // one spot, and the faces below can treat every band between two rings alike.
  for (int i = 0; i <= kRings; i++) {
    for (int j = 0; j < kSegments; j++) {
      const double th = M_PI * i / kRings, ph = 2 * M_PI * j / kSegments;
      obj += "v " + std::to_string(40 * std::sin(th) * std::cos(ph)) + " " + std::to_string(40 * std::cos(th)) + " " +
             std::to_string(40 * std::sin(th) * std::sin(ph)) + "\n";
    }
  }
  for (int i = 0; i < kRings; i++) {
    for (int j = 0; j < kSegments; j++) {
      // OBJ counts vertices from 1, and the % joins the last segment to the first: for i = 0, j =
      // 23 the corners are a = 24, b = 1, c = 25, d = 48. Each of the 576 cells gives two
      // triangles, 1152 in all.
      const int a = i * kSegments + j + 1, b = i * kSegments + (j + 1) % kSegments + 1, c = b + kSegments, d = a + kSegments;
      obj += "f " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c) + "\n";
      obj += "f " + std::to_string(a) + " " + std::to_string(c) + " " + std::to_string(d) + "\n";
    }
  }
  // The blade: 8 wide, 0.3 thick, from the figure's side up to y 200.
  const int base = (kRings + 1) * kSegments;
  // Writes the four corners at y 30 first, then the same four at y 200, so corner k + 4 stands
  // right above corner k; the faces below count on that order.
  for (const double y : {30.0, 200.0}) {
    for (const auto& [x, z] : {std::pair{44.0, -0.15}, {52.0, -0.15}, {52.0, 0.15}, {44.0, 0.15}}) {
      obj += "v " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(z) + "\n";
    }
  }
  // Turns a blade corner, 0 to 7, into its OBJ number after the ball's 600 vertices: v(0) is 601.
  const auto v = [&](int i) { return std::to_string(base + i + 1); };
  // The four long sides, with % 4 closing the loop: k = 3 joins corners 3, 0, 4 and 7, which are
  // 604, 601, 605 and 608.
  for (int k = 0; k < 4; k++) obj += "f " + v(k) + " " + v((k + 1) % 4) + " " + v((k + 1) % 4 + 4) + " " + v(k + 4) + "\n";
  // The two ends. The lower one lists its corners backwards, so that the two wind opposite ways
  // and face away from each other.
  obj += "f " + v(3) + " " + v(2) + " " + v(1) + " " + v(0) + "\nf " + v(4) + " " + v(5) + " " + v(6) + " " + v(7) + "\n";
  return obj;
}

// A tetrahedron as a Quake II model (MD2) with texture coordinates and no skin: the import
// library gives it a placeholder texture of its own making ("$texture_dummy.bmp").
std::string SkinlessMd2() {
  std::string out;
  // These helpers append a value's bytes as they lie in memory. MD2 is little-endian, so the model
  // comes out right on a little-endian machine.
  const auto put32 = [&](std::int32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); };
  const auto put16 = [&](std::int16_t v) { out.append(reinterpret_cast<const char*>(&v), 2); };
  const auto putf = [&](float v) { out.append(reinterpret_cast<const char*>(&v), 4); };
  // A frame is 24 bytes of scale and offset, a 16-byte name and 4 bytes a vertex: 40 + 16 = 56.
  constexpr int kVertices = 4, kCoordinates = 4, kTriangles = 4, kFrameSize = 40 + 4 * kVertices;
  // Every offset follows from the part before it. The header takes 68 bytes (the four letters and
  // 16 integers), so the triangles start at 84, the frame at 132 and the commands at 188. A part
  // that changes size without its constant would put all later parts out of place.
  constexpr int kCoordinatesAt = 68, kTrianglesAt = kCoordinatesAt + 4 * kCoordinates, kFrameAt = kTrianglesAt + 12 * kTriangles;
  constexpr int kCommandsAt = kFrameAt + kFrameSize, kEnd = kCommandsAt + 8;
  out = "IDP2";
  // The order is fixed by the format: version, skin width and height, frame size, then the counts
  // of skins (0), vertices, coordinates, triangles, commands and frames, then the offsets. With no
  // skins, the skin offset is simply that of the coordinates.
  for (const int v : {8, 64, 64, kFrameSize, 0, kVertices, kCoordinates, kTriangles, 1, 1, kCoordinatesAt, kCoordinatesAt, kTrianglesAt,
                      kFrameAt, kCommandsAt, kEnd}) {
    put32(v);
  }
  for (const auto& [s, t] : {std::pair{0, 0}, {63, 0}, {0, 63}, {63, 63}}) {
    put16(std::int16_t(s));
    put16(std::int16_t(t));
  }
  for (const auto& t : {std::array{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}}) {
    // A triangle is three vertex numbers and then three texture coordinate numbers. Coordinate n
    // belongs to vertex n here, so k % 3 writes the same three twice.
    for (int k = 0; k < 6; k++) put16(std::int16_t(t[k % 3]));
  }
  // Scale 1 and offset 0, so the vertex bytes below are the positions themselves.
  for (const float v : {1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f}) putf(v);
  out += std::string("frame1") + std::string(10, '\0');
  for (const auto& p : {std::array{0, 0, 0}, {100, 0, 0}, {0, 100, 0}, {0, 0, 100}}) {
    // Three position bytes, then one for the index of the normal. 100 fits a char whether or not
    // char is signed.
    for (int k : p) out += char(k);
    out += '\0';
  }
  return out + std::string(12, '\0');
}

// One run of the tool: the files to lay out, the arguments, and what must be true afterwards.
// Cases fill it by position, so a new field belongs at the end, or every case must be changed. An
// empty out or err asks nothing, as an empty text is found in any string; it does not demand
// silence.
struct OwnDataCase {
  std::string what;
  std::vector<std::pair<std::string, std::string>> files;  // name, contents ("@name": the fixture of that name)
  std::vector<std::string> args;
  int status = 0;
  std::string out;       // found in standard output
  std::string err;       // found in standard error
  std::string not_err;   // not found in standard error
  std::function<void(const fs::path& dir)> holds = nullptr;  // what the file made must hold
};

// Eight different points, none with a coordinate above 0.028: in the file's own units they all
// round to 0, which is what the --keep-units case expects.
const std::string kCloud =
    "X,Y,Z\n0.012,0.020,0.003\n0.015,0.021,0.004\n0.018,0.024,0.002\n0.021,0.020,0.007\n0.011,0.028,0.006\n"
    "0.019,0.027,0.001\n0.014,0.023,0.008\n0.017,0.026,0.005\n";
// Two frames of five atoms each, so a reader that ran on past the first would give 10 balls and
// not 5.
const std::string kMethane =
    "5\nmethane, step 1\nC 0.000 0.000 0.000\nH 0.629 0.629 0.629\nH -0.629 -0.629 0.629\nH -0.629 0.629 -0.629\n"
    "H 0.629 -0.629 -0.629\n5\nmethane, step 2\nC 0 0 0\nH 0.7 0.7 0.7\nH -0.7 -0.7 0.7\nH -0.7 0.7 -0.7\nH 0.7 -0.7 -0.7\n";
// PDB fields are found by column, so the spaces count. The first model has four atoms and the
// second one more, so reading both would give 5 balls.
const std::string kPdb =
    "HEADER    WATER AND ION\n"
    "MODEL        1\n"
    "ATOM      1  O   HOH A   1      10.000  12.500  -3.250  1.00  0.00           O\n"
    "ATOM      2  H1  HOH A   1      10.957  12.500  -3.250  1.00  0.00           H\n"
    "ATOM      3  H2  HOH A   1       9.760  13.427  -3.250  1.00  0.00           H\n"
    "HETATM    4 NA    NA A   2      14.000  10.000  -1.000  1.00  0.00          NA\n"
    "ENDMDL\n"
    "MODEL        2\n"
    "ATOM      1  O   HOH A   1      11.000  12.500  -3.250  1.00  0.00           O\n"
    "ENDMDL\nEND\n";
// A sign lying level: 200 wide, 100 deep, 4 thick, y up.
const std::string kLevelSign =
    "v -100 0 -50\nv 100 0 -50\nv 100 0 50\nv -100 0 50\nv -100 4 -50\nv 100 4 -50\nv 100 4 50\nv -100 4 50\n"
    "f 1 2 3 4\nf 8 7 6 5\nf 1 5 6 2\nf 2 6 7 3\nf 3 7 8 4\nf 4 8 5 1\n";

// Tells a proper spread from points that were lost, merged, left small or put off centre. A wrong
// count ends this function alone, and the test goes on to its next case.
void PointsSpread(const fs::path& file, std::size_t count) {
  const auto balls = Balls(file);
  ASSERT_EQ(balls.size(), count);
  // A set drops equal balls, so any two on the same place make it smaller than count.
  EXPECT_EQ(std::set<formats::Ball>(balls.begin(), balls.end()).size(), count) << "points fell on one place";
  std::vector<std::array<std::int16_t, 3>> points(balls.begin(), balls.end());
  EXPECT_NEAR(Reach(points), 385, 2);
  // low + high is twice the distance of the middle from 0, so 2 lets the middle be off by one
  // unit.
  for (const auto& [low, high] : Box(points)) EXPECT_LE(std::abs(low + high), 2) << "not centred";
}

TEST(OwnData, EachKindOfFileComesOutAsTheFileHasIt) {
  // Each row runs by itself in its own directory, so rows may share file names and stand in any
  // order. Contents with zero bytes need a std::string of given length, as in empty.dot, since a
  // bare literal would end at the first zero.
  const std::vector<OwnDataCase> cases = {
      {"a scanned cloud in metres is centred and spread over the screen", {{"cloud.csv", kCloud}},
       {"xyz2dot", "cloud.csv", "out.dot"}, 0, "out.dot: 8 balls", "taken for a header", "fall on only",
       [](const fs::path& d) { PointsSpread(d / "out.dot", 8); }},
      {"--keep-units keeps the file's own units, and says what that does", {{"cloud.csv", kCloud}},
       {"xyz2dot", "--keep-units", "cloud.csv", "out.dot"}, 0, "8 balls", "8 points fall on only 1 places", "",
       [](const fs::path& d) { EXPECT_EQ(Balls(d / "out.dot"), std::vector<formats::Ball>(8, formats::Ball{0, 0, 0})); }},
      {"a chemistry XYZ file gives its atoms, of the first frame", {{"methane.xyz", kMethane}},
       {"xyz2dot", "methane.xyz", "out.dot"}, 0, "out.dot: 5 balls", "the file holds 2 frames of the molecule: the first is taken",
       "is not a point", [](const fs::path& d) { PointsSpread(d / "out.dot", 5); }},
      {"a PDB file gives its ATOM and HETATM records, of the first model", {{"water.pdb", kPdb}},
       {"xyz2dot", "water.pdb", "out.dot"}, 0, "out.dot: 4 balls", "the file holds 2 models of the molecule: the first is taken", "",
       [](const fs::path& d) { PointsSpread(d / "out.dot", 4); }},
      {"a list of no point is refused, with the reason", {{"none.xyz", "# x y z\n\n// nothing yet\n"}},
       {"xyz2dot", "none.xyz", "out.dot"}, 1, "", "none.xyz: the file holds no points: no line of it is a point", "",
       [](const fs::path& d) { EXPECT_FALSE(fs::exists(d / "out.dot")); }},
      {"a molecule of no atom is refused", {{"none.xyz", "0\nempty\n"}}, {"xyz2dot", "none.xyz", "out.dot"}, 1, "",
       "holds no points", "", [](const fs::path& d) { EXPECT_FALSE(fs::exists(d / "out.dot")); }},
      {"a PDB file of no atom is refused", {{"none.pdb", "HEADER    NOTHING\nEND\n"}}, {"xyz2dot", "none.pdb", "out.dot"}, 1, "",
       "none.pdb: the PDB file holds no atoms (no ATOM or HETATM records)", ""},
      {"a PDB atom whose coordinates are not numbers is named by its line",
       {{"bad.pdb", "ATOM      1  O   HOH A   1      10.000  twelve  -3.250  1.00  0.00           O\n"}},
       {"xyz2dot", "bad.pdb", "out.dot"}, 1, "", "bad.pdb: line 1: the atom's y (columns 39 to 46) is not a number", ""},
      {"check calls an object of no balls a fault", {{"empty.dot", std::string("\0\0", 2)}}, {"check", "empty.dot"}, 1,
       "empty.dot: fault: count: 0 balls: the object is empty", "", ""},
      {"a PLY's face colours give the faces their ramps", {{"faces.ply", "@faces.ply"}}, {"model2tsl", "faces.ply", "out.tsl"}, 0,
       "ramps 2 3 4 12", "", "take ramp"},
      {"a textured COLLADA model takes its Targa texture's colours", {{"quads.dae", "@quads.dae"}, {"rb.tga", "@rb.tga"}},
       {"model2tsl", "quads.dae", "out.tsl"}, 0, "2 polygons, ramps 2 12", "", "warning"},
      {"a thin blade survives simplification, and the figure is centred on what is kept", {{"figure.obj", FigureWithABlade()}},
       {"model2tsl", "figure.obj", "out.tsl"}, 0, "simplified from", "", "",
       [](const fs::path& d) {
         const formats::TslObject object = Object(d / "out.tsl");
         const auto box = Box(object.vertices);
         for (const auto& [low, high] : box) EXPECT_LE(std::abs(low + high), 4) << "not centred on what is kept";
         // In the file the whole is 240 tall (y -40 to 200) and 80 deep. Centred, its farthest
         // point is a blade corner about 128.5 away, so a reach of 400 means a scale near 3.1 and
         // a blade 0.9 of a unit thick.
         EXPECT_NEAR(Reach(object.vertices), 400, 2);
         // The blade, 170 long, stands far above the ball, 80 across: kept, the object is
         // far taller than deep; lost, it would be a ball.
         EXPECT_GT(box[2].second - box[2].first, 2 * (box[1].second - box[1].first)) << "the blade is lost";
         int above = 0;  // polygons with a corner in the upper half, which only the blade reaches
         // The middle of the height is y 80 in the file and the ball ends at 40, so no corner of
         // the ball comes above 0. The blade's top corners belong to five of its faces: four sides
         // and an end.
         for (const auto& p : object.polygons) {
           above += std::any_of(p.corners.begin(), p.corners.end(), [&](int c) { return object.vertices[std::size_t(c)][2] > 0; });
         }
         EXPECT_GE(above, 4) << "the blade's faces are lost";
       }},
      {"an SVG drawing is read at its own size", {{"logo.svg", "@logo.svg"}}, {"image2pcx", "logo.svg", "out.pcx"}, 0,
       "scaled from 64 x 40 to 320 x 200", "", "",
       [](const fs::path& d) {
         const auto pcx = formats::ReadPcx(Span(ReadFile(d / "out.pcx")));
         // A pixel holds a palette entry number, and an entry is three bytes in a row; rows are
         // 320 pixels long. Comparing colours leaves the order of the palette free.
         const auto colour = [&](int x, int y) {
           const int i = pcx.picture.pixels[std::size_t(y) * 320 + x];
           return std::array<int, 3>{pcx.picture.palette[3 * i], pcx.picture.palette[3 * i + 1], pcx.picture.palette[3 * i + 2]};
         };
         // The drawing is enlarged five times, so this is its point (8, 20); the next two are (48,
         // 20) and (62, 1).
         EXPECT_EQ(colour(40, 100), (std::array<int, 3>{255, 0, 0}));  // the red half
         EXPECT_EQ(colour(240, 100), (std::array<int, 3>{0, 0, 255}));  // the blue circle
         EXPECT_EQ(colour(310, 5), (std::array<int, 3>{0, 0, 0}));      // nothing: black
       }},
      {"an SVG draws nothing it names outside itself", {{"peek.svg",
        "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"16\" height=\"16\">"
        "<image xlink:href=\"rb.tga\" width=\"16\" height=\"16\"/><image href=\"file:///etc/passwd\" width=\"16\" height=\"16\"/></svg>"},
        {"rb.tga", "@rb.tga"}},
       {"image2pcx", "peek.svg", "out.pcx"}, 0, "320 x 200", "", "",
       [](const fs::path& d) {
         const auto pcx = formats::ReadPcx(Span(ReadFile(d / "out.pcx")));
         // rb.tga does lie beside the drawing, so a blank picture cannot be put down to that file
         // being absent.
         EXPECT_TRUE(std::all_of(pcx.picture.pixels.begin(), pcx.picture.pixels.end(), [](std::uint8_t p) { return p == 0; }));
       }},
      {"an SVG of no size is refused with the reason", {{"nosize.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>"}},
       {"image2pcx", "nosize.svg", "out.pcx"}, 1, "", "nosize.svg: cannot read the SVG drawing: it gives no size in pixels", ""},
      {"a sign lying level is turned to face the viewer, and says so", {{"sign.obj", kLevelSign}}, {"model2tsl", "sign.obj", "out.tsl"},
       0, "6 polygons", "sign.obj: the model is flat and was seen edge-on (it lies level", "",
       [](const fs::path& d) {
         const auto box = Box(Object(d / "out.tsl").vertices);
         // At a reach of 400, as in the blade case, the 200 x 100 x 4 sign is scaled by about 3.6:
         // some 14 units thick and 358 on its shorter broad side. Both limits stand well clear of
         // those, so a swap of the axes fails them.
         EXPECT_LT(box[1].second - box[1].first, 20) << "its depth (show's y) should be its thickness";
         EXPECT_GT(box[2].second - box[2].first, 150) << "its broad side should stand up";
       }},
      {"with --up the sign keeps its axes", {{"sign.obj", kLevelSign}}, {"model2tsl", "--up", "y", "sign.obj", "out.tsl"}, 0,
       "6 polygons", "", "is flat",
       [](const fs::path& d) {
         const auto box = Box(Object(d / "out.tsl").vertices);
         // The same 14 or so units of thickness, now along the height: the file's y stays the
         // upright axis.
         EXPECT_LT(box[2].second - box[2].first, 20) << "it lies level, as the file has it";
       }},
      {"an unreadable binary file's message has no raw bytes and is short",
       {{"junk.stl", "solid " + std::string("\x80\x81\x01\x02\xff\xfe garbage \x1b[31m facet normal ") +
                         std::string(300, '\x9c') + "\n"}},
       {"model2tsl", "junk.stl", "out.tsl"}, 1, "", "junk.stl: cannot read the model: Cannot parse string \"... (bytes that are not text)",
       "??"},
      {"a texture the import library makes up is not told of as missing", {{"skinless.md2", SkinlessMd2()}},
       {"model2tsl", "skinless.md2", "out.tsl"}, 0, "4 polygons", "", "texture"},
      {"an 11-colour picture scaled is told how many colours scaling made, not that it had more than 256",
       {{"eleven.png", "@eleven.png"}}, {"image2pcx", "eleven.png", "out.pcx"}, 0, "black bars left and right",
       "scaling blends the picture's 11 colours into more than 256", "more than 256 colours:",
       [](const fs::path& d) {
         // The bars are entry 0, black, in every pixel, dithering notwithstanding.
         const auto pcx = formats::ReadPcx(Span(ReadFile(d / "out.pcx")));
         EXPECT_EQ(pcx.picture.palette[0] + pcx.picture.palette[1] + pcx.picture.palette[2], 0);
         for (int y = 0; y < 200; y++) {
           // Takes both edges and the middle of each bar, columns 0 to 59 and 260 to 319. ASSERT
           // leaves the lambda at the first wrong pixel, where EXPECT could report 1200 of them.
           for (int x : {0, 30, 59, 260, 290, 319}) ASSERT_EQ(pcx.picture.pixels[std::size_t(y) * 320 + x], 0) << x << "," << y;
         }
       }},
  };
  for (const OwnDataCase& c : cases) {
    // Adds the case's name to every failure below, those inside holds included; without it a
    // failure in PointsSpread would not say which case it came from.
    SCOPED_TRACE(c.what);
    // Made anew for each case, so an out.dot from an earlier one can neither pass for this one's
    // result nor upset a check that no file was made.
    TempDir dir;
    for (const auto& [name, contents] : c.files) {
      // The leading @ is cut off to get the fixture's name, so contents written out in a case must
      // not begin with one.
      WriteFile(dir / name, contents.starts_with("@") ? ReadFile(kFixtures / contents.substr(1)) : contents);
    }
    const RunResult r = Tool(c.args, dir.path());
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    // Needs the guard because an empty text is found everywhere, which would fail every case that
    // leaves not_err out.
    if (!c.not_err.empty()) {
      EXPECT_EQ(r.err.find(c.not_err), std::string::npos) << r.err;
    }
    // Every message is printable text, and none is a page long.
    std::size_t line_start = 0;
    for (std::size_t i = 0; i < r.err.size(); i++) {
      // Where char is signed, a byte such as 0x80 would be negative and be reported as -128;
      // unsigned, it is shown as 128.
      const unsigned char ch = static_cast<unsigned char>(r.err[i]);
      if (ch == '\n') {
        EXPECT_LT(i - line_start, 400u) << r.err.substr(line_start, i - line_start);
        line_start = i + 1;
        continue;
      }
      // Space to ~ pass; a tab, a carriage return, an escape or any byte from 0x7F up fails. This
      // ASSERT stands in the test body itself, so a failure here ends the whole test and the later
      // cases do not run.
      ASSERT_TRUE(ch >= 0x20 && ch < 0x7F) << "byte " << int(ch) << " in: " << r.err;
    }
    // Skipped when the status is wrong, since the file to be read may not be there. Refused cases
    // come here too, with status 1 expected, to check that no output was left.
    if (c.holds && r.status == c.status) c.holds(dir.path());
  }
}

}  // namespace
