// Point lists as text, as scanners and spreadsheets write them: one point per line as
// "x y z" (spaces, tabs or commas between, or semicolons with a comma for the decimal
// point), more columns after them (colours, normals) left out; '#' or '//' starts a
// comment, blank lines are skipped, and so are a header line and a count of points before
// the first point. Axes as the ball files'.
#pragma once

#include <string>
#include <vector>

#include "tools/retrace-data/formats.h"
#include "tools/retrace-data/placement.h"
#include "tools/retrace-data/polygon_shape.h"

namespace rdata {

struct PointList {
  std::vector<Point3> points;
  std::vector<int> lines;  // each point's line, or 0 for points of a binary file
  std::string Where(std::size_t i) const {
    return lines[i] > 0 ? "line " + std::to_string(lines[i]) : "point " + std::to_string(i + 1);
  }
};

// Which of the list's axes is up. The ball files' own axes are z up (x across, the
// viewer seeing +x on the left, and +y toward the viewer); a y-up list is taken as the
// modelling programs' front view (x right, z toward the viewer), an x-up one with y
// across and z toward the viewer. Each is a proper rotation.
enum class PointsUp { kX, kY, kZ };
PointList TurnUp(PointList list, PointsUp up);

// At most `most` points, chosen evenly through the cloud (each next one the farthest
// from those already chosen), in their old order.
PointList Thin(const PointList& list, std::size_t most);

// DataError "line N: ..." for a line that is not three numbers. What is skipped or left
// out is noted in `notes`.
PointList ParseXyz(const std::string& text, Findings& notes);
PointList ParseXyz(const std::string& text);

// Centres, scales and rounds the points to whole units; DataError for more than 100
// points, a coordinate beyond 16 bits, or a point 1024 units or more from the origin.
// Points beyond 385 units are warnings in `notes`. With a fit, no point ends up beyond
// it by rounding.
std::vector<Ball> PlaceBalls(const PointList& list, const PlacementOptions& options, Findings& notes);

std::string WriteXyz(const std::vector<Ball>& balls, const std::string& source);

}  // namespace rdata
