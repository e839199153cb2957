// xyz2dot and dot2xyz: text point lists to and from the ball show's ball files.
#include <filesystem>

#include "tools/retrace-data/binary_io.h"
#include "tools/retrace-data/commands.h"
#include "tools/retrace-data/formats.h"
#include "tools/retrace-data/xyz_text.h"

namespace rdata {

namespace fs = std::filesystem;

namespace {

int RunXyz2Dot(const ParsedArguments& args, Reporter& report) {
  const fs::path in = args.operands[0], out = args.operands[1];
  PlacementOptions options;
  options.scale = args.Positive("scale");
  options.fit = args.Positive("fit");
  if (options.scale && options.fit) throw UsageError("--scale and --fit cannot be given together");
  options.center = args.Has("center");
  Findings notes;
  std::vector<Ball> balls;
  try {
    balls = PlaceBalls(ParseXyz(ReadTextFile(in)), options, notes);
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
  c.synopsis = "[--scale F | --fit R] [--center] IN.xyz OUT.dot";
  c.summary = "text list of points to ball file (.dot) of the ball show";
  c.options = {{"scale", true}, {"fit", true}, {"center", false}};
  c.help =
      "Reads one point per line, \"x y z\" (spaces, tabs or commas between; '#' starts a\n"
      "comment), in the ball file's axes: x across (the viewer sees +x on the left), y\n"
      "depth (+y toward the viewer), z up. Numbers are rounded to whole units.\n"
      "At most 100 points. Points farther than 385 units from the origin are reported: in\n"
      "some turns their balls are cut by the edge of the screen. Points 1024 units or more\n"
      "away are refused: turned toward the viewer they would reach it.\n"
      "\n"
      "Options:\n"
      "  --scale F   multiply every coordinate by F\n"
      "  --fit R     scale so the farthest point lies R units from the origin (385 fills\n"
      "              the screen without cutting a ball)\n"
      "  --center    move the middle of the points' bounding box to the origin, about\n"
      "              which the show turns them\n";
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
