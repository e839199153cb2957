// check: every rule of its format that each data file breaks, with where it breaks it.
#include <algorithm>
#include <cctype>
#include <filesystem>

#include "tools/retrace-data/binary_io.h"
#include "tools/retrace-data/commands.h"
#include "tools/retrace-data/format_table.h"
#include "tools/retrace-data/formats.h"
#include "tools/retrace-data/printable.h"
#include "tools/retrace-data/quantizer.h"
#include "tools/retrace-data/shape_check.h"

namespace rdata {

namespace fs = std::filesystem;

namespace {

// Checks data files against the rules of their formats and prints what it finds, file by file. The
// format of every operand is settled first; then each file goes through the reader of its format,
// whose findings are extended by checks made here or by the shape check. Faults and unreadable
// files set the exit status but do not stop the remaining files, while warnings are only printed.
std::string CheckedExtensions() {
  std::string list;
  for (const FileKind kind : {FileKind::kObject, FileKind::kBalls, FileKind::kShowPicture}) {
    // The separator goes before each entry but the first: .tsl, .dot and .pcx become ".tsl, .dot
    // and .pcx". The " and " hangs on kShowPicture, so that kind has to stay last in the loop.
    list += (list.empty() ? "" : kind == FileKind::kShowPicture ? " and " : ", ") + FormatExtensions(kind);
  }
  return list;
}

// The show's own format of the file, by the format table.
FileKind FormatOf(const fs::path& path) {
  // These kinds must match the loop in CheckedExtensions and the cases in CheckFile. A kind
  // returned here without a case there would reach the default, which has no findings, and be
  // printed as ok.
  for (const FileKind kind : {FileKind::kObject, FileKind::kBalls, FileKind::kShowPicture}) {
    if (FormatFor(path, kind) != nullptr) return kind;
  }
  throw UsageError("cannot tell the format of '" + path.string() + "': check knows " + CheckedExtensions() + " files");
}

// The findings of one file and a few words on what it holds.
Findings CheckFile(const fs::path& path, FileKind format, std::string& summary) {
  const std::vector<std::uint8_t> bytes = ReadWholeFile(path);
  switch (format) {
    case FileKind::kObject: {
      TslReading r = ReadTsl(bytes);
      // Adds to the reader's own findings, so faults of the data and faults of shape come out in
      // one list.
      CheckTslShapes(r.object, r.polygon_offsets, r.findings);
      summary = std::to_string(r.object.vertices.size()) + " vertices, " + std::to_string(r.object.polygons.size()) + " polygons";
      return r.findings;
    }
    case FileKind::kBalls: {
      DotReading r = ReadDot(bytes);
      summary = std::to_string(r.balls.size()) + " balls";
      // The show turns and draws an object of no balls as nothing at all.
      if (r.complete && r.balls.empty()) r.findings.Fault("count", "0 balls: the object is empty, so the show would draw nothing");
      return r.findings;
    }
    case FileKind::kShowPicture: {
      PcxReading r = ReadPcx(bytes);
      // The size can be a fixed text because the summary is printed only for a file without
      // faults.
      summary = "320 x 200, 256 colours";
      const auto& p = r.picture.palette;
      // The first three palette bytes are the red, green and blue of entry 0; they are judged only
      // when the reader calls the picture usable.
      if (r.usable && !ShowsBlack(p[0], p[1], p[2])) {
        r.findings.Warning("palette entry 0", "is (" + std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]) +
                                                  "), not black: the show's screen shows entry 0 on the 40 lines below the picture"
                                                  " ('retrace-data image2pcx' makes it black)");
      }
      return r.findings;
    }
    default:
      return {};
  }
}

int RunCheck(const ParsedArguments& args, Reporter& report) {
  std::vector<FileKind> formats;
  // Runs before any file is opened and outside the try below: one unknown extension ends the whole
  // command with a UsageError. Afterwards formats[i] belongs to operands[i].
  for (const std::string& name : args.operands) formats.push_back(FormatOf(name));
  bool any_fault = false;
  for (std::size_t i = 0; i < args.operands.size(); i++) {
    const std::string& name = args.operands[i];
    Findings findings;
    std::string summary;
    try {
      findings = CheckFile(name, formats[i], summary);
    } catch (const DataError& e) {
      // No name is put in front, as the message of ReadWholeFile already holds it.
      report.out() << Printable(e.what()) << "\n";
      any_fault = true;
      continue;
    }
    int faults = 0, warnings = 0;
    for (const Finding& f : findings.All()) {
      const bool fault = f.kind == Finding::Kind::kFault;
      (fault ? faults : warnings)++;
      report.out() << name << ": " << (fault ? "fault" : "warning") << ": " << (f.where.empty() ? "" : Printable(f.where) + ": ") << Printable(f.what) << "\n";
    }
    // Two warnings and no fault give "a.dot: ok (12 balls, 2 warnings)"; with one fault the line
    // is "a.dot: 1 fault", and the warnings appear only in their own lines above.
    if (faults == 0) {
      report.out() << name << ": ok (" << summary << (warnings > 0 ? ", " + std::to_string(warnings) + " warnings" : "") << ")\n";
    } else {
      report.out() << name << ": " << faults << (faults == 1 ? " fault" : " faults") << "\n";
      any_fault = true;
    }
  }
  return any_fault ? 1 : 0;
}

}  // namespace

Command CheckCommand() {
  Command c;
  c.name = "check";
  c.synopsis = "FILE...";
  c.summary = "every rule each " + CheckedExtensions() + " file breaks, and where";
  c.min_operands = 1;
  // RunCheck loops over however many operands it gets, so the upper limit is merely large: 1 << 20
  // is 1048576.
  c.max_operands = 1 << 20;
  c.help =
      "Lists every fault of each file, by its place (byte offset, polygon or ball number),\n"
      "and warnings for what the show tolerates but is likely unintended. The format\n"
      "follows the extension:\n"
      "  .tsl  counts within 300 vertices and 300 polygons, 3 to 20 corners, corners that\n"
      "        name vertices of the file, ramps 1 to 15, no words missing; every polygon\n"
      "        flat, convex, and not starting with three corners on one line\n"
      "  .dot  a count of 1 to 100 and all its balls; balls beyond 385 units are warned\n"
      "        about, those 1024 or more from the origin are faults; no ball is a fault\n"
      "  .pcx  a version 5, run-length encoded, 8-bit, one-plane 320 x 200 header, pixel\n"
      "        data of exactly 64000 pixels with every scan line encoded on its own, the\n"
      "        0x0C marker and the 768-byte palette at the end; a warning when palette\n"
      "        entry 0, which the screen shows below the picture, is not black\n"
      "Exit status 1 when any file has a fault or cannot be read.\n";
  c.run = RunCheck;
  return c;
}

}  // namespace rdata
