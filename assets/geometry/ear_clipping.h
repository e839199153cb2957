// Cutting a simple polygon in its plane into triangles, by clipping ears: for the object
// generators and for the tool that brings models into the show.
#pragma once

#include <array>
#include <optional>
#include <vector>

namespace geometry {

using Point2 = std::array<double, 2>;

// Triangles (index triples into `loop`) covering the counter-clockwise polygon exactly.
// Corners lying on the line of their neighbours are dropped from the ring when nothing
// else can be cut: they add no area. No result when the polygon cannot be cut (it
// crosses itself) or has no area.
std::optional<std::vector<std::vector<int>>> ClipEars(const std::vector<Point2>& loop);

}  // namespace geometry
