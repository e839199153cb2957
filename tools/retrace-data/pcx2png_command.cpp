// pcx2png: the opening show's PCX pictures to PNG.
#include <filesystem>

#include "image/paletted_png.h"
#include "tools/retrace-data/binary_io.h"
#include "tools/retrace-data/commands.h"
#include "tools/retrace-data/formats.h"

namespace rdata {

namespace fs = std::filesystem;

namespace {

int RunPcx2Png(const ParsedArguments& args, Reporter& report) {
  const fs::path in = args.operands[0], out = args.operands[1];
  const PcxReading reading = ReadPcx(ReadWholeFile(in));
  if (!reading.usable) {
    throw DataError(in.string() + ": " + reading.findings.FirstFault() + " ('retrace-data check' lists every fault)");
  }
  // Faults that leave the picture readable (a missing marker, runs across lines) are
  // passed on as warnings: the PNG shows what the show would show.
  report.Warnings(in.string(), reading.findings);
  WriteFileAtomically(out, image::EncodeIndexedPng(reading.picture.pixels, kPictureWidth, kPictureHeight, reading.picture.palette));
  report.out() << out.string() << ": 320 x 200, 256 colours\n";
  return 0;
}

}  // namespace

Command Pcx2PngCommand() {
  Command c;
  c.name = "pcx2png";
  c.synopsis = "IN.pcx OUT.png";
  c.summary = "PCX picture to 8-bit paletted PNG";
  c.help =
      "Writes the picture as an 8-bit paletted PNG of 320 x 200 with the PCX's 256 palette\n"
      "entries exactly as stored. A picture the show cannot read is refused; smaller faults\n"
      "are reported and the PNG shows what the show would show.\n";
  c.run = RunPcx2Png;
  return c;
}

}  // namespace rdata
