// Models, pictures and point clouds of the common formats, each converted by the tool,
// checked, and played in its program headless; the inputs that used to mislead, each with
// its message and exit status.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>

#include "tests/retrace-data/solids.h"
#include "tests/retrace-data/tool_run.h"

namespace {

using namespace tool_run;

// The frame log of `program` played headless from a copy of the show folder in which
// `file` is replaced by `replacement`.
std::vector<test_support::FrameLogRow> Play(const std::string& program, const std::string& file, const fs::path& replacement,
                                            std::string* out = nullptr) {
  // Each run gets its own copy of the folder, so neither the replaced file nor the frame log
  // reaches the original folder or a later run.
  TempDir show;
  for (const auto& entry : fs::directory_iterator(ShowPath(""))) fs::copy(entry.path(), show / entry.path().filename().string());
  // An empty path leaves the copy unchanged, which gives the run that others are compared with.
  // The file is already there from the copy above, so without overwrite_existing copy_file would
  // fail.
  if (!replacement.empty()) fs::copy_file(replacement, show / file, fs::copy_options::overwrite_existing);
  const RunResult run = RunProgram(show / program, {"--headless", "--frame-log", (show / "frames.tsv").string()}, show.path());
  // An ASSERT cannot be used in a function that returns a value, so a failed run is recorded here
  // and the log is read all the same.
  EXPECT_EQ(run.status, 0) << program << " with " << replacement << ": " << run.err;
  if (out != nullptr) *out = run.out;
  return test_support::ReadFrameLog(show / "frames.tsv");
}

// The program shows the new file: the run ends as it always does, and some frame differs.
void ExpectPlaysInstead(const std::string& program, const std::string& file, const fs::path& replacement) {
  // The unchanged show is played once per program and kept for later calls in the same process:
  // the twenty models of the first test share one run of "facets". The program's name is key
  // enough, since `file` has no effect when the replacement is empty.
  static std::map<std::string, std::vector<test_support::FrameLogRow>> originals;
  if (originals.count(program) == 0) originals[program] = Play(program, file, {});
  const auto& original = originals[program];
  std::string out;
  const auto log = Play(program, file, replacement, &out);
  // Anything on standard output counts as the program not taking the file as it stands, so the
  // output has to be empty and not merely free of some message.
  EXPECT_EQ(out, "") << program << " did not take " << replacement << " as it is";
  // The loop below indexes both logs with one counter, so unequal lengths must end the function
  // here.
  ASSERT_EQ(log.size(), original.size()) << replacement;
  bool differs = false;
  // One differing frame is enough, because frames in which the replaced file is not on screen may
  // well be equal.
  for (std::size_t i = 0; i < log.size(); i++) differs = differs || log[i].pixels != original[i].pixels;
  EXPECT_TRUE(differs) << program << " shows nothing of " << replacement;
}

// Runs the tool's `check` on a converted file. Status 0 also goes with a warning, as for the red
// PCX in BadInputs, so the "ok" text is looked for as well.
void ExpectChecks(const fs::path& file, const fs::path& dir) {
  const RunResult check = Tool({"check", file.string()}, dir);
  EXPECT_EQ(check.status, 0) << check.out;
  EXPECT_NE(check.out.find(": ok ("), std::string::npos) << check.out;
}

// One way of writing a model. `exporter` is the name handed to solids::Export and `extension`
// includes its dot; two exporters may share an extension, as "stl" and "stlb" do.
struct ModelFormat {
  std::string exporter;
  std::string extension;
  bool colours;  // the format carries the material's colour
};

// Twenty models go the whole way: exported, converted, checked and played. The expected counts are
// the solid's own, so corners that a format stores once per face must come back merged: a cube's
// 12 triangles have 36 corners but 8 vertices.
TEST(ModelFormats, ACubeAndATetrahedronInEachConvertCheckAndPlay) {
  const std::vector<ModelFormat> formats = {
      {"obj", ".obj", true},     {"collada", ".dae", true}, {"gltf2", ".gltf", true}, {"glb2", ".glb", true},
      {"stl", ".stl", false},    {"stlb", ".stl", false},   {"ply", ".ply", false},   {"plyb", ".ply", false},
      {"fbxa", ".fbx", true},    {"3ds", ".3ds", true},
  };
  TempDir dir;
  for (const ModelFormat& f : formats) {
    for (const bool cube : {true, false}) {
      // The exporter's name goes into the file name because the extension alone would give the
      // text and binary variants the same file.
      const std::string name = (cube ? "cube_" : "tetrahedron_") + f.exporter;
      const fs::path model = dir / (name + f.extension);
      ASSERT_TRUE(solids::Export(cube ? solids::Cube(1) : solids::Tetrahedron(1), f.exporter, model,
                                 std::array<float, 3>{0.85f, 0.1f, 0.1f}))
          << name;
      // The solids are a few units across at most, which the show would draw as a speck; --fit 300
      // scales the farthest corner to about 300 units from the origin. The output name is
      // relative, so it lands in the temporary folder.
      const RunResult convert = Tool({"model2tsl", "--center", "--fit", "300", model.string(), name + ".tsl"}, dir.path());
      ASSERT_EQ(convert.status, 0) << name << ": " << convert.err;
      const std::string want = cube ? ": 8 vertices, 12 polygons, ramps " : ": 4 vertices, 4 polygons, ramps ";
      // The red material is nearest to ramp 2; a model without colour takes the first ramp in
      // order, 1. The line end belongs to the pattern: without it "ramps 1" would also match
      // "ramps 12", or a line that goes on with a note on simplifying.
      EXPECT_NE(convert.out.find(want + (f.colours ? "2\n" : "1\n")), std::string::npos) << name << ": " << convert.out;
      // A reader that mirrored the model without reversing its corners would turn it inside out,
      // and this warning would show it.
      EXPECT_EQ(convert.err.find("wound clockwise"), std::string::npos) << name << ": " << convert.err;
      ExpectChecks(dir / (name + ".tsl"), dir.path());
      ExpectPlaysInstead("facets", "3dflag.tsl", dir / (name + ".tsl"));
    }
  }
}

// Two OBJ files of opposite trouble: a small one with the byte order mark and line ends of a
// Windows editor, and a ball with too many vertices and faces for the show.
TEST(ModelFormats, HandWrittenObjWithAByteOrderMarkAndCrlfAndOneOverTheLimits) {
  TempDir dir;
  std::string cube = solids::ObjText(solids::Cube(1), "paint", "cube.mtl");
  std::string crlf;
  // Puts a carriage return before each line feed, leaving all other characters as they are.
  for (char c : cube) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  cube = crlf;
  WriteFile(dir / "cube.obj", "\xEF\xBB\xBF" + cube);
  // The escape \xBF ends at the "n", which is no hexadecimal digit; a text starting with a to f
  // would be drawn into it and would need a split literal. If the mark were read as part of
  // "newmtl", the paint would lose its colour.
  WriteFile(dir / "cube.mtl", "\xEF\xBB\xBFnewmtl paint\r\nKd 0.1 0.2 0.9\r\n");
  const RunResult convert = Tool({"model2tsl", "--fit", "300", "cube.obj", "cube.tsl"}, dir.path());
  ASSERT_EQ(convert.status, 0) << convert.err;
  // The blue of the material file is nearest to ramp 12, so this number shows that the file was
  // found and understood. The six squares stay whole here, while the exported cubes above arrive
  // as 12 triangles.
  EXPECT_EQ(convert.out, "cube.tsl: 8 vertices, 6 polygons, ramps 12\n");
  EXPECT_EQ(convert.err, "");
  ExpectChecks(dir / "cube.tsl", dir.path());
  ExpectPlaysInstead("facets", "3dflag.tsl", dir / "cube.tsl");

  // The message must give the counts from before simplifying. They are taken from the solid
  // itself, so the test holds for other ring counts as long as the ball stays over the limits.
  const solids::Solid ball = solids::Sphere(1, 30, 48);
  WriteFile(dir / "ball.obj", solids::ObjText(ball, "", ""));
  const RunResult big = Tool({"obj2tsl", "--fit", "300", "ball.obj", "ball.tsl"}, dir.path());
  ASSERT_EQ(big.status, 0) << big.err;
  EXPECT_NE(big.out.find("; simplified from " + std::to_string(ball.vertices.size()) + " vertices and " +
                         std::to_string(ball.faces.size()) + " polygons"),
            std::string::npos)
      << big.out;
  ExpectChecks(dir / "ball.tsl", dir.path());
  ExpectPlaysInstead("facets", "3dflag.tsl", dir / "ball.tsl");
}

// Needs ffmpeg on the path, with its lavfi test source, to make the pictures; a missing or failing
// ffmpeg ends the test at the ASSERT on its status.
TEST(PictureFormats, AnImageInEachConvertsChecksAndPlays) {
  TempDir dir;
  for (const std::string ext : {"png", "jpg", "webp", "bmp", "gif", "tiff"}) {
    const std::string name = "picture." + ext;
    const std::string make = "ffmpeg -loglevel error -y -f lavfi -i testsrc2=size=400x300:rate=1 -frames:v 1 '" + (dir / name).string() + "'";
    ASSERT_EQ(std::system(make.c_str()), 0) << make;
    const RunResult convert = Tool({"image2pcx", name, ext + ".pcx"}, dir.path());
    ASSERT_EQ(convert.status, 0) << name << ": " << convert.err;
    // The smaller of 320/400 = 0.8 and 200/300 = 0.667 sets the scale, so the height fills the
    // screen and the width becomes 266.7, rounded to 267. That leaves 53 columns for the two bars.
    EXPECT_EQ(convert.out, ext + ".pcx: 320 x 200, 256 colours; scaled from 400 x 300 to 267 x 200, black bars left and right\n");
    ExpectChecks(dir / (ext + ".pcx"), dir.path());
    ExpectPlaysInstead("curtain", "presents.pcx", dir / (ext + ".pcx"));
  }
  // The letterbox is black, and so is entry 0.
  ASSERT_EQ(Tool({"pcx2png", "png.pcx", "back.png"}, dir.path()).status, 0);
  const auto back = test_support::ReadIndexedPng(dir / "back.png");
  EXPECT_EQ(back.palette[0] + back.palette[1] + back.palette[2], 0);
  for (int y : {0, 100, 199}) {
    // The 53 spare columns split into 26 and 27. Columns 25 and 294 are the innermost that are in
    // a bar whichever side gets the odd one: the picture covers 26 to 292 or 27 to 293.
    for (int x : {0, 25, 294, 319}) {
      // The pixel is an index, so its colour is looked up, three palette values to an entry; a bar
      // may use any entry that is black, not just entry 0.
      const int e = back.pixels[static_cast<std::size_t>(y * 320 + x)];
      EXPECT_EQ(back.palette[3 * e] + back.palette[3 * e + 1] + back.palette[3 * e + 2], 0) << x << "," << y;
    }
  }
}

// Spreads `count` points evenly over a sphere on a spiral: equal steps in z cut bands of equal
// area, and each point is turned from the last by the golden angle, about 137.5 degrees. The half
// step keeps z off the poles: for two points z is 0.5 and -0.5. A count of 0 gives an empty list.
std::vector<std::array<double, 3>> SpherePoints(int count, double radius) {
  std::vector<std::array<double, 3>> points;
  const double golden = 3.14159265358979323846 * (3 - std::sqrt(5.0));
  for (int i = 0; i < count; i++) {
    const double z = 1 - 2 * (i + 0.5) / count, r = std::sqrt(1 - z * z);
    points.push_back({radius * r * std::cos(golden * i), radius * r * std::sin(golden * i), radius * z});
  }
  return points;
}

// Sixty points pass unchanged in number, while 2000 must be thinned to the show's 100. The thinned
// file is then turned back into text to measure how evenly its balls lie.
TEST(PointClouds, XyzAndPlyConvertThinnedEvenlyCheckAndPlay) {
  TempDir dir;
  std::string xyz;
  for (const auto& p : SpherePoints(60, 300)) xyz += std::to_string(p[0]) + " " + std::to_string(p[1]) + " " + std::to_string(p[2]) + "\n";
  WriteFile(dir / "small.xyz", xyz);
  WriteFile(dir / "scan.ply", solids::PlyPoints(SpherePoints(2000, 1)));
  // `out` must equal standard output in full; `err` need only occur in standard error, so an empty
  // one asks for nothing.
  struct Case {
    std::vector<std::string> args;
    std::string out;
    std::string err;
  };
  const std::vector<Case> cases = {
      {{"xyz2dot", "small.xyz", "small.dot"}, "small.dot: 60 balls\n", ""},
      {{"xyz2dot", "--up", "y", "small.xyz", "up.dot"}, "up.dot: 60 balls\n", ""},
      {{"xyz2dot", "--fit", "350", "scan.ply", "scan.dot"}, "scan.dot: 100 balls\n",
       "scan.ply: 2000 points thinned to the show's 100 balls, evenly spread"},
  };
  for (const Case& c : cases) {
    const RunResult r = Tool(c.args, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, c.out);
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    // The last argument of each case is the file the tool writes.
    ExpectChecks(dir / c.args.back(), dir.path());
    ExpectPlaysInstead("marbles", "man.dot", dir / c.args.back());
  }
  // Thinned evenly: no two of the hundred balls are much closer than on an even spread.
  ASSERT_EQ(Tool({"dot2xyz", "scan.dot", "scan.xyz"}, dir.path()).status, 0);
  std::vector<std::array<double, 3>> balls;
  std::istringstream in(ReadFile(dir / "scan.xyz"));
  for (std::string line; std::getline(in, line);) {
    // Empty lines and comment lines hold no ball and would otherwise be counted as one at the
    // origin.
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::array<double, 3> p{};
    words >> p[0] >> p[1] >> p[2];
    balls.push_back(p);
  }
  ASSERT_EQ(balls.size(), 100u);
  double closest = 1e9;
  for (std::size_t i = 0; i < balls.size(); i++) {
    for (std::size_t j = i + 1; j < balls.size(); j++) {
      // Compares each pair once, 4950 for a hundred balls.
      closest = std::min(closest, std::hypot(balls[i][0] - balls[j][0], balls[i][1] - balls[j][1], balls[i][2] - balls[j][2]));
    }
  }
  // 100 points spread evenly over a sphere of 350 lie about 120 apart.
  EXPECT_GT(closest, 60) << "points bunched together";
}

// One run of the tool: `files` are written first, their names relative to a fresh folder, then
// `args` is run there. The list may be empty when the case is about the arguments alone.
struct BadInput {
  const char* name;
  std::vector<std::pair<std::string, std::string>> files;
  std::vector<std::string> args;
  int status;
  std::string in_out;     // part of standard output, or ""
  std::string in_err;     // part of standard error, or ""
  std::string never;      // in neither, or ""
};

std::string RedPcxOfEntryZero() {
  // 320 x 200 of pixel 0, whose colour is red: a version 5 PCX, each line one run pair.
  std::string pcx(128, '\0');
  pcx[0] = 0x0A, pcx[1] = 5, pcx[2] = 1, pcx[3] = 8;
  // 319 does not fit one byte, so it is stored low byte first: 63, then 1 for 256. The same goes
  // for the 320 bytes of a line below.
  pcx[8] = static_cast<char>(319 & 0xFF), pcx[9] = static_cast<char>(319 >> 8);
  pcx[10] = static_cast<char>(199), pcx[11] = 0;
  pcx[65] = 1, pcx[66] = static_cast<char>(320 & 0xFF), pcx[67] = static_cast<char>(320 >> 8), pcx[68] = 1;
  for (int y = 0; y < 200; y++) {
    // A run byte keeps its count in the low six bits, 63 at most, so a line of 320 takes five runs
    // of 63 and one of 5. The braces build a string of two characters; as a plain literal it would
    // end at the zero byte.
    for (int run = 0; run < 5; run++) pcx += std::string{static_cast<char>(0xC0 | 63), '\0'};
    pcx += std::string{static_cast<char>(0xC0 | 5), '\0'};
  }
  pcx += '\x0C';
  std::string palette(768, '\0');
  // Only the red part of entry 0 is set, which makes the whole picture (255,0,0).
  palette[0] = static_cast<char>(255);
  return pcx + palette;
}

// Covers inputs that convert with a warning or none (status 0), inputs the tool must refuse (1)
// and an option it does not know (2).
TEST(BadInputs, EachHasItsMessageAndExitStatus) {
  const std::string triangle = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
  // Some cases rest on their numbers. In whole units (0.2, 0.3) rounds to the first corner, so
  // that face vanishes only by rounding; corners at x 0, 100 and 200 on one line are degenerate
  // from the start. Strings with zero bytes are given their length, 11 and 24, or they would be
  // cut at the first zero. The HEIC literal is split after \x18 because the "f" that follows is a
  // hexadecimal digit. In the last case, reading the outer paint.mtl would give ramp 2 instead of
  // 1.
  const std::vector<BadInput> cases = {
      {"a flat triangle is no inside-out model", {{"tri.obj", triangle}}, {"model2tsl", "--fit", "300", "tri.obj", "tri.tsl"}, 0, "1 polygons", "", "wound clockwise"},
      {"nor is it, wound the other way", {{"tri.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 3 2\n"}}, {"model2tsl", "--fit", "300", "tri.obj", "tri.tsl"}, 0, "1 polygons", "", "wound clockwise"},
      {"a degenerate face is named as one", {{"d.obj", "v 0 0 0\nv 1 0 0\nv 2 0 0\nv 0 1 0\nf 1 2 4\nf 1 2 3\n"}}, {"model2tsl", "--fit", "300", "d.obj", "d.tsl"}, 0, "", "d.obj: face 2: face is degenerate (its corners lie on one line", "no area in whole units"},
      {"a face too small for whole units is named as such", {{"s.obj", "v 0 0 0\nv 100 0 0\nv 0 100 0\nv 0.2 0.3 0\nf 1 2 3\nf 1 2 4\n"}}, {"model2tsl", "--keep-units", "s.obj", "s.tsl"}, 0, "", "s.obj: face 2: face has no area once rounded to whole units", "degenerate"},
      {"a fit of 385 stays within 385", {{"p.xyz", "0 0 1\n1 1 1\n-3 7 2\n"}}, {"xyz2dot", "--fit", "385", "p.xyz", "p.dot"}, 0, "3 balls", "", "beyond 385"},
      {"a missing material file: its name once, and the OBJ line", {{"m.obj", "# cube\nmtllib gone.mtl\n" + triangle}}, {"model2tsl", "--fit", "300", "m.obj", "m.tsl"}, 0, "", "m.obj: line 2: material file 'gone.mtl' cannot be read", "m.obj: m.obj"},
      {"a picture whose entry 0 is not black", {{"red.pcx", RedPcxOfEntryZero()}}, {"check", "red.pcx"}, 0, "red.pcx: warning: palette entry 0: is (255,0,0), not black", "", ""},
      {"one warning of many faces is one line, with the count and the first places",
       {{"many.obj", "v 0 0 0\nv 100 0 0\nv 0 100 0\nv 200 0 0\nf 1 2 3\nf 1 2 4\nf 1 4 2\nf 2 4 1\nf 4 1 2\nf 2 1 4\n"}},
       {"model2tsl", "many.obj", "many.tsl"}, 0, "; 5 faces left out",
       "many.obj: face is degenerate (its corners lie on one line or on one point) and is left out (5 times: face 2, face 3, face 4 and 2 more)\n",
       "face 5"},
      {"an unknown format is named as such, with those the tool reads", {{"scene.wrl", "#VRML V2.0 utf8\nShape {}\n"}},
       {"model2tsl", "scene.wrl", "s.tsl"}, 1, "", "'.wrl' files are not of a model format the tool reads; it reads OBJ, glTF, GLB, PLY, STL, FBX", "'.3ds'"},
      {"an STL, made with z up as most are, is said to be", {{"z.stl", "solid z\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\nendloop\nendfacet\nendsolid z\n"}},
       {"model2tsl", "z.stl", "z.tsl"}, 0, "1 polygons", "z.stl: files of this kind are most often made with z up (3D printing, CAD): if the model lies on its back, --up z stands it up", ""},
      {"and not when the up axis is given", {{"z.stl", "solid z\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\nendloop\nendfacet\nendsolid z\n"}},
       {"model2tsl", "--up", "-z", "z.stl", "z.tsl"}, 0, "1 polygons", "", "made with z up"},
      {"not a model", {{"n.stl", std::string("\0\1\2\3garbage", 11)}}, {"model2tsl", "n.stl", "n.tsl"}, 1, "", "n.stl: cannot read the model", ""},
      {"a model of no faces", {{"v.obj", "v 0 0 0\nv 1 1 1\n"}}, {"model2tsl", "v.obj", "v.tsl"}, 1, "", "v.obj: ", ""},
      {"not a picture", {{"x.png", "hello"}}, {"image2pcx", "x.png", "x.pcx"}, 1, "", "x.png: cannot read the picture: it is not of a picture format the tool reads; it reads PNG, JPEG", ""},
      {"a phone's HEIC photo is named as such", {{"p.heic", std::string("\0\0\0\x18" "ftypheic\0\0\0\0mif1heic", 24)}},
       {"image2pcx", "p.heic", "p.pcx"}, 1, "", "p.heic: cannot read the picture: HEIC, HEIF and AVIF photos are not of a picture format the tool reads", "Invalid argument"},
      {"a playlist is not a picture", {{"p.png", "#EXTM3U\n#EXTINF:1,\nfile:///etc/hostname\n"}}, {"image2pcx", "p.png", "p.pcx"}, 1, "", "cannot read the picture", ""},
      {"a file name is only a file name", {}, {"image2pcx", "file:///etc/hostname", "u.pcx"}, 1, "", "file:///etc/hostname: cannot open: No such file or directory", ""},
      {"no hull of a flat model", {{"tri.obj", triangle}}, {"model2tsl", "--hull", "--fit", "300", "tri.obj", "h.tsl"}, 1, "", "--hull: the model is flat", ""},
      {"an unknown option", {}, {"model2tsl", "--simplify", "a.obj", "b.tsl"}, 2, "", "unknown option '--simplify'", ""},
      {"--match-kd on a model with no material file", {{"tri.obj", triangle}}, {"obj2tsl", "--match-kd", "--fit", "300", "tri.obj", "k.tsl"}, 0, "k.tsl: 3 vertices, 1 polygons, ramps 1", "", "mtllib"},
      {"a model takes no file from outside its folder", {{"paint.mtl", "newmtl paint\nKd 0.9 0.1 0.1\n"}, {"in/m.obj", "mtllib ../paint.mtl\nusemtl paint\n" + triangle}},
       {"model2tsl", "--fit", "300", "in/m.obj", "m.tsl"}, 0, "ramps 1", "in/m.obj: line 1: material file 'paint.mtl' cannot be read", ""},
  };
  for (const BadInput& c : cases) {
    // A fresh folder for each case, since names such as tri.obj recur and a leftover file could
    // change the outcome.
    TempDir dir;
    for (const auto& [name, bytes] : c.files) {
      // A name may include a folder, as "in/m.obj" does, and that has to exist before the file is
      // written.
      fs::create_directories((dir / name).parent_path());
      WriteFile(dir / name, bytes);
    }
    const RunResult r = Tool(c.args, dir.path());
    // EXPECT, not ASSERT, so that one failing case does not keep the rest from running.
    EXPECT_EQ(r.status, c.status) << c.name << "\n" << r.err;
    EXPECT_NE(r.out.find(c.in_out), std::string::npos) << c.name << "\n" << r.out;
    EXPECT_NE(r.err.find(c.in_err), std::string::npos) << c.name << "\n" << r.err;
    // An empty string is found at position 0 of any text, so an empty `never` must be skipped
    // here, whereas for the two searches above it simply passes.
    if (!c.never.empty()) {
      EXPECT_EQ((r.out + r.err).find(c.never), std::string::npos) << c.name << "\n" << r.out << r.err;
    }
  }
}

}  // namespace
