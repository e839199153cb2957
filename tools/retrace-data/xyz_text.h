// Point lists as text: one point per line as "x y z" (spaces, tabs or commas between),
// '#' starts a comment, blank lines are skipped. Axes as the ball files'.
#pragma once

#include <string>
#include <vector>

#include "tools/retrace-data/formats.h"
#include "tools/retrace-data/placement.h"
#include "tools/retrace-data/polygon_shape.h"

namespace rdata {

struct PointList {
  std::vector<Point3> points;
  std::vector<int> lines;
};

// DataError "line N: ..." for a line that is not three numbers.
PointList ParseXyz(const std::string& text);

// Centres, scales and rounds the points to whole units; DataError for more than 100
// points, a coordinate beyond 16 bits, or a point 1024 units or more from the origin.
// Points beyond 385 units are warnings in `notes`.
std::vector<Ball> PlaceBalls(const PointList& list, const PlacementOptions& options, Findings& notes);

std::string WriteXyz(const std::vector<Ball>& balls, const std::string& source);

}  // namespace rdata
