// image2pcx (also png2pcx): pictures of the common formats to the opening show's PCX
// pictures.
#include <filesystem>

#include "tools/retrace-data/binary_io.h"
#include "tools/retrace-data/commands.h"
#include "tools/retrace-data/format_table.h"
#include "tools/retrace-data/formats.h"
#include "tools/retrace-data/image_decode.h"
#include "tools/retrace-data/picture_fit.h"
#include "tools/retrace-data/quantizer.h"

namespace rdata {

namespace fs = std::filesystem;

namespace {

// The three flags exclude one another, so their sum may be at most 1. With none given, or with
// --fit itself, the answer is kFit.
FitMode FitOption(const ParsedArguments& args) {
  const int given = int(args.Has("fit")) + int(args.Has("fill")) + int(args.Has("stretch"));
  if (given > 1) throw UsageError("--fit, --fill and --stretch cannot be given together");
  if (args.Has("fill")) return FitMode::kFill;
  if (args.Has("stretch")) return FitMode::kStretch;
  return FitMode::kFit;
}

// Decodes the file, plans its place on the screen, turns it into a 256-colour picture and writes
// that. Conflicting options are refused before the file is read, and the output is written last,
// so a picture that cannot be decoded leaves an existing output as it was.
int RunImage2Pcx(const ParsedArguments& args, Reporter& report) {
  const fs::path in = args.operands[0], out = args.operands[1];
  const FitMode mode = FitOption(args);
  const std::vector<std::uint8_t> bytes = ReadWholeFile(in);  // names the file once when it cannot be read
  SourcePicture image;
  try {
    image = DecodeImage(bytes);
  } catch (const DataError& e) {
    // ReadWholeFile stays outside the try block because its message already names the file; the
    // decoder sees bytes alone, so the path is added to its message here.
    throw DataError(in.string() + ": " + e.what());
  }
  const PictureLayout layout = PlanLayout(image.width, image.height, mode);
  const bool unscaled = layout.Unscaled(image.width, image.height);
  Findings notes;
  Picture picture;
  if (image.paletted && unscaled) {
    // A paletted picture of the show's size keeps its indexes and entries exactly.
    picture = FromPalettedPicture(image, args.Has("keep-indexes"), notes);
  } else {
    // The pixels may be moved out of the image here, as nothing below uses them again; its sizes
    // and its transparency flag are still read.
    std::vector<std::uint8_t> rgb = image.paletted ? PalettedToRgb(image) : std::move(image.rgb);
    // Counted before ScaleRgb, since scaling blends neighbouring pixels into colours the source
    // never had. The value 0 stands for a picture that was not scaled.
    const int colours = unscaled ? 0 : CountColours(rgb);
    if (!unscaled) rgb = ScaleRgb(rgb, image.width, image.height, layout.scaled_width, layout.scaled_height);
    SourcePicture source = Compose(rgb, layout);
    // Compose starts a new SourcePicture from bare pixels, so what is known about the source has
    // to be carried over by hand before FromTrueColourPicture sees it.
    source.had_transparency = image.had_transparency;
    source.colours_before_scaling = colours;
    picture = FromTrueColourPicture(source, notes);
    // Has to follow the reduction to 256 colours: it works on palette indexes and tests the
    // palette's entry 0, and neither exists before that step.
    BlackBars(picture, layout);
  }
  report.Warnings(in.string(), notes);
  formats::PcxHeaderExtras header;
  header.screen_size = true;
  WriteFileAtomically(out, EncodePcx(picture, header));
  const std::string how = DescribeLayout(image.width, image.height, layout);
  report.out() << out.string() << ": 320 x 200, 256 colours" << (how.empty() ? "" : "; " + how) << "\n";
  return 0;
}

}  // namespace

Command Image2PcxCommand() {
  Command c;
  c.name = "image2pcx";
  c.aliases = {"png2pcx"};
  c.synopsis = "[--fit | --fill | --stretch] [--keep-indexes] IN.IMAGE OUT.pcx";
  c.summary = "picture (" + FirstFormatNames(FileKind::kPicture, 6) + ") to PCX picture (.pcx)";
  // None of these takes a value; "fit" in particular is a bare flag here, while model2tsl's option
  // of that name is followed by a number. FitOption and RunImage2Pcx ask for them by these
  // strings.
  c.options = {{"fit", false}, {"fill", false}, {"stretch", false}, {"keep-indexes", false}};
  c.help =
      "Writes a 256-colour PCX of version 5 (run-length encoded, each scan line on its own,\n"
      "the palette after a 0x0C marker at the end), 320 x 200 as the show's pictures are.\n" +
      Wrapped("Reads " + FormatNames(FileKind::kPicture, FileReader::kPicture) + " (a GIF's first frame) by their contents, " +
              "of any size up to 16384 x 16384, and " + FormatNames(FileKind::kPicture, FileReader::kSvg) +
              " drawings at their own size.") +
      "\n"
      "A picture of another size is scaled (Lanczos) as asked:\n"
      "  --fit       the whole picture, centred on black (the default)\n"
      "  --fill      the whole screen, what sticks out cut off evenly on both sides\n"
      "  --stretch   the whole picture to 320 x 200, whatever its shape\n"
      "\n"
      "A paletted picture of 320 x 200 keeps every index and colour exactly. Others of up\n"
      "to 256 colours keep their colours exactly; with more they are reduced to 256 with\n"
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
      "  --keep-indexes   leave a paletted picture's entries where they are, entry 0 too\n";
  c.run = RunImage2Pcx;
  return c;
}

}  // namespace rdata
