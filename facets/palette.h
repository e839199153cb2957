// The show's 256 colours: the 16 standard colours, then fifteen 16-entry shading ramps
// from light (entry 0) to dark (entry 15). Polygon colour r is drawn with entries 16 r
// to 16 r + 15.
#pragma once

#include <array>

namespace facets {

extern const std::array<unsigned char, 768> tessel10palette;

// Loads all 256 entries into the DAC; called once, after the graphics mode is set.
void SetupPalette();

}  // namespace facets
