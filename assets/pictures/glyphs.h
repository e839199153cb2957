// The lettering's alphabet: monoline letters drawn as pen strokes along lines and arcs.
//
// Units are the em of the capitals: baseline at y = 0, y upward, capitals and ascenders 1.0
// high, lower case 0.68, descenders to -0.3. A stroke is the path the pen's centre follows;
// the pen's thickness is chosen by whoever sets the text.
#pragma once

#include <vector>

namespace pictures {

struct Point2 {
  double x = 0, y = 0;
};

using Stroke = std::vector<Point2>;

struct Glyph {
  double advance = 0;  // from this glyph's origin to the next one's, before tracking
  std::vector<Stroke> strokes;
};

// The glyph for c; a space has no strokes. Throws std::invalid_argument for a character the
// alphabet does not have.
const Glyph& GlyphFor(char c);

}  // namespace pictures
