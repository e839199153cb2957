// model2tsl (also obj2tsl) and tsl2obj: models of the modelling formats to the polygon
// show's object files, and its object files to Wavefront OBJ.
#include <filesystem>
#include <set>

#include "tools/retrace-data/binary_io.h"
#include "tools/retrace-data/commands.h"
#include "tools/retrace-data/format_table.h"
#include "tools/retrace-data/formats.h"
#include "tools/retrace-data/mesh_to_tsl.h"
#include "tools/retrace-data/model_import.h"
#include "tools/retrace-data/obj_writer.h"
#include "tools/retrace-data/ramps.h"
#include "tools/retrace-data/shape_check.h"

namespace rdata {

namespace fs = std::filesystem;

namespace {

// Reads --up for both commands. Without it the answer is y; a text that ParseUpAxis does not take
// ends the command with a UsageError quoting it. A missing option and an explicit "--up y" give
// the same axis, so a caller that must tell them apart also asks args.Has("up"), as RunModel2Tsl
// does.
UpAxis UpOption(const ParsedArguments& args) {
  const auto up = args.Value("up");
  if (!up) return UpAxis::kY;
  if (const auto axis = ParseUpAxis(*up)) return *axis;
  throw UsageError("option '--up': '" + *up + "' is not an axis (x, -x, y, -y, z or -z)");
}

// The show's objects reach 250 to 850 units; 400 suits most.
constexpr double kDefaultFit = 400;

// A ramp given on the command line: its number, or a name as `usemtl` takes it.
int RampArgument(const std::string& text, const std::string& option) {
  // The limit of two digits keeps std::stoi far from overflow. A number within it is not tried as
  // a name: "07" gives 7, while "0" and "16" fail the range test and fall through to the error
  // below. Empty text and longer digit strings such as "100" go to RampForName.
  if (!text.empty() && text.find_first_not_of("0123456789") == std::string::npos && text.size() <= 2) {
    const int n = std::stoi(text);
    if (n >= 1 && n <= 15) return n;
  } else if (auto named = RampForName(text)) {
    return *named;
  }
  throw UsageError("option '--" + option + "': '" + text + "' is not a ramp (1 to 15, or a name such as red or light-grey)");
}

// The set drops repeats and sorts by number: polygons with ramps 3, 1 and 3 give " 1 3". Each
// number brings its own leading space, so the text follows the word "ramps" in the summary
// directly, and an object without polygons adds nothing.
std::string RampList(const TslObject& object) {
  std::set<int> ramps;
  for (const TslPolygon& p : object.polygons) ramps.insert(p.ramp);
  std::string list;
  for (int r : ramps) {
    list += ' ';
    list += std::to_string(r);
  }
  return list;
}

// Settles the conversion options before the model is opened, so a mistake in them is reported
// without reading the file. The work then runs one way: import to a SourceMesh, convert to an
// object, report the notes, write, summarise. Failures leave as exceptions; reaching the end gives
// 0.
int RunModel2Tsl(const ParsedArguments& args, Reporter& report) {
  const fs::path in = args.operands[0], out = args.operands[1];
  MeshToTslOptions options;
  const PlacementOptions placement = PlacementArguments(args, kDefaultFit);
  options.scale = placement.scale;
  options.fit = placement.fit;
  options.center = placement.center;
  options.up = UpOption(args);
  // A flat model is turned to face the viewer unless its axes are asked for as they are.
  options.face_viewer = !args.Has("up") && !args.Has("keep-units");
  options.flip = args.Has("flip");
  options.drop_unused = args.Has("drop-unused");
  options.split = !args.Has("no-split");
  options.hull = args.Has("hull");
  options.textures = !args.Has("no-textures");
  options.max_faces = args.Integer("faces", 4, static_cast<int>(kMaxObjectPolygons));
  if (const auto ramp = args.Value("default-ramp")) options.default_ramp = RampArgument(*ramp, "default-ramp");
  if (args.Has("map")) {
    // One entry for each --map. When a material is listed twice the later entry wins, as the
    // assignment replaces the earlier ramp.
    for (const std::string& m : args.options.at("map")) {
      // The last '=' splits the text, so a material's name may hold one itself: "a=b=red" maps the
      // material "a=b" to red. An '=' found at position 0 would leave the name empty and is
      // refused.
      const auto equals = m.rfind('=');
      if (equals == std::string::npos || equals == 0) throw UsageError("option '--map': '" + m + "' is not NAME=RAMP");
      options.material_ramps[m.substr(0, equals)] = RampArgument(m.substr(equals + 1), "map");
    }
  }

  ReadWholeFile(in);  // a file that cannot be read is named once, as by every command
  // Declared outside the try block so that the handler can still report what the import noted
  // before it failed.
  Findings notes;
  MeshToTslResult result;
  try {
    const SourceMesh mesh = ImportModel(in, notes);
    // 3D printing's and CAD's formats are made with z up, and nothing in them says so.
    const FileFormat* format = FormatFor(in, FileKind::kModel);
    // The format can be null here, as the import also takes files by their contents that the table
    // does not list. An explicit --up, even "--up y", silences the hint: the user has then chosen
    // the axis.
    if (!args.Has("up") && format != nullptr && format->made_z_up) {
      notes.Warning("", "files of this kind are most often made with z up (3D printing, CAD): if the model lies on its back, --up z stands it up");
    }
    result = ConvertMeshToTsl(mesh, options);
  } catch (const DataError& e) {
    // Warnings gathered so far come first, then the error goes on with the path in front. A
    // reader's own text, such as the PLY reader's "face 3: corner 1 is vertex 9", tells the place
    // in the file but not which file.
    report.Warnings(in.string(), notes);
    throw DataError(in.string() + ": " + e.what());
  }
  report.Warnings(in.string(), notes);
  // The conversion keeps a list of notes separate from the import's, and both concern the input
  // file. They are reported before the output is written, so they appear even if writing fails.
  report.Warnings(in.string(), result.notes);
  WriteFileAtomically(out, EncodeTsl(result.object));
  report.out() << out.string() << ": " << result.object.vertices.size() << " vertices, " << result.object.polygons.size()
               << " polygons, ramps" << RampList(result.object);
  if (result.simplified) {
    report.out() << "; " << (options.hull ? "convex hull" : "simplified") << " from " << result.vertices_before
                 << " vertices and " << result.polygons_before << " polygons";
  }
  if (result.split_faces > 0) report.out() << "; " << result.split_faces << " faces split";
  if (result.dropped_faces > 0) report.out() << "; " << result.dropped_faces << " faces left out";
  report.out() << "\n";
  return 0;
}

// The axis is checked first, then the object is read and refused on a fault, and files are written
// after that, so a faulty object leaves earlier output untouched.
int RunTsl2Obj(const ParsedArguments& args, Reporter& report) {
  const fs::path in = args.operands[0], out = args.operands[1];
  const UpAxis up = UpOption(args);
  TslReading reading = ReadTsl(ReadWholeFile(in));
  if (reading.findings.HasFaults()) {
    throw DataError(in.string() + ": " + reading.findings.FirstFault() + " ('retrace-data check' lists every fault)");
  }
  // Runs after the fault test, so what it finds about the polygons' shapes does not stop the
  // conversion; the shared list is then passed on as warnings, together with the reader's lesser
  // findings.
  CheckTslShapes(reading.object, reading.polygon_offsets, reading.findings);
  report.Warnings(in.string(), reading.findings);
  std::string mtl_name;
  if (!args.Has("no-mtl")) {
    // "cube.obj" gives "cube.mtl" in the same folder. An output that already ends in .mtl would
    // give one path for both, and the OBJ, written second, would replace the materials, so it is
    // refused before either file is touched.
    fs::path mtl = out;
    mtl.replace_extension(".mtl");
    if (mtl == out) throw UsageError("the OBJ file must not end in .mtl, which is its material file's name");
    WriteFileAtomically(mtl, WriteMtl(reading.object, in.filename().string()));
    // The plain name, without its folder, goes to the OBJ, so the two files can be moved together.
    // Under --no-mtl it stays empty, which also leaves the materials out of the summary.
    mtl_name = mtl.filename().string();
  }
  WriteFileAtomically(out, WriteObj(reading.object, up, in.filename().string(), mtl_name));
  report.out() << out.string() << ": " << reading.object.vertices.size() << " vertices, " << reading.object.polygons.size()
               << " polygons" << (mtl_name.empty() ? "" : ", materials in " + mtl_name) << "\n";
  return 0;
}

}  // namespace

// The summary and the lists of formats in the help are built from the format table and follow it
// by themselves. The ramp names, limits and option texts are written out by hand and have to be
// kept in step with the code that applies them.
Command Model2TslCommand() {
  Command c;
  c.name = "model2tsl";
  c.aliases = {"obj2tsl"};
  c.synopsis = "[options] IN.MODEL OUT.tsl";
  c.summary = "model (" + FirstFormatNames(FileKind::kModel, 8) + ") to object file (.tsl)";
  // Each pair is an option's name and whether a value follows it. RunModel2Tsl asks for options by
  // these same strings, so a name changed here must change there too. It does not look at
  // "match-kd", which is listed so that command lines carrying it are still accepted.
  c.options = {{"scale", true},        {"fit", true},          {"center", false}, {"keep-units", false}, {"up", true},
               {"flip", false},        {"map", true},          {"match-kd", false}, {"default-ramp", true},
               {"drop-unused", false}, {"no-split", false},    {"faces", true},   {"hull", false},
               {"no-textures", false}};
  c.help =
      "Converts a model to an object of the polygon show: at most 300 vertices and 300\n"
      "polygons of 3 to 20 corners, coordinates whole numbers from -32768 to 32767.\n" +
      Wrapped("Reads " + FormatNames(FileKind::kModel, FileReader::kOwn) + " with readers of its own (as the page does), an OBJ " +
              "with its .mtl files and a glTF with its .bin files and textures; and " +
              FormatNames(FileKind::kModel, FileReader::kImport) + " and the other formats of the import library by their contents.") +
      "\n"
      "Axes and winding: the model's front view (looking down -z, y up, as modelling\n"
      "programs export) is what the show's viewer sees at rest. Faces counter-clockwise\n"
      "seen from outside face outward in the show too.\n"
      "\n"
      "A model over the limits is simplified to fit them (or to --faces N), keeping its\n"
      "shape as closely as the count allows (a model of many parts as one whole); the\n"
      "summary says from how many vertices and polygons the file holds. The show draws\n"
      "whole polygons in depth order, which is only sure to be right for convex objects:\n"
      "a model that is not is reported, with where.\n"
      "\n"
      "Faces the show cannot draw as they are (concave, bent out of their plane, more than\n"
      "20 corners) are split into convex flat polygons; degenerate faces, faces with no\n"
      "area in whole units and faces that cross themselves are left out. Every such\n"
      "change is reported with its faces, the same change of many faces in one line.\n"
      "\n"
      "Colours: each face takes a ramp from its material:\n"
      "  ramp1 .. ramp15    that ramp\n"
      "  a ramp's name      1 light-grey, 2 red, 3 green, 4 yellow, 5 cyan, 6 slate-blue,\n"
      "                     7 purple, 8 brown, 9 dark-grey, 10 flesh, 11 mid-grey, 12 blue,\n"
      "                     13 gold, 14 pink, 15 white (case, spaces, '-' and '_' do not\n"
      "                     matter, gray = grey, a copy's suffix such as .001 is dropped)\n"
      "  --map NAME=RAMP    as given\n"
      "  textured materials the ramp nearest the mean colour of the texture under each\n"
      "                     face (a picture beside the model, or one a GLB or FBX holds)\n"
      "  other materials    the ramp nearest the material's colour (an OBJ's Kd, glTF's\n"
      "                     base colour)\n"
      "Faces without a material colour take the ramp nearest their vertex colours, and the\n"
      "rest the ramps in order: 1 for the first such material, 2 for the next...\n"
      "\n"
      "Size and place: by default the middle of the model's bounding box is moved to the\n"
      "origin, about which the show turns it, and the model is scaled so that its\n"
      "farthest vertex lies 400 units from there (the show's objects reach 250 to 850).\n"
      "A model that still ends far too small or too large is reported, with the fix.\n"
      "\n"
      "Options:\n"
      "  --fit R            scale so the farthest vertex lies R units from the middle\n"
      "  --scale F          multiply every coordinate by F instead (before rounding)\n"
      "  --keep-units       keep the file's own units and origin: no centring, no scaling\n"
      "  --center           accepted for old scripts: the model is always centred\n"
      "                     (unless --keep-units)\n"
      "  --up AXIS          the model's up axis: x, -x, y, -y, z or -z (default y; z for\n"
      "                     Z-up programs, whose front view looks down +y); without it a\n"
      "                     flat model seen edge-on (a logo lying level) is turned to face\n"
      "                     the viewer, and the summary says so\n"
      "  --flip             reverse every face, for models wound clockwise\n"
      "  --faces N          simplify to at most N polygons (4 to 300)\n"
      "  --hull             take the model's convex hull (simplified to fit), which the\n"
      "                     show always draws right\n"
      "  --map NAME=RAMP    material NAME takes RAMP (a number or a name); repeatable\n"
      "  --match-kd         accepted for old scripts: material colours are always used\n"
      "  --default-ramp R   ramp of faces with no material and no colours\n"
      "  --no-textures      take materials' own colours, not their textures'\n"
      "  --drop-unused      leave out vertices no face uses (an OBJ's points, kept by\n"
      "                     default, in order)\n"
      "  --no-split         refuse faces that would need splitting instead\n";
  c.run = RunModel2Tsl;
  return c;
}

Command Tsl2ObjCommand() {
  Command c;
  c.name = "tsl2obj";
  c.synopsis = "[--up AXIS] [--no-mtl] IN.tsl OUT.obj";
  c.summary = "object file (.tsl) to Wavefront OBJ model and materials";
  // RunTsl2Obj reads "up" through the same UpOption as model2tsl, so both directions take the same
  // axis names and give the same error.
  c.options = {{"up", true}, {"no-mtl", false}};
  c.help =
      "Writes the object as an OBJ model in the axes and winding obj2tsl reads (so\n"
      "model2tsl --keep-units turns it back into the same bytes), with one material per\n"
      "colour ramp, named ramp1 to ramp15, and a material file beside it (OUT.mtl) giving\n"
      "each its ramp's middle colour.\n"
      "\n"
      "Options:\n"
      "  --up AXIS  the axis the model is written with up: x, -x, y (default), -y, z or -z\n"
      "  --no-mtl   write no material file and no mtllib line\n";
  c.run = RunTsl2Obj;
  return c;
}

}  // namespace rdata
