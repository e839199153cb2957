// Bringing a model down to what an object of the show holds: fewer triangles and vertices,
// the shape kept as closely as the count allows (edge collapses that move the surface
// least, by meshoptimizer), and each triangle's colour ramp taken from the faces it
// replaces. Also the convex hull of a set of points.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "tools/retrace-data/polygon_shape.h"

namespace rdata {

struct TriangleMesh {
  std::vector<Point3> vertices;
  std::vector<std::array<int, 3>> triangles;  // counter-clockwise seen from outside
  std::vector<int> ramps;                     // one per triangle
};

// The ramp of each vertex: that of the largest triangle around it.
std::vector<int> VertexRamps(const TriangleMesh& mesh);

// At most `max_triangles` triangles using at most `max_vertices` vertices; the vertices
// kept are renumbered in their old order. Edge collapses where the surface allows them,
// else vertices clustered on a grid (joining parts); a part the grid would draw onto a line
// (a sword, an antenna) is then simplified on its own and kept, its vertices after the
// others', when it takes no more than a quarter of the budget. The result is empty when
// nothing that small keeps any triangle.
TriangleMesh Simplify(const TriangleMesh& mesh, std::size_t max_triangles, std::size_t max_vertices);

// Vertices nearer than about `distance` are made one (the parts of a model that touch are
// joined), and triangles that lose a corner or repeat another are left out.
TriangleMesh WeldedWithin(const TriangleMesh& mesh, double distance);

// The triangles of the convex hull of `points` (indexes into it), counter-clockwise seen
// from outside. Empty when the points span no volume (all on one plane).
std::vector<std::array<int, 3>> ConvexHull(const std::vector<Point3>& points);

// The vertices no triangle uses are left out and the rest renumbered in order.
TriangleMesh Compact(const TriangleMesh& mesh);

}  // namespace rdata
