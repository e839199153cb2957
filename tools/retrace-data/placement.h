// Points in a modelling program's units brought to the show's: centred and scaled as the
// user asks, before they are rounded to whole units.
#pragma once

#include <optional>
#include <vector>

#include "tools/retrace-data/polygon_shape.h"

namespace rdata {

struct PlacementOptions {
  std::optional<double> scale;
  std::optional<double> fit;  // scale so the farthest point lies this far from the origin
  bool center = false;        // move the middle of the bounding box to the origin
};

// Moves the middle of the points' bounding box to the origin when `options.center` asks,
// and returns the factor to scale them by: `options.scale` (1 without it), or with
// `options.fit` the one that puts the farthest point that far from the origin.
// DataError for a fit when every point lies at the origin; `noun` names the points in it.
double CentreAndScale(std::vector<Point3>& points, const PlacementOptions& options, const char* noun);

}  // namespace rdata
