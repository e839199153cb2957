/*
 * Optionally shifts points so that their bounding box is centred on the origin, then works out one
 * scale factor, which it returns for the caller to apply.
 */
#include "tools/retrace-data/placement.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "tools/retrace-data/formats.h"

namespace rdata {

double CentreAndScale(std::vector<Point3>& points, const PlacementOptions& options, const char* noun) {
  // A coordinate that is not a number would make every size and middle one too.
  for (std::size_t i = 0; i < points.size(); i++) {
    for (int k = 0; k < 3; k++) {
      if (std::isfinite(points[i][k])) continue;
      throw DataError(std::string(noun) + " " + std::to_string(i + 1) + ": a coordinate is " +
                      (std::isnan(points[i][k]) ? "NaN (not a number)" : "infinite"));
    }
  }
  if (options.center && !points.empty()) {
    Point3 low = points[0], high = points[0];
    for (const Point3& p : points) {
      for (int k = 0; k < 3; k++) {
        low[k] = std::min(low[k], p[k]);
        high[k] = std::max(high[k], p[k]);
      }
    }
    for (Point3& p : points) {
      // With x from 10 to 30, 20 is taken off and x runs from -10 to 10.
      for (int k = 0; k < 3; k++) p[k] -= (low[k] + high[k]) / 2;
    }
  }
  if (!options.fit) return options.scale.value_or(1.0);
  double farthest = 0;
  for (const Point3& p : points) farthest = std::max(farthest, std::hypot(p[0], p[1], p[2]));
  // Farthest is measured after any centring. It also stays 0 for an empty list, so a fit of no
  // points ends here too, ahead of the division by zero.
  if (farthest == 0) {
    throw DataError(std::string("--fit: every ") + noun + " lies at the origin, so there is nothing to scale");
  }
  return *options.fit / farthest;
}

}  // namespace rdata
