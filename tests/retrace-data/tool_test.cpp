// The tool as people run it: arguments and exit status, all-or-nothing output, round
// trips of every data file of the show, check on good and broken files, and a model from
// a modelling program converted and played by the polygon show.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "assets/objects/models/models.h"
#include "tests/formats/test_data.h"
#include "tests/retrace-data/tool_run.h"

namespace {

using namespace tool_run;
// Starts the built tool as a separate process and judges it by its exit status, its two output
// streams and the files it leaves, without calling a converter directly. Inputs are the show's own
// files, found through the name lists kObjects, kBalls and kPictures, a fixture model, or small
// files written into a TempDir. The round trips assert each command's status before reading what
// it wrote, so a failure stops at its cause. The last test also hands a converted object to the
// facets program and compares that run with one of the unaltered show.
const std::filesystem::path kFixtures = RETRACE_DATA_FIXTURES;

// Copies the bytes by range, so zero bytes inside the data survive and the result can be passed to
// WriteFile or compared with what ReadFile returns.
std::string Bytes(const std::vector<std::uint8_t>& b) { return std::string(b.begin(), b.end()); }

// The two texts are looked for as substrings. An empty one is found in any output, so "" means
// that the stream is not checked, not that it must be empty.
struct ArgumentCase {
  std::vector<std::string> args;
  int status;
  const char* out;  // part of standard output, or ""
  const char* err;  // part of standard error, or ""
};

// Status 2 stands for a command line that is refused, status 1 for a well-formed one whose work
// fails. Only the last row, with its missing input file, reaches the second kind; the other file
// names need not exist, because those rows are refused for their arguments.
TEST(ToolArguments, HelpUsageAndExitStatus) {
  const std::vector<ArgumentCase> cases = {
      {{}, 2, "", "no command given"},
      {{"--help"}, 0, "Commands:\n  model2tsl", ""},
      {{"--help"}, 0, "  obj2tsl    the same as model2tsl", ""},
      {{"--version"}, 0, "retrace-data 1.", ""},
      {{"bogus"}, 2, "", "unknown command 'bogus'"},
      {{"obj2tsl"}, 2, "", "obj2tsl: expected 2 file names, got 0\nTry 'retrace-data obj2tsl --help'."},
      {{"obj2tsl", "--help"}, 0, "Usage: retrace-data model2tsl [options] IN.MODEL OUT.tsl", ""},
      {{"image2pcx", "--help"}, 0, "--stretch", ""},
      {{"tsl2obj", "-h"}, 0, "--no-mtl", ""},
      {{"png2pcx", "--help"}, 0, "Palette entry 0", ""},
      {{"image2pcx", "--fit", "--fill", "a.png", "b.pcx"}, 2, "", "--fit, --fill and --stretch cannot be given together"},
      {{"model2tsl", "--faces", "2", "a.obj", "b.tsl"}, 2, "", "'2' is not a whole number from 4 to 300"},
      {{"xyz2dot", "--up", "w", "a.xyz", "b.dot"}, 2, "", "'w' is not x, y or z"},
      {{"pcx2png", "--help"}, 0, "Usage: retrace-data pcx2png", ""},
      {{"xyz2dot", "--help"}, 0, "385", ""},
      {{"dot2xyz", "--help"}, 0, "Usage: retrace-data dot2xyz", ""},
      {{"check", "--help"}, 0, ".pcx", ""},
      {{"obj2tsl", "--wat", "a.obj", "b.tsl"}, 2, "", "unknown option '--wat'"},
      {{"obj2tsl", "--scale", "big", "a.obj", "b.tsl"}, 2, "", "option '--scale': 'big' is not a number"},
      {{"obj2tsl", "--scale", "2", "--fit", "300", "a.obj", "b.tsl"}, 2, "", "--scale and --fit cannot be given together"},
      {{"obj2tsl", "--up", "w", "a.obj", "b.tsl"}, 2, "", "'w' is not an axis (x, -x, y, -y, z or -z)"},
      {{"obj2tsl", "--keep-units", "--fit", "300", "a.obj", "b.tsl"}, 2, "", "--keep-units keeps the file's own units and origin"},
      {{"obj2tsl", "--map", "Paint", "a.obj", "b.tsl"}, 2, "", "'Paint' is not NAME=RAMP"},
      {{"obj2tsl", "--map", "Paint=ramp20", "a.obj", "b.tsl"}, 2, "", "'ramp20' is not a ramp"},
      {{"obj2tsl", "--default-ramp", "0", "a.obj", "b.tsl"}, 2, "", "'0' is not a ramp"},
      {{"obj2tsl", "--fit"}, 2, "", "option '--fit' needs a value"},
      {{"xyz2dot", "--fit", "-5", "a.xyz", "b.dot"}, 2, "", "option '--fit' must be above 0"},
      {{"dot2xyz", "a.dot"}, 2, "", "expected 2 file names, got 1"},
      {{"check"}, 2, "", "expected at least 1 file name"},
      {{"check", "notes.txt"}, 2, "", "cannot tell the format of 'notes.txt'"},
      {{"obj2tsl", "missing.obj", "out.tsl"}, 1, "", "obj2tsl: missing.obj: cannot open: No such file or directory"},
  };
  // One folder serves all the cases, so the check after the loop covers every run at once.
  TempDir dir;
  for (const ArgumentCase& c : cases) {
    // The arguments joined by spaces, to tell in a failure message which row of the table went
    // wrong.
    std::string line;
    for (const auto& a : c.args) line += a + " ";
    const RunResult r = Tool(c.args, dir.path());
    EXPECT_EQ(r.status, c.status) << line << "\n" << r.err;
    EXPECT_NE(r.out.find(c.out), std::string::npos) << line << "\n" << r.out;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << line << "\n" << r.err;
  }
  // Neither help, a refused command line nor a failed conversion may create a file, not even an
  // empty output.
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

// The OBJ text has two vertices and a face on its third line whose third corner names vertex 7, so
// the conversion fails after its input has been opened. The old output must survive that.
TEST(ToolOutput, AFailedConversionLeavesTheOldFileWhole) {
  TempDir dir;
  WriteFile(dir / "out.tsl", "old contents");
  WriteFile(dir / "bad.obj", "v 0 0 0\nv 1 0 0\nf 1 2 7\n");
  const RunResult r = Tool({"obj2tsl", "bad.obj", "out.tsl"}, dir.path());
  EXPECT_EQ(r.status, 1);
  // rfind with position 0 matches only at the start, so the message must begin with the program,
  // command, file and line; what follows is left open.
  EXPECT_EQ(r.err.rfind("retrace-data obj2tsl: bad.obj: line 3: corner 3 of the face is vertex 7", 0), 0u) << r.err;
  EXPECT_EQ(ReadFile(dir / "out.tsl"), "old contents");
  // Two entries are the input and the old output. A third would be something the failed run left
  // behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2) << "a temporary file is left";
}

// The old text is longer than the 8 bytes that replace it, so writing over it in place without
// shortening the file would leave a tail that the comparison catches.
TEST(ToolOutput, ReplacesTheFileWholeAndLeavesNothingElse) {
  TempDir dir;
  WriteFile(dir / "out.dot", "old contents that are longer than the new file");
  WriteFile(dir / "in.xyz", "1 2 3\n");
  const RunResult r = Tool({"xyz2dot", "--keep-units", "in.xyz", "out.dot"}, dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "out.dot: 1 balls\n");
  // The expected file is a count of 1 followed by x, y and z. The coordinates stay 1, 2, 3 because
  // --keep-units rules out any scaling or centring.
  EXPECT_EQ(ReadFile(dir / "out.dot"), Bytes(formats_test::Words({1, 1, 2, 3})));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
}

// The input is valid, so the only thing that can fail is the output. The message has to name both
// the file asked for and the folder it could not be made in.
TEST(ToolOutput, AMissingFolderIsAClearError) {
  TempDir dir;
  WriteFile(dir / "in.xyz", "1 2 3\n");
  const RunResult r = Tool({"xyz2dot", "in.xyz", "nowhere/out.dot"}, dir.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("nowhere/out.dot: cannot create a file in nowhere"), std::string::npos) << r.err;
}

// The show's object files without their extension.
const std::vector<std::string> kObjects = [] {
  // The names come from the show's own model table, so an object added there joins the round trips
  // and the check without a change here. stem() drops both the folder and the extension.
  std::vector<std::string> names;
  for (const auto& model : objects::ShowModels()) names.push_back(fs::path(model.file).stem().string());
  return names;
}();
const std::vector<std::string> kBalls = {"man", "coil", "sphere", "emblem"};
const std::vector<std::string> kPictures = {"presents", "orrery"};

// One row is a pair of commands run over a list of names. The list is held by pointer, so it must
// outlive the table; the rows point at the constants above. The options go to the way back only.
struct RoundTrip {
  std::string out_command, back_command, extension;  // the show's file to EXTENSION and back
  std::string show_extension;
  const std::vector<std::string>* names;
  std::vector<std::string> back_options;
};

// Every data file of the show taken out to its common format and back gives the same
// bytes, with no warning but that an object is not convex (as some of the show's are).
TEST(ToolRoundTrip, EveryDataFileOfTheShowComesBackByteForByte) {
  // The objects make the trip twice because model2tsl and obj2tsl are two names of one command and
  // both must give the same bytes.
  const std::vector<RoundTrip> trips = {
      {"tsl2obj", "model2tsl", ".obj", ".tsl", &kObjects, {"--keep-units"}},
      {"tsl2obj", "obj2tsl", ".obj", ".tsl", &kObjects, {"--keep-units"}},
      {"dot2xyz", "xyz2dot", ".xyz", ".dot", &kBalls, {"--keep-units"}},
  };
  TempDir dir;
  for (const RoundTrip& trip : trips) {
    for (const std::string& name : *trip.names) {
      const fs::path show = ShowPath(name + trip.show_extension);
      const std::string label = trip.back_command + " " + name;
      // The show's file is only read: the command gets its full path, while the output is a bare
      // name that lands in the temporary folder.
      ASSERT_EQ(Tool({trip.out_command, show.string(), name + trip.extension}, dir.path()).status, 0) << label;
      std::vector<std::string> back_args{trip.back_command};
      back_args.insert(back_args.end(), trip.back_options.begin(), trip.back_options.end());
      back_args.push_back(name + trip.extension);
      // The result has the same file name as the show's own but lies in the temporary folder, so
      // the two can be compared afterwards.
      back_args.push_back(name + trip.show_extension);
      const RunResult back = Tool(back_args, dir.path());
      ASSERT_EQ(back.status, 0) << label << back.err;
      std::string rest = back.err;
      // Cuts out each convexity warning as a whole line, from the program's name before the phrase
      // to the newline after it. Erasing shifts the text, so the search starts again from the
      // beginning. Whatever remains is a message that the round trip does not allow.
      for (auto at = rest.find("the object is not convex"); at != std::string::npos; at = rest.find("the object is not convex")) {
        rest.erase(rest.rfind("retrace-data", at), rest.find('\n', at) + 1 - rest.rfind("retrace-data", at));
      }
      EXPECT_EQ(rest, "") << label;  // nothing split, dropped, moved or warned about
      EXPECT_EQ(ReadFile(dir / (name + trip.show_extension)), ReadFile(show)) << label;
    }
  }
}

// A picture's header may be written otherwise than the show's files are; its pixels and
// palette come back exactly, by either name of the command.
TEST(ToolRoundTrip, EveryPictureComesBackPixelForPixel) {
  // The folder is shared by both command names, so the second pass writes over the files of the
  // first.
  TempDir dir;
  for (const std::string command : {"image2pcx", "png2pcx"}) {
    for (const std::string& name : kPictures) {
      const fs::path show = ShowPath(name + ".pcx");
      ASSERT_EQ(Tool({"pcx2png", show.string(), name + ".png"}, dir.path()).status, 0) << name;
      const RunResult back = Tool({command, name + ".png", name + ".pcx"}, dir.path());
      ASSERT_EQ(back.status, 0) << name << back.err;
      EXPECT_EQ(back.err, "") << name;  // entry 0 was black already: nothing moved
      // Header differences rule out comparing the PCX files themselves, so the new one is decoded
      // again and the two PNGs are compared. The path is PCX, PNG, PCX, second PNG.
      ASSERT_EQ(Tool({"pcx2png", name + ".pcx", name + ".2.png"}, dir.path()).status, 0);
      const auto first = test_support::ReadIndexedPng(dir / (name + ".png"));
      const auto second = test_support::ReadIndexedPng(dir / (name + ".2.png"));
      EXPECT_EQ(first.width, 320);
      EXPECT_EQ(first.height, 200);
      EXPECT_EQ(first.pixels, second.pixels) << name;
      EXPECT_EQ(first.palette, second.palette) << name;
      // The palette is the file's, exactly: its last 768 bytes.
      const std::string file = ReadFile(show);
      // 256 colours of three bytes make 768. String equality compares the length too, so a palette
      // cut short in the PNG would fail here.
      EXPECT_EQ(std::string(first.palette.begin(), first.palette.end()), file.substr(file.size() - 768)) << name;
    }
  }
}

// All the files go into a single run, which also shows that one call takes objects, balls and
// pictures mixed.
TEST(ToolCheck, EveryDataFileOfTheShowPasses) {
  std::vector<std::string> args{"check"};
  for (const auto& n : kObjects) args.push_back(ShowPath(n + ".tsl").string());
  for (const auto& n : kBalls) args.push_back(ShowPath(n + ".dot").string());
  for (const auto& n : kPictures) args.push_back(ShowPath(n + ".pcx").string());
  const RunResult r = Tool(args, fs::current_path());
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out.find("fault"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("warning"), std::string::npos) << r.out;
  // Counts the files reported as ok, stepping one character past each match. args also holds the
  // word "check", hence the minus one; a file passed over in silence would make the count too low.
  std::size_t ok = 0;
  for (std::size_t at = r.out.find(": ok ("); at != std::string::npos; at = r.out.find(": ok (", at + 1)) ok++;
  EXPECT_EQ(ok, args.size() - 1);
}

// Each broken file carries a chosen fault at a known byte, and all are checked in one run, so the
// test also shows that a bad file does not stop the check of those after it.
TEST(ToolCheck, ReportsEachFaultOfBrokenFiles) {
  using formats_test::Words;
  TempDir dir;
  const std::string pcx = ReadFile(ShowPath("presents.pcx"));
  std::string bad_marker = pcx;
  // The marker is the byte just before the 768-byte palette, so it stands 769 from the end. The
  // message expected below puts it at byte 52145, which fits a file of 52145 + 769 = 52914 bytes.
  bad_marker[bad_marker.size() - 769] = 0x0B;
  // The first 5000 bytes hold the header and part of the picture; the palette at the end is gone.
  std::string short_pcx = pcx.substr(0, 5000);
  // Offsets in the messages follow from two bytes a word. In corners.tsl the vertex count takes
  // bytes 0 and 1, three vertices take 18 bytes, and the polygon count is at byte 20, so polygon 0
  // starts at 22. Its corner count comes first, which puts corner 2 at byte 28. Its five words end
  // at 32, where polygon 1 starts.
  const std::vector<std::pair<std::string, std::string>> files = {
      {"counts.tsl", Bytes(Words({301}))},
      {"corners.tsl", Bytes(Words({3, 0, 0, 0, -9, 0, 0, 0, 0, 9, 2, 3, 0, 1, 5, 1, 2, 0, 1, 1}))},
      {"ramp.tsl", Bytes(Words({3, 0, 0, 0, -9, 0, 0, 0, 0, 9, 1, 3, 0, 1, 2, 0}))},
      {"flat.tsl", Bytes(Words({3, 0, 0, 0, 5, 0, 0, 10, 0, 0, 1, 3, 0, 1, 2, 1}))},
      {"many.dot", Bytes(Words({101}))},
      {"short.dot", Bytes(Words({2, 1, 2, 3}))},
      {"far.dot", Bytes(Words({1, 2000, 0, 0}))},
      {"marker.pcx", bad_marker},
      {"short.pcx", short_pcx},
  };
  // A good file leads the list: it must still be reported as ok although the run as a whole ends
  // with status 1.
  std::vector<std::string> args{"check", "good.dot"};
  WriteFile(dir / "good.dot", Bytes(Words({1, 0, 0, 0})));
  for (const auto& [name, bytes] : files) {
    WriteFile(dir / name, bytes);
    args.push_back(name);
  }
  // Never written, so it tests a file that cannot be opened. Its message is expected on standard
  // output with the other results.
  args.push_back("absent.tsl");
  const RunResult r = Tool(args, dir.path());
  EXPECT_EQ(r.status, 1);
  // Entries ending in a newline fix the rest of the line; those without one, for far.dot and
  // short.pcx, leave the end of the message open.
  for (const char* line : {
           "good.dot: ok (1 balls)\n",
           "counts.tsl: fault: byte 0: vertex count 301 is above the show's limit of 300\n",
           "counts.tsl: fault: byte 2: the file ends (at 2 bytes) inside vertex 0 of 301\n",
           "corners.tsl: fault: polygon 0 at byte 22: corner 2 (byte 28) names vertex 5, but the file has 3 vertices (0 to 2)\n",
           "corners.tsl: fault: polygon 1 at byte 32: has 2 corners; the show takes 3 to 20\n",
           "corners.tsl: 2 faults\n",
           "ramp.tsl: fault: polygon 0 at byte 22: ramp 0 (byte 30) is not one of the colour ramps 1 to 15\n",
           "flat.tsl: fault: polygon 0 at byte 22: has no area: all its corners lie on one line\n",
           "many.dot: fault: byte 0: ball count 101 is outside 0 to 100\n",
           "short.dot: fault: byte 8: the file ends inside ball 1: 2 balls need 14 bytes, the file has 8\n",
           "far.dot: fault: ball 0 at byte 2: lies 2000 units from the origin",
           "marker.pcx: fault: byte 52145: the palette marker is 0x0B, not 0x0C\n",
           "short.pcx: fault: ",
           "absent.tsl: cannot open: No such file or directory\n",
       }) {
    EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n--- in ---\n" << r.out;
  }
}

// Every displayed frame's colour indexes of a run of facets in `folder`.
std::set<int> IndexesShown(const fs::path& frames, int first, int last, int step) {
  // Merges the indexes of all the sampled frames, so a colour counts as shown if a single pixel of
  // one frame has it. Both ends of the range are included when the step reaches them.
  std::set<int> shown;
  for (int f = first; f <= last; f += step) {
    char name[16];
    // The number is padded to six digits, so frame 20 is 000020.png.
    std::snprintf(name, sizeof name, "%06d.png", f);
    const auto image = test_support::ReadIndexedPng(frames / name);
    shown.insert(image.pixels.begin(), image.pixels.end());
  }
  return shown;
}

// A ramp is 16 consecutive indexes from 16 * ramp, so ramp 2 is 32 to 47. The smallest index shown
// at or above the start decides: with 5 and 50 shown it is 50, which is past 47, so ramp 2 is
// absent.
bool AnyInRamp(const std::set<int>& shown, int ramp) {
  return shown.lower_bound(16 * ramp) != shown.end() && *shown.lower_bound(16 * ramp) < 16 * ramp + 16;
}

TEST(ToolModel, AModelFromAModellingProgramPlaysInThePolygonShow) {
  TempDir dir;
  // The .mtl goes along because it holds the Kd colours that --match-kd works from.
  for (const char* f : {"lbracket.obj", "lbracket.mtl"}) fs::copy_file(kFixtures / f, dir / f);
  const RunResult convert = Tool({"obj2tsl", "--center", "--fit", "400", "--match-kd", "lbracket.obj", "bracket.tsl"}, dir.path());
  ASSERT_EQ(convert.status, 0) << convert.err;
  // Each of the two concave faces becomes two polygons, so the 10 polygons come from 8 faces.
  EXPECT_EQ(convert.out, "bracket.tsl: 12 vertices, 10 polygons, ramps 2 7 12; 2 faces split\n");
  // The same warning of two faces is one line.
  EXPECT_NE(convert.err.find("lbracket.obj: face is concave: split into 2 polygons (2 times: face 1, face 2)\n"), std::string::npos)
      << convert.err;
  const RunResult check = Tool({"check", "bracket.tsl"}, dir.path());
  EXPECT_EQ(check.status, 0) << check.out;

  // The show folder with the bracket in place of the first object.
  const fs::path show = dir / "show";
  fs::create_directory(show);
  // The program is copied as well as its objects because it looks for its data beside itself;
  // started from its usual place it would show the original object.
  fs::copy_file(ShowPath("facets"), show / "facets");
  for (const auto& name : kObjects) fs::copy_file(ShowPath(name + ".tsl"), show / (name + ".tsl"));
  // This copy has to follow the loop, which fills in the show's own objects. copy_file fails on an
  // existing target unless told to overwrite it.
  fs::copy_file(dir / "bracket.tsl", show / "3dflag.tsl", fs::copy_options::overwrite_existing);
  fs::create_directory(dir / "frames");
  const RunResult play = RunProgram(show / "facets", {"--headless", "--frames", (dir / "frames").string(), "--frame-log", (dir / "bracket.log").string()}, show);
  ASSERT_EQ(play.status, 0) << play.err;
  // The loader reports on standard output what it objects to in an object, so silence means it
  // took the bracket unchanged.
  EXPECT_EQ(play.out, "") << "facets did not take the object as it is";

  // The first scene shows the bracket's ramps (red caps, blue sides, purple tops), none
  // of the flag's (1, 9, 13, 15).
  const std::set<int> shown = IndexesShown(dir / "frames", 0, 700, 20);
  // Every 20th frame from 0 to 700 is sampled, 36 in all, because the bracket turns and one frame
  // need not show all its sides. The ramps looked for are indexes 32 to 47, 112 to 127 and 192 to
  // 207.
  for (int ramp : {2, 7, 12}) EXPECT_TRUE(AnyInRamp(shown, ramp)) << "ramp " << ramp;
  for (int ramp : {1, 9, 13, 15}) EXPECT_FALSE(AnyInRamp(shown, ramp)) << "ramp " << ramp;

  // The other eleven scenes play as they always do: the run ends on the same frame.
  const RunResult original = RunProgram(ShowPath("facets"), {"--headless", "--frame-log", (dir / "show.log").string()}, ShowPath(""));
  ASSERT_EQ(original.status, 0);
  const auto with_bracket = test_support::ReadFrameLog(dir / "bracket.log");
  const auto as_shipped = test_support::ReadFrameLog(dir / "show.log");
  // Equal lengths are asserted first, since the comparisons below take the same position in both
  // logs.
  ASSERT_EQ(with_bracket.size(), as_shipped.size());
  // Frame 300 lies in the first scene and must differ, which proves that the bracket was really
  // played; the last frame must not.
  EXPECT_NE(with_bracket[300].pixels, as_shipped[300].pixels);
  EXPECT_EQ(with_bracket.back().pixels, as_shipped.back().pixels);
}

}  // namespace
