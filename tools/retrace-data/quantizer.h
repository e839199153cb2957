// Bringing a picture down to a picture of the show: 256 palette entries, and entry 0 black
// wherever the picture allows it, because the show's screen is 240 lines high and its
// lines 200 to 239, below the picture, show entry 0.
#pragma once

#include "tools/retrace-data/formats.h"
#include "tools/retrace-data/source_picture.h"

namespace rdata {

// True when the colour shows as black on the show's display, whose DAC keeps the top six
// bits of each 8-bit component.
bool ShowsBlack(std::uint8_t r, std::uint8_t g, std::uint8_t b);

// A paletted picture keeps every pixel's colour exactly. Unless `keep_indexes`, entry 0 is
// made black: a black entry elsewhere changes places with it, or else entry 0's colour
// moves to an entry no pixel uses and black takes its place. When every entry is used and
// none is black, entry 0 stays as it is, with a warning.
Picture FromPalettedPicture(const SourcePicture& source, bool keep_indexes, Findings& notes);

// A picture of up to 256 colours keeps them exactly; one of more is reduced to 256 with
// dithering (libimagequant, at the display's 6 bits a component). Black is always one of
// the colours when there is room, and it is entry 0.
Picture FromTrueColourPicture(const SourcePicture& source, Findings& notes);

}  // namespace rdata
