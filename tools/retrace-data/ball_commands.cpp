// xyz2dot and dot2xyz: text point lists to and from the ball show's ball files.
#include <algorithm>
#include <cctype>
#include <filesystem>

#include "tools/retrace-data/binary_io.h"
#include "tools/retrace-data/commands.h"
#include "tools/retrace-data/format_table.h"
#include "tools/retrace-data/formats.h"
#include "tools/retrace-data/model_import.h"
#include "tools/retrace-data/molecule_text.h"
#include "tools/retrace-data/xyz_text.h"

namespace rdata {

namespace fs = std::filesystem;

namespace {

// Converts points or molecules to ball files and back, with one run function for each direction.
// On the way to a ball file the points are read, turned to the chosen up axis, thinned if there
// are too many, placed, and only then encoded and written. Findings gather along the way and are
// reported before the write, so an input that is refused leaves the output path untouched. The
// builders at the end tie each run function to its name, options and help.
PointsUp UpOption(const ParsedArguments& args) {
  const auto up = args.Value("up");
  if (!up || *up == "z") return PointsUp::kZ;
  if (*up == "y") return PointsUp::kY;
  if (*up == "x") return PointsUp::kX;
  throw UsageError("option '--up': '" + *up + "' is not x, y or z");
}

// The show's ball objects reach about 385 units, where the balls fill the screen uncut.
constexpr double kDefaultFit = 385;

// The points of the file, by its row of the format table: a PLY file's vertices, a PDB
// file's atoms, else a text list (a chemistry XYZ file's atoms when it is one).
// DataError, with the reason, for a file that yields no point.
PointList ReadPoints(const fs::path& in, Findings& notes) {
  // A file without a row in the table gets the empty name and so falls through to the text branch:
  // an unknown extension is read as a text list, not refused.
  const FileFormat* format = FormatFor(in, FileKind::kPoints);
  const std::string name = format != nullptr ? format->name : "";
  PointList list;
  if (name == "PLY") {
    list.points = ImportPoints(in);
    // ImportPoints returns the points alone, so lines is filled with one 0 per point to keep the
    // two lists the same length.
    list.lines.assign(list.points.size(), 0);
  } else if (name == "PDB") {
    list = ParsePdb(ReadTextFile(in), notes);
  } else {
    const std::string text = ReadTextFile(in);
    list = IsChemistryXyz(text) ? ParseChemistryXyz(text, notes) : ParseXyz(text, notes);
  }
  // One check for all three readers. It also keeps an empty list from the caller's one_place test,
  // where all_of would be true for no points.
  if (list.points.empty()) {
    throw DataError("the file holds no points: no line of it is a point (x y z), so there is nothing to place; the tool reads " +
                    FormatNames(FileKind::kPoints) + " files");
  }
  return list;
}

int RunXyz2Dot(const ParsedArguments& args, Reporter& report) {
  const fs::path in = args.operands[0], out = args.operands[1];
  const PointsUp up = UpOption(args);
  // Clouds and molecules are placed as models are.
  PlacementOptions options = PlacementArguments(args, kDefaultFit);
  // True only when the fit radius is the default one. A radius given with --fit is kept even when
  // all the points coincide.
  const bool default_fit = options.fit && !args.Has("fit");
  // This stands outside the try because its message already names the file, and the catch below
  // would put the name in front again. The bytes are dropped; ReadPoints opens the file anew.
  ReadWholeFile(in);  // a file that cannot be read is named once, as by every command
  // Declared before the try so that the catch can still report what was noted before the failure.
  Findings notes;
  std::vector<Ball> balls;
  try {
    PointList list = TurnUp(ReadPoints(in, notes), up);
    // Points all on one place have no size to fit: they are only centred.
    const bool one_place = std::all_of(list.points.begin(), list.points.end(), [&](const Point3& p) { return p == list.points[0]; });
    // Two points at (5, 5, 5) lie 0 units from their middle, and no factor brings 0 to 385. A list
    // of one point comes here too.
    if (default_fit && one_place) options.fit.reset();
    // A list of exactly kMaxBalls points passes whole.
    if (list.points.size() > kMaxBalls) {
      notes.Warning("", std::to_string(list.points.size()) + " points thinned to the show's 100 balls, evenly spread");
      list = Thin(list, kMaxBalls);
    }
    // Placing comes after thinning, so the middle and the farthest point are those of the points
    // that were kept.
    balls = PlaceBalls(list, options, notes);
  } catch (const DataError& e) {
    report.Warnings(in.string(), notes);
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
  // All or nothing: one ball over the limit refuses the file even when it was read to its end. A
  // complete reading of 0 balls passes and is reported as 0 balls.
  if (!reading.complete || reading.balls.size() > kMaxBalls) {
    throw DataError(in.string() + ": " + reading.findings.FirstFault() + " ('retrace-data check' lists every fault)");
  }
  report.Warnings(in.string(), reading.findings);
  // WriteXyz gets the file name without its folder, so the text written does not depend on where
  // the input lies.
  WriteFileAtomically(out, WriteXyz(reading.balls, in.filename().string()));
  report.out() << out.string() << ": " << reading.balls.size() << " balls\n";
  return 0;
}

}  // namespace

// RunXyz2Dot takes operands 0 and 1 without counting them, so both must be present before it is
// called.
Command Xyz2DotCommand() {
  Command c;
  c.name = "xyz2dot";
  c.synopsis = "[--fit R | --scale F | --keep-units] [--up x|y|z] IN.POINTS OUT.dot";
  c.summary = "points or molecule (" + FirstFormatNames(FileKind::kPoints, 3) + ") to ball file (.dot)";
  // The flag says whether the option takes a value. The names "fit" and "up" must match those
  // looked up in RunXyz2Dot and UpOption.
  c.options = {{"scale", true}, {"fit", true}, {"center", false}, {"keep-units", false}, {"up", true}};
  // The file types come from the format table, but 385, 100 and 1024 are typed into the text: a
  // change to kDefaultFit or kMaxBalls has to be repeated here.
  c.help =
      Wrapped("Reads " + FormatNames(FileKind::kPoints) + " files (by the extension: " + FormatExtensions(FileKind::kPoints) + ").") +
      "A text list holds one point per line, \"x y z\" (spaces, tabs or commas between, or\n"
      "semicolons with a decimal comma; more columns, such as colours or normals, are left\n"
      "out; '#' or '//' starts a comment; a header line or a count of points before the first\n"
      "point is skipped); a chemistry XYZ file (a count of atoms, a comment line, then\n"
      "\"C x y z\" per atom) and a PDB file (ATOM and HETATM records) give one ball per atom,\n"
      "of their first frame or model; a PLY file gives its vertices. The axes are the ball\n"
      "file's: x across (the viewer sees +x on the left), y depth (+y toward the viewer), z\n"
      "up; --up y takes a y-up list in the modelling programs' front view instead.\n"
      "\n"
      "Size and place: by default the middle of the points' bounding box is moved to the\n"
      "origin, about which the show turns them, and they are scaled so that the farthest\n"
      "lies 385 units from there, where the balls fill the screen uncut. Numbers are\n"
      "rounded to whole units; a cloud that still falls on few places is reported. More than\n"
      "the show's 100 points are thinned to 100, chosen evenly through the cloud. A file\n"
      "that holds no point is refused. Points farther than 385 units from the origin are\n"
      "reported: in some turns their balls are cut by the edge of the screen. Points 1024\n"
      "units or more away are refused: turned toward the viewer they would reach it.\n"
      "\n"
      "Options:\n"
      "  --fit R       scale so the farthest point lies R units from the middle\n"
      "  --scale F     multiply every coordinate by F instead\n"
      "  --keep-units  keep the file's own units and origin: no centring, no scaling\n"
      "  --center      accepted for old scripts: the points are always centred (unless\n"
      "                --keep-units)\n"
      "  --up x|y|z    the list's up axis (default z, the ball file's own)\n";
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
