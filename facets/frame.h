// One frame of the show: compute, draw on the hidden page, flip.
#pragma once

namespace facets {

// Projects, shades, orders and draws `Object` as it stands, then shows the frame.
void DisplayObject();
// Erases the box the hidden page got two frames ago, fills the listed polygons back to
// front as triangle fans, and ages the box history.
void DrawPolygons();

}  // namespace facets
