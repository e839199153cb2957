// xyz2dot and dot2xyz: text point lists to and from the ball show's ball files.
#include <algorithm>
#include <cctype>
#include <filesystem>

#include "tools/retrace-data/binary_io.h"
#include "tools/retrace-data/commands.h"
#include "tools/retrace-data/formats.h"
#include "tools/retrace-data/model_import.h"
#include "tools/retrace-data/xyz_text.h"

namespace rdata {

namespace fs = std::filesystem;

namespace {

PointsUp UpOption(const ParsedArguments& args) {
  const auto up = args.Value("up");
  if (!up || *up == "z") return PointsUp::kZ;
  if (*up == "y") return PointsUp::kY;
  if (*up == "x") return PointsUp::kX;
  throw UsageError("option '--up': '" + *up + "' is not x, y or z");
}

// A text list of points, or the vertices of a PLY file (a scan's point cloud).
PointList ReadPoints(const fs::path& in, Findings& notes) {
  const std::string ext = LowerExtension(in);
  if (ext != ".ply") return ParseXyz(ReadTextFile(in), notes);
  PointList list;
  list.points = ImportPoints(in);
  list.lines.assign(list.points.size(), 0);
  return list;
}

int RunXyz2Dot(const ParsedArguments& args, Reporter& report) {
  const fs::path in = args.operands[0], out = args.operands[1];
  const PointsUp up = UpOption(args);
  PlacementOptions options;
  options.scale = args.Positive("scale");
  options.fit = args.Positive("fit");
  if (options.scale && options.fit) throw UsageError("--scale and --fit cannot be given together");
  options.center = args.Has("center");
  ReadWholeFile(in);  // a file that cannot be read is named once, as by every command
  Findings notes;
  std::vector<Ball> balls;
  try {
    PointList list = TurnUp(ReadPoints(in, notes), up);
    if (list.points.size() > kMaxBalls) {
      notes.Warning("", std::to_string(list.points.size()) + " points thinned to the show's 100 balls, evenly spread");
      list = Thin(list, kMaxBalls);
    }
    balls = PlaceBalls(list, options, notes);
  } catch (const DataError& e) {
    throw DataError(in.string() + ": " + e.what());
  }
  report.Warnings(in.string(), notes);
  WriteFileAtomically(out, EncodeDot(balls));
  report.out() << out.string() << ": " << balls.size() << " balls\n";
  return 0;
}

int RunDot2Xyz(const ParsedArguments& args, Reporter& report) {
  const fs::path in = args.operands[0], out = args.operands[1];
  const DotReading reading = ReadDot(ReadWholeFile(in));
  if (!reading.complete || reading.balls.size() > kMaxBalls) {
    throw DataError(in.string() + ": " + reading.findings.FirstFault() + " ('retrace-data check' lists every fault)");
  }
  report.Warnings(in.string(), reading.findings);
  WriteFileAtomically(out, WriteXyz(reading.balls, in.filename().string()));
  report.out() << out.string() << ": " << reading.balls.size() << " balls\n";
  return 0;
}

}  // namespace

Command Xyz2DotCommand() {
  Command c;
  c.name = "xyz2dot";
  c.synopsis = "[--scale F | --fit R] [--center] [--up x|y|z] IN.xyz|IN.ply OUT.dot";
  c.summary = "point list (text .xyz, or .ply) to ball file (.dot) of the ball show";
  c.options = {{"scale", true}, {"fit", true}, {"center", false}, {"up", true}};
  c.help =
      "Reads one point per line, \"x y z\" (spaces, tabs or commas between, or semicolons\n"
      "with a decimal comma; more columns, such as colours or normals, are left out; '#'\n"
      "or '//' starts a comment; a header line or a count of points before the first\n"
      "point is skipped), or the vertices of a .ply file, in the ball file's axes: x\n"
      "across (the viewer sees +x on the left), y depth (+y toward the viewer), z up;\n"
      "--up y takes a y-up list in the modelling programs' front view instead. Numbers\n"
      "are rounded to whole units; a cloud that falls on few places so is reported.\n"
      "More than the show's 100 points are thinned to 100, chosen evenly through the\n"
      "cloud. Points farther than 385 units from the origin are reported: in\n"
      "some turns their balls are cut by the edge of the screen. Points 1024 units or more\n"
      "away are refused: turned toward the viewer they would reach it.\n"
      "\n"
      "Options:\n"
      "  --scale F   multiply every coordinate by F\n"
      "  --fit R     scale so the farthest point lies R units from the origin (385 fills\n"
      "              the screen without cutting a ball)\n"
      "  --center    move the middle of the points' bounding box to the origin, about\n"
      "              which the show turns them\n"
      "  --up x|y|z  the list's up axis (default z, the ball file's own)\n";
  c.run = RunXyz2Dot;
  return c;
}

Command Dot2XyzCommand() {
  Command c;
  c.name = "dot2xyz";
  c.synopsis = "IN.dot OUT.xyz";
  c.summary = "ball file (.dot) to text list of points";
  c.help = "Writes every ball as a line \"x y z\", in the order of the file, after a comment header.\n";
  c.run = RunDot2Xyz;
  return c;
}

}  // namespace rdata
