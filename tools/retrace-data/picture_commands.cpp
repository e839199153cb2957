// png2pcx and pcx2png: PNG pictures to and from the opening show's PCX pictures.
#include <filesystem>

#include "tools/retrace-data/binary_io.h"
#include "tools/retrace-data/commands.h"
#include "tools/retrace-data/formats.h"
#include "tools/retrace-data/png_io.h"
#include "tools/retrace-data/quantizer.h"

namespace rdata {

namespace fs = std::filesystem;

namespace {

int RunPng2Pcx(const ParsedArguments& args, Reporter& report) {
  const fs::path in = args.operands[0], out = args.operands[1];
  PngPicture png;
  try {
    // Anything larger than the show's picture is refused before its pixels are read.
    png = ReadPng(ReadWholeFile(in), kPictureWidth, kPictureHeight);
  } catch (const DataError& e) {
    throw DataError(in.string() + ": " + e.what());
  }
  if (png.width != kPictureWidth || png.height != kPictureHeight) {
    throw DataError(in.string() + ": the picture is " + std::to_string(png.width) + " x " + std::to_string(png.height) +
                    "; the show's pictures are 320 x 200: scale or crop it to that size first");
  }
  Findings notes;
  const Picture picture = png.paletted ? FromPalettedPng(png, args.Has("keep-indexes"), notes) : FromTrueColourPng(png, notes);
  report.Warnings(in.string(), notes);
  formats::PcxHeaderExtras header;
  header.screen_size = true;
  WriteFileAtomically(out, EncodePcx(picture, header));
  report.out() << out.string() << ": 320 x 200, 256 colours\n";
  return 0;
}

int RunPcx2Png(const ParsedArguments& args, Reporter& report) {
  const fs::path in = args.operands[0], out = args.operands[1];
  const PcxReading reading = ReadPcx(ReadWholeFile(in));
  if (!reading.usable) {
    throw DataError(in.string() + ": " + reading.findings.FirstFault() + " ('retrace-data check' lists every fault)");
  }
  // Faults that leave the picture readable (a missing marker, runs across lines) are
  // passed on as warnings: the PNG shows what the show would show.
  report.Warnings(in.string(), reading.findings);
  WriteFileAtomically(out, EncodeIndexedPng(kPictureWidth, kPictureHeight, reading.picture.pixels, reading.picture.palette));
  report.out() << out.string() << ": 320 x 200, 256 colours\n";
  return 0;
}

}  // namespace

Command Png2PcxCommand() {
  Command c;
  c.name = "png2pcx";
  c.synopsis = "[--keep-indexes] IN.png OUT.pcx";
  c.summary = "PNG picture (320 x 200) to 256-colour PCX picture of the opening show";
  c.options = {{"keep-indexes", false}};
  c.help =
      "Writes a 256-colour PCX of version 5 (run-length encoded, each scan line on its own,\n"
      "the palette after a 0x0C marker at the end). The picture must be 320 x 200.\n"
      "\n"
      "A paletted PNG keeps every index and colour exactly. Other PNGs of up to 256\n"
      "colours keep their colours exactly; with more they are reduced to 256 with\n"
      "dithering, choosing colours the display can show (six bits a component).\n"
      "Transparency is laid over black.\n"
      "\n"
      "Palette entry 0: the show's screen has 40 lines below the picture that show entry 0,\n"
      "so entry 0 is made black when the picture allows it. A black entry elsewhere in the\n"
      "palette changes places with entry 0, or else entry 0's colour moves to an entry no\n"
      "pixel uses; every pixel keeps its colour. When all 256 entries are used and none is\n"
      "black, entry 0 stays, with a warning. (Black: what the display shows as black, each\n"
      "component below 4.)\n"
      "\n"
      "Options:\n"
      "  --keep-indexes   leave a paletted PNG's entries where they are\n";
  c.run = RunPng2Pcx;
  return c;
}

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
