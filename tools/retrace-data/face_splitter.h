// Splits a polygon the show cannot draw as it stands (concave, bent, or with too many
// corners) into pieces it can: each flat, convex, of at most `max_corners` corners, and
// starting with three corners that span a triangle. The pieces keep the polygon's winding.
#pragma once

#include <optional>
#include <vector>

#include "tools/retrace-data/polygon_shape.h"

namespace rdata {

// Each piece is a list of indexes into `corners`. No result when the polygon cannot be
// cut into triangles (it crosses itself). `corners` must not repeat a point twice in a row.
std::optional<std::vector<std::vector<int>>> SplitFace(const std::vector<Point3>& corners, int max_corners);

// Rotates a piece's corners so that its first three span a triangle (the winding stays).
void RotateToUsableStart(std::vector<int>& piece, const std::vector<Point3>& corners);

}  // namespace rdata
