// The per-frame vertex transform: three turns, translation, perspective projection, and
// the bounding box of the projected vertices that the erase uses two frames later.
#pragma once

#include <cstdint>

namespace facets {

// Inclusive pixel bounds: box 1 of the frame being drawn, boxes 2 and 3 of the two frames
// before it. All start at 0 and run on across sequences.
extern std::int16_t eboxtop1, eboxbottom1, eboxleft1, eboxright1;
extern std::int16_t eboxtop2, eboxbottom2, eboxleft2, eboxright2;
extern std::int16_t eboxtop3, eboxbottom3, eboxleft3, eboxright3;

// Turns, places and projects every vertex of `Object` (Vwx..Vsz) and sets box 1.
void RotateObject();

}  // namespace facets
